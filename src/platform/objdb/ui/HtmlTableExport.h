#pragma once
// The rows of a data set as an HTML page, as the grid shows them: the grid's columns (a
// reference by the text the grid gives it; a list, or a field hidden at the operator's
// access level, never), its captions as headings and its texts in its cells, each escaped,
// never read as markup. The rows are read as the grid reads them (TableRowSource).
#include <QString>
#include <QStringList>

class TableData;
class itfProgress;

// The columns of a page, by field name: those of `fieldOrder` (comma list; a line may also
// name its parent row's fields) that the grid can show, in that order, each once; with an
// empty order, the grid's own columns in its own order.
QStringList HtmlExportFields(TableData& data, const QString& fieldOrder);
// The whole page.
QString HtmlExportPage(TableData& data, const QString& fieldOrder, itfProgress* progress = nullptr);
// Writes the page to `path`, replacing the file whole or leaving it as it was; false when it
// cannot be written.
[[nodiscard]] bool ExportHtmlTable(TableData& data, const QString& path, itfProgress* progress = nullptr,
                                   const QString& fieldOrder = QString());

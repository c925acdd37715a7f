#include "HtmlTableExport.h"
#include "base/FileOps.h"
#include "objdb/Notify.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include "TableRowSource.h"
#include <optional>

namespace {

// Rows read at a time: the page is read on as the grid reads on, after the last row read.
constexpr int kPage = 1000;

}   // namespace

QStringList HtmlExportFields(TableData& data, const QString& fieldOrder)
{
    const std::vector<GridColumn> columns = TableRowSource(data).Columns();
    QStringList out;
    if (fieldOrder.trimmed().isEmpty()) {
        for (const GridColumn& c : columns)
            if (!c.onRequest) out << c.field;
        return out;
    }
    for (const QString& part : fieldOrder.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        for (const GridColumn& c : columns)
            if (c.field.compare(name, Qt::CaseInsensitive) == 0 && !out.contains(c.field)) out << c.field;
    }
    return out;
}

QString HtmlExportPage(TableData& data, const QString& fieldOrder, itfProgress* progress)
{
    TableRowSource source(data);
    const QStringList fields = HtmlExportFields(data, fieldOrder);
    source.SetColumns(fields);
    const std::vector<GridColumn> columns = source.Columns();
    const TableObject* table = data.GetTable();
    QString html
        = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n"
                         "<table border=\"1\">\n<tr>")
              .arg((table ? table->Caption() : QString()).toHtmlEscaped());
    for (const QString& f : fields) {
        QString caption = f;
        for (const GridColumn& c : columns)
            if (c.field == f && !c.caption.isEmpty()) caption = c.caption;
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>\n");
    std::optional<RowKey> after;
    int32_t written = 0;
    for (;;) {
        const std::vector<GridRow> rows = source.Read(after ? &*after : nullptr, kPage);
        for (const GridRow& row : rows) {
            html += QStringLiteral("<tr>");
            for (const QString& cell : row.cells)
                html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
            html += QStringLiteral("</tr>\n");
        }
        written += int32_t(rows.size());
        if (progress) (void)progress->OnProgress(0, 0, written, 0, 0);
        if (int(rows.size()) < kPage) break;
        after = rows.back().key;
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

bool ExportHtmlTable(TableData& data, const QString& path, itfProgress* progress, const QString& fieldOrder)
{
    const QString page = HtmlExportPage(data, fieldOrder, progress);
    if (progress) progress->OnEnd(0, 0);
    return fileOps().writeFile(path, page.toUtf8());
}

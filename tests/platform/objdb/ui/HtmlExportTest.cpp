// The rows written as an HTML page ("Esporta dati...", the browser view of the main window
// and of the reports without a layout) show what the grid shows of them.
#include "base/Currency.h"
#include "objdb/SqlConnection.h"
#include "objdb/ui/HtmlTableExport.h"
#include "objdb/ui/LibraryApplication.h"
#include "objdb/ui/ObjDataGrid.h"
#include "TestEnvironment.h"
#include "WidgetShop.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text), QLocale::c()); }

// The lines of a page that hold a row of the table (the heading's included), in order.
QStringList tableLines(const QString& page)
{
    QStringList out;
    for (const QString& line : page.split(u'\n'))
        if (line.startsWith(QStringLiteral("<tr>"))) out << line;
    return out;
}

// What a grid over the rows shows, as the lines of a page: the captions, then each row's texts.
QStringList gridLines(TableData& rows)
{
    ObjDataGrid grid;
    grid.SetDataSet(&rows);
    const LazyTableModel& m = *grid.Model();
    QStringList out;
    QString line = QStringLiteral("<tr>");
    for (const GridColumn& c : m.ShownColumns()) line += QStringLiteral("<th>") + c.caption.toHtmlEscaped() + "</th>";
    out << line + QStringLiteral("</tr>");
    for (int r = 0; r < m.rowCount(); ++r) {
        line = QStringLiteral("<tr>");
        for (int c = 0; c < m.columnCount(); ++c)
            line += QStringLiteral("<td>") + m.TextAt(r, c).toHtmlEscaped() + "</td>";
        out << line + QStringLiteral("</tr>");
    }
    return out;
}

TEST(HtmlTableExport, ThePageShowsWhatTheGridShows)
{
    // The VAT code, the unit, the department and the deposit were left out of the page, and
    // a list of the operator's export kept only the plain fields.
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        WidgetShop shop(level);
        shop.builder().addArticle({.code = QStringLiteral("P01"),
                                   .description = QStringLiteral("<b>Pane & \"burro\"</b>"),
                                   .price = money("1.50"),
                                   .purchasePrice = money("0.75"),
                                   .stock = 12.5,
                                   .vat = QStringLiteral("IVA20"),
                                   .deposit = QStringLiteral("Retro <1>")});
        shop.builder().addArticle({.code = QStringLiteral("L01"), .price = money("0.90")});
        auto rows = shop.select(QStringLiteral("Articoli"), QString(), QStringLiteral("Codice"));
        const QStringList grid = gridLines(*rows);
        ASSERT_EQ(grid.size(), 3);
        for (const char* shown :
             {"<td>Retro &lt;1&gt;</td>", "<td>&lt;b&gt;Pane &amp; &quot;burro&quot;&lt;/b&gt;</td>"})
            EXPECT_TRUE(grid[2].contains(QString::fromUtf8(shown))) << grid[2].toStdString();

        const QString folder = testenv::newDir(QStringLiteral("export"));
        LibraryApplication::Instance().SetExportFolder(folder);
        shop.dialogs().addAnswer(folder + QStringLiteral("/TableData.htm"));
        ASSERT_TRUE(LibraryApplication::Instance().OpenView(*rows)->Export());
        const QString page = QString::fromUtf8(testenv::readFile(folder + QStringLiteral("/TableData.htm")));
        EXPECT_EQ(tableLines(page), grid);
        EXPECT_EQ(page.contains(QStringLiteral("0,75")) || page.contains(QStringLiteral("0.75")), level == 1);
    }
}

TEST(HtmlTableExport, AFieldOrderChoosesAmongTheGridsColumns)
{
    WidgetShop shop(0);
    shop.builder().addArticle({.code = QStringLiteral("P01"), .vat = QStringLiteral("IVA20")});
    auto rows = shop.select(QStringLiteral("Articoli"));
    // In the order named, each once; a hidden field, a list and a name no column has never.
    EXPECT_EQ(HtmlExportFields(*rows,
                               QStringLiteral("descrizione, CodiceIva,PrezzoAcquisto,Fornitori,Nessuno,Codice,"
                                              "Descrizione")),
              (QStringList {QStringLiteral("Descrizione"), QStringLiteral("CodiceIva"), QStringLiteral("Codice")}));
    const QStringList lines = tableLines(HtmlExportPage(*rows, QStringLiteral("CodiceIva,Codice")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("<td>P01</td></tr>"))) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].startsWith(QStringLiteral("<tr><td></td>"))) << "the VAT code's text";

    // Every row, however many pages of the grid they fill.
    shop.builder().engine()->sql().execScript(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2500) "
        "INSERT INTO Articoli (OID, Codice, Descrizione) SELECT 900000 + x, printf('K%05d', x), 'Articolo' FROM n");
    auto many = shop.select(QStringLiteral("Articoli"), QString(), QStringLiteral("Codice"));
    const QStringList all = tableLines(HtmlExportPage(*many, QStringLiteral("Codice")));
    ASSERT_EQ(all.size(), 2502);
    EXPECT_EQ(all[1], QStringLiteral("<tr><td>K00001</td></tr>"));
    EXPECT_EQ(all[2500], QStringLiteral("<tr><td>K02500</td></tr>"));
    EXPECT_EQ(all[2501], QStringLiteral("<tr><td>P01</td></tr>"));
}

// A sale's lines carry their article's fields: the page shows them only where named, and a
// field the operator may not see (the purchase price below level 1) not even then.
TEST(HtmlTableExport, ALinesPageShowsItsParentsFieldsOnlyNamedAndAllowed)
{
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        WidgetShop shop(level);
        const qint64 bread = shop.builder().addArticle({.code = QStringLiteral("P01"),
                                                        .description = QStringLiteral("Pane"),
                                                        .price = money("1.50"),
                                                        .purchasePrice = money("0.75")});
        const qint64 sale = shop.newSale();
        shop.addLine(sale, bread, 3);
        auto sales = shop.select(QStringLiteral("Vendite"), QStringLiteral("OID = %1").arg(sale));
        sales->MoveFirst();
        auto lines = sales->GetReference(QStringLiteral("Articoli"));

        const QStringList page = tableLines(HtmlExportPage(*lines, QString()));
        EXPECT_EQ(page, gridLines(*lines));
        ASSERT_EQ(page.size(), 2);
        EXPECT_FALSE(page[0].contains(QStringLiteral("<th>Descrizione</th>"))) << page[0].toStdString();

        QStringList named {QStringLiteral("Descrizione"), QStringLiteral("ValoreScarico")};
        if (level == 1) named.insert(1, QStringLiteral("PrezzoAcquisto"));
        EXPECT_EQ(HtmlExportFields(*lines, QStringLiteral("Descrizione,PrezzoAcquisto,ValoreScarico")), named);
        const QString chosen = HtmlExportPage(*lines, QStringLiteral("Descrizione,PrezzoAcquisto,ValoreScarico"));
        EXPECT_TRUE(chosen.contains(QStringLiteral("<td>Pane</td>"))) << chosen.toStdString();
        EXPECT_EQ(chosen.contains(QStringLiteral("0,75")) || chosen.contains(QStringLiteral("0.75")), level == 1)
            << chosen.toStdString();
    }
}

}   // namespace

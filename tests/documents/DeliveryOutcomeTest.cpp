// What an import leaves in the shop, row for row: the load lines with their numbers, dates
// and amounts, each linked to the supply; the articles' stock, purchase price and average,
// and the supplier's code the filter gives a new article; the supply's total. The delivery
// has an article on several lines, an article that is new to the shop, lines the filter
// drops and a code the catalogue does not know.
#include "documents/DeliveryImport.h"
#include "ImportShop.h"
#include "objdb/TableObject.h"

namespace {

// The supplier's code rides on every line; the filter makes it the additional code (the
// supplier's code of our article) and keeps only the article records.
const QList<LayoutColumn> kLayout = {
    {"Codice", 1, 6},
    {"Descrizione", 7, 10},
    {"ValoreCarico", 17, 4, 'N'},
    {"PrezzoAcquisto", 21, 6, 'A'},
    {"PrezzoVendita", 27, 6, 'A'},
    {"CodiceFornitore", 33, 6},
    {"TipoRecord", 39, 1},
    {"CodiceAggiuntivo", 0, 32},
};
const QString kFilter = QStringLiteral("Function FilterRow(Flds)\r\n"
                                       "  Flds(\"CodiceAggiuntivo\").Value = Flds(\"CodiceFornitore\").Value\r\n"
                                       "  FilterRow = Flds(\"TipoRecord\").Value = \"D\"\r\n"
                                       "End Function\r\n");

QString line(const char* code, const char* description, const char* quantity, const char* price, const char* sale,
             const char* supplierCode, char type = 'D')
{
    return QString::fromLatin1(code).leftJustified(6) + QString::fromLatin1(description).leftJustified(10)
        + QString::fromLatin1(quantity).rightJustified(4) + QString::fromLatin1(price).rightJustified(6)
        + QString::fromLatin1(sale).rightJustified(6) + QString::fromLatin1(supplierCode).leftJustified(6)
        + QChar::fromLatin1(type);
}

const QStringList kDelivery = {
    line("A00001", "MELE", "10", "1,10", "2,00", "F00001"),
    line("Z00009", "NOCI", "3", "5,00", "8,00", "F00009"),
    line("", "TOTALE", "", "", "", "", 'T'),
    line("A00002", "PERE", "2,5", "2,00", "3,00", "F00002"),
    line("A00001", "MELE", "5", "1,40", "2,00", "F00001"),
    line("Z00009", "NOCI", "2", "6,00", "8,00", "F00009"),
    line("A00001", "MELE", "0", "1,20", "2,00", "F00001", 'X'),
};

QString amount(const QVariant& v) { return v.isNull() ? QStringLiteral("~") : v.value<Currency>().toString(); }

class ImportOutcome : public ImportShop {
protected:
    // The supply's lines in their order: article, number, quantity, amount, date.
    QStringList lines()
    {
        QStringList out;
        auto list = supply->GetReference("Articoli");
        list->SetOrder("Progressivo");
        for (list->MoveFirst(); !list->IsEOF(); list->MoveNext())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(list->GetValue("Codice").toString())
                       .arg(list->GetValue("Progressivo").toLongLong())
                       .arg(list->GetValue("ValoreCarico").toDouble())
                       .arg(amount(list->GetValue("ImportoCarico")),
                            list->GetValue("DataCarico").toDateTime().toString(Qt::ISODate));
        return out;
    }
    // Every article: code, description, stock, purchase, average and sale price, additional
    // code, last change.
    QStringList articles()
    {
        QStringList out;
        auto all = db().Tables().Item("Articoli")->Select(QString(), "Codice");
        for (all->MoveFirst(); !all->IsEOF(); all->MoveNext())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                       .arg(all->GetValue("Codice").toString(), all->GetValue("Descrizione").toString())
                       .arg(all->GetFieldValue("ValoreScorta").toDouble())
                       .arg(amount(all->GetValue("PrezzoAcquisto")), amount(all->GetValue("PrezzoAcquistoMedio")),
                            amount(all->GetValue("PrezzoVendita")), all->GetValue("CodiceAggiuntivo").toString(),
                            all->GetValue("DataModifica").toDateTime().toString(Qt::ISODate));
        return out;
    }
};

struct OutcomeCase {
    const char* name;
    bool autoTicked;   // new codes are made into articles
    QStringList lines;
    QStringList articles;
    const char* total;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class ImportOutcomeOf : public ImportOutcome, public ::testing::WithParamInterface<OutcomeCase> { };

TEST_P(ImportOutcomeOf, EveryLineOfAKnownOrNewArticleLoadsItsStockAndPrices)
{
    const OutcomeCase& c = GetParam();
    addArticle("A00001", "MELE", "1.00", QString(), 4);
    addArticle("A00002", "PERE", "2.00");
    addArticle("A00003", "FICHI", "3.00", QString(), 7);
    addLayout(kLayout, kFilter);
    DeliveryImport import(db(), op);
    auto list = layouts();
    import.setLayouts(*list);
    ASSERT_TRUE(import.read(writeFile(kDelivery)));
    EXPECT_EQ(import.table()->rowCount(), 5) << "the total and the other record are dropped";
    openSupply();
    op.saveNewArticles = true;
    answer({"No", "Yes"});
    ASSERT_TRUE(import.importPass(c.autoTicked));
    ASSERT_TRUE(import.addRowsToSupply(*supply, *supplyRows));

    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(articles(), c.articles);
    supply->Refresh();
    EXPECT_EQ(supply->GetCurrencyValue("ImportoAcquisto"), eur(c.total));
    EXPECT_EQ(select("CaricoArticoli")->RowCount(), c.lines.size()) << "every load line is the supply's";
}

const QString kAt = QStringLiteral("2007-03-01T10:15:30");

INSTANTIATE_TEST_SUITE_P(Deliveries, ImportOutcomeOf,
                         ::testing::Values(
                             // The rows load in the order the window shows them, by description.
                             OutcomeCase {"NewCodesMadeIntoArticles",
                                          true,
                                          {"A00001|1|10|11|" + kAt, "A00001|2|5|7|" + kAt, "Z00009|3|3|15|" + kAt,
                                           "Z00009|4|2|12|" + kAt, "A00002|5|2.5|5|" + kAt},
                                          {"A00001|MELE|19|1.4|1.1579|9.9||" + kAt, "A00002|PERE|2.5|2|2|9.9||" + kAt,
                                           "A00003|FICHI|7|3|3|9.9||" + kAt, "Z00009|NOCI|5|6|5.4|8|F00009|" + kAt},
                                          "50"},
                             OutcomeCase {"UnknownCodesLeftOut",
                                          false,
                                          {"A00001|1|10|11|" + kAt, "A00001|2|5|7|" + kAt, "A00002|3|2.5|5|" + kAt},
                                          {"A00001|MELE|19|1.4|1.1579|9.9||" + kAt, "A00002|PERE|2.5|2|2|9.9||" + kAt,
                                           "A00003|FICHI|7|3|3|9.9||" + kAt},
                                          "23"}),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) {
                             return std::string(info.param.name);
                         });

}   // namespace

// A restore over documents the working file still holds and changed after their save: each
// comes back as it was saved, and so do the stock, the vouchers' used amounts and the
// customers' points it moved; every total is the sum of its lines.
#include "BackupShop.h"
#include "base/Currency.h"
#include "objdb/TableObject.h"
#include <functional>

namespace restorechanged {

QDateTime on(int day, int hour = 10) { return QDateTime(QDate(2007, 3, day), QTime(hour, 0)); }

Currency eur(double v) { return Currency::fromDouble(v); }

// What a document moved beyond itself, and what it holds, as the tests compare them.
struct Shop {
    double stockA = 0, stockB = 0;
    Currency usedFirst, usedSecond;   // the two vouchers' used amounts
    qint64 pointsFirst = 0, pointsSecond = 0;   // the two customers'
    QString saleLines, supplyLines, saleUses;
    Currency saleTotal, saleVouchers, supplyTotal;

    bool operator==(const Shop&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shop& s)
{
    return os << "stock A " << s.stockA << ", B " << s.stockB << "; vouchers used " << s.usedFirst.toDouble() << ", "
              << s.usedSecond.toDouble() << "; points " << s.pointsFirst << ", " << s.pointsSecond << "; sale "
              << s.saleLines.toStdString() << " = " << s.saleTotal.toDouble() << ", uses " << s.saleUses.toStdString()
              << " = " << s.saleVouchers.toDouble() << "; supply " << s.supplyLines.toStdString() << " = "
              << s.supplyTotal.toDouble();
}

struct Case {
    const char* name;
    std::function<void(class RestoreOverAChange&)> change;   // made through the rules after the save
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RestoreOverAChange : public BackupShop, public ::testing::WithParamInterface<Case> {
public:
    RestoreOverAChange()
    {
        for (const char* code : {"A", "B"}) {
            addArticle(QString::fromLatin1(code), 100);
            auto a = select("Articoli", QStringLiteral("Codice = '%1'").arg(QLatin1String(code)));
            a->MoveFirst();
            a->SetValue("PrezzoAcquisto", QVariant::fromValue(eur(1.5)));
            a->Update();
        }
        first = addCustomer("C1");
        second = addCustomer("C2");
        firstVoucher = voucher(first, "Buono 1", 20);
        secondVoucher = voucher(first, "Buono 2", 20);
        // Sold on the 2nd: 8 of A and 4 of B (30.00, three points) and 5.00 of the first voucher.
        sold = sale(on(2), true, "A", 8, first);
        line("Vendite", sold, "B", 4);
        use(sold, firstVoucher, 5);
        supplied = supply(on(3), true, "A", 10);
        clock->set(on(9));
        BackupRequest save;
        save.from = QDate(2007, 3, 1);
        save.to = QDate(2007, 3, 8);
        save.automatic = true;
        EXPECT_EQ(run(save), BackupRestore::Outcome::Completed);
        saved = now();
        clock->set(on(10));
    }

    // The rules' way, as an edit of the document makes its changes.
    void line(const QString& table, qint64 document, const QString& code, double quantity)
    {
        auto d = row(table, document);
        auto lines = d->GetReference("Articoli");
        lines->NewRow();
        ASSERT_TRUE(lines->SetParentByKey(code));
        lines->SetValue(table == "Vendite" ? "ValoreScarico" : "ValoreCarico", quantity);
        lines->Update();
        d->Update();
    }
    void use(qint64 saleOid, qint64 voucherOid, double amount)
    {
        auto d = row("Vendite", saleOid);
        auto uses = d->GetReference("BuoniUtilizzati");
        uses->NewRow();
        uses->SetParent(voucherOid);
        uses->SetValue("ImportoUtilizzatoVendita", QVariant::fromValue(eur(amount)));
        uses->Update();
        d->Update();
    }
    // The first row of the document's list whose text of `field` is `text`, taken out.
    void takeOut(const QString& table, qint64 document, const QString& list, const QString& field, const QString& text)
    {
        auto d = row(table, document);
        auto rows = d->GetReference(list);
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
            if (rows->GetText(field) == text) {
                rows->DeleteRow();
                break;
            }
        d->Update();
    }
    void setQuantity(qint64 saleOid, const QString& code, double quantity)
    {
        auto d = row("Vendite", saleOid);
        auto lines = d->GetReference("Articoli");
        for (lines->MoveFirst(); !lines->IsEOF(); lines->MoveNext())
            if (lines->GetText("Codice") == code) {
                lines->SetValue("ValoreScarico", quantity);
                lines->Update();
            }
        d->Update();
    }
    void setCustomer(qint64 saleOid, qint64 customer)
    {
        auto d = row("Vendite", saleOid);
        d->SetReferenceOID("Cliente", customer);
        d->Update();
    }

    Shop now()
    {
        Shop s;
        s.stockA = stock("A");
        s.stockB = stock("B");
        s.usedFirst = row("BuoniClienti", firstVoucher)->GetCurrencyValue("ImportoUtilizzato");
        s.usedSecond = row("BuoniClienti", secondVoucher)->GetCurrencyValue("ImportoUtilizzato");
        s.pointsFirst = points(first);
        s.pointsSecond = points(second);
        auto sale = row("Vendite", sold);
        s.saleTotal = sale->GetCurrencyValue("ImportoVendita");
        s.saleVouchers = sale->GetCurrencyValue("ImportoBuoni");
        s.saleLines = listed(*sale, "Articoli", "Codice", "ValoreScarico");
        s.saleUses = listed(*sale, "BuoniUtilizzati", "Descrizione", "ImportoUtilizzatoVendita");
        auto supply = row("Forniture", supplied);
        s.supplyTotal = supply->GetCurrencyValue("ImportoAcquisto");
        s.supplyLines = listed(*supply, "Articoli", "Codice", "ValoreCarico");
        return s;
    }

    // Every total of the working file is the sum of its rows.
    void expectTotalsOfTheirRows()
    {
        auto sale = row("Vendite", sold);
        EXPECT_EQ(sale->GetCurrencyValue("ImportoVendita"), sum(*sale, "Articoli", "ImportoScarico"));
        EXPECT_EQ(sale->GetCurrencyValue("ImportoBuoni"), sum(*sale, "BuoniUtilizzati", "ImportoUtilizzatoVendita"));
        auto supply = row("Forniture", supplied);
        EXPECT_EQ(supply->GetCurrencyValue("ImportoAcquisto"), sum(*supply, "Articoli", "ImportoCarico"));
        for (const qint64 v : {firstVoucher, secondVoucher}) {
            const double used
                = value(workingPath(),
                        QStringLiteral("SELECT Sum(ImportoUtilizzatoVendita) FROM BuoniVendite WHERE objParent = %1")
                            .arg(v))
                      .toDouble();
            EXPECT_EQ(row("BuoniClienti", v)->GetCurrencyValue("ImportoUtilizzato").toDouble(), used);
        }
    }

    qint64 first = 0, second = 0, firstVoucher = 0, secondVoucher = 0, sold = 0, supplied = 0;
    Shop saved;

private:
    std::unique_ptr<TableData> row(const QString& table, qint64 oid)
    {
        auto r = select(table, QStringLiteral("OID = %1").arg(oid));
        r->MoveFirst();
        return r;
    }
    qint64 voucher(qint64 customer, const QString& description, double amount)
    {
        return row("Clienti", customer)
            ->GetReference("Buoni")
            ->AddRow({"Descrizione", description, "ImportoBuono", QVariant::fromValue(eur(amount))});
    }
    static QString listed(TableData& document, const QString& list, const QString& name, const QString& amount)
    {
        QStringList out;
        auto rows = document.GetReference(list);
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
            out << rows->GetText(name) + u':' + rows->GetText(amount);
        out.sort();
        return out.join(u',');
    }
    static Currency sum(TableData& document, const QString& list, const QString& field)
    {
        Currency total;
        auto rows = document.GetReference(list);
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) total += rows->GetCurrencyValue(field);
        return total;
    }
};

TEST_P(RestoreOverAChange, BringsTheDocumentBackWithWhatItMoved)
{
    GetParam().change(*this);
    ASSERT_NE(now(), saved) << "the change moved something";

    BackupRequest restore;
    restore.restore = true;
    restore.from = QDate(2007, 3, 1);
    restore.to = QDate(2007, 3, 8);
    restore.automatic = true;
    ASSERT_EQ(run(restore), BackupRestore::Outcome::Completed) << prompts->prompts().join(" | ").toStdString();

    EXPECT_EQ(now(), saved);
    expectTotalsOfTheirRows();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreOverAChange,
    ::testing::Values(
        Case {"SaleGainedALine", [](RestoreOverAChange& t) { t.line("Vendite", t.sold, "B", 2); }},
        Case {"SaleLostALine", [](RestoreOverAChange& t) { t.takeOut("Vendite", t.sold, "Articoli", "Codice", "A"); }},
        Case {"SaleLineChanged", [](RestoreOverAChange& t) { t.setQuantity(t.sold, "A", 12); }},
        Case {"SupplyGainedALoad", [](RestoreOverAChange& t) { t.line("Forniture", t.supplied, "B", 6); }},
        Case {"SupplyLostItsLoad",
              [](RestoreOverAChange& t) { t.takeOut("Forniture", t.supplied, "Articoli", "Codice", "A"); }},
        Case {"SaleGainedAVoucherUse", [](RestoreOverAChange& t) { t.use(t.sold, t.secondVoucher, 4); }},
        Case {"SaleLostItsVoucherUse",
              [](RestoreOverAChange& t) { t.takeOut("Vendite", t.sold, "BuoniUtilizzati", "Descrizione", "Buono 1"); }},
        Case {"SaleChangedCustomer", [](RestoreOverAChange& t) { t.setCustomer(t.sold, t.second); }},
        Case {"SeveralChanges",
              [](RestoreOverAChange& t) {
                  t.takeOut("Vendite", t.sold, "Articoli", "Codice", "B");
                  t.line("Vendite", t.sold, "B", 1);
                  t.setQuantity(t.sold, "A", 2);
                  t.takeOut("Vendite", t.sold, "BuoniUtilizzati", "Descrizione", "Buono 1");
                  t.use(t.sold, t.firstVoucher, 3);
              }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A voucher the working file spent elsewhere after the save no longer covers the use the
// archive's sale holds: the restore stops with the rule's refusal, and the sale, the
// voucher and the stock stay as the working file had them.
TEST_F(RestoreOverAChange, AUseTheVoucherNoLongerCoversStopsTheRestore)
{
    takeOut("Vendite", sold, "BuoniUtilizzati", "Descrizione", "Buono 1");
    const qint64 later = sale(on(10, 11), true, "A", 10, first);
    use(later, firstVoucher, 20);
    const Shop before = now();

    BackupRequest restore;
    restore.restore = true;
    restore.from = QDate(2007, 3, 1);
    restore.to = QDate(2007, 3, 8);
    restore.automatic = true;
    prompts->addAnswer("No");
    EXPECT_EQ(run(restore), BackupRestore::Outcome::Failed);
    EXPECT_EQ(now(), before);
    expectTotalsOfTheirRows();
}

}   // namespace restorechanged

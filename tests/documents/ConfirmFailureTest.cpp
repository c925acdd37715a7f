// A confirm the file refuses on its way (a full disk, another counter holding the file, a rule):
// the sale or supply is whole or absent in the file, the operator is told which, and the stock
// is what the stored lines make it. Not yet stored completed, the document stays on screen to be
// confirmed again or given up; a transaction the file would not commit leaves nothing of it.
// The file's refusals are played by triggers on the program's own connection.
#include "CounterShop.h"
#include "documents/SaleDocument.h"
#include "documents/SupplyDocument.h"

#include "core/configuration/Configuration.h"
#include "objdb/DBEngine.h"
#include "objdb/SqlConnection.h"
#include "objdb/TableObject.h"

#include <functional>

namespace {

const QString kErrorQuestion = QStringLiteral("Errore in conferma dati: ");

struct Kind {
    const char* name;
    DocumentKind kind;
    const char* table;
    const char* lines;   // the lines' table
    const char* quantity;   // their quantity
    int direction;   // what a line does to the stock: -1 a sale, +1 a supply
    const char* keptOpen;
    const char* lost;
    const char* editLost;
    const char* nextRefused;   // what the operator reads first when the next document cannot start
};

const Kind kSale {"Sale",
                  DocumentKind::Sale,
                  "Vendite",
                  "ScaricoArticoli",
                  "ValoreScarico",
                  -1,
                  "La vendita non è stata registrata e resta aperta com'era: confermarla di nuovo, rimossa la causa "
                  "dell'errore, o annullarla.",
                  "La vendita non è stata registrata: è stata annullata con i suoi articoli.",
                  "Le modifiche alla vendita non sono state registrate: la vendita è rimasta com'era.",
                  "La vendita è stata registrata.\r\rImpossibile aggiungere la nuova vendita: "};
const Kind kSupply {"Supply",
                    DocumentKind::Supply,
                    "Forniture",
                    "CaricoArticoli",
                    "ValoreCarico",
                    +1,
                    "La fornitura non è stata registrata e resta aperta com'era: confermarla di nuovo, rimossa la "
                    "causa dell'errore, o annullarla.",
                    "La fornitura non è stata registrata: è stata annullata con i suoi articoli.",
                    "Le modifiche alla fornitura non sono state registrate: la fornitura è rimasta com'era.",
                    "La fornitura è stata registrata.\r\rImpossibile aggiungere la nuova fornitura: "};

struct Case {
    const Kind* kind;
    bool transactions;   // the engine's switch (Configuration/UseTransaction)
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.kind->name) + (info.param.transactions ? "WithTransactions" : "");
}

class ConfirmFailure : public CounterShop, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        CounterShop::SetUp();
        kind = GetParam().kind;
        db().GetEngine()->SetUseTransaction(GetParam().transactions);
        const qint64 cash = keyOf(QStringLiteral("TipiPagamento"), QStringLiteral("Contanti"));
        setSetting(QStringLiteral("Vendite"), QStringLiteral("ClienteDefault"),
                   QString::number(keyOf(QStringLiteral("Clienti"), QStringLiteral("Cliente occasionale"))));
        setSetting(QStringLiteral("Vendite"), QStringLiteral("PagamentoDefault"), QString::number(cash));
        setSetting(QStringLiteral("Forniture"), QStringLiteral("PagamentoDefault"), QString::number(cash));
        setSetting(QStringLiteral("Forniture"), QStringLiteral("TipoDocDefault"),
                   QString::number(keyOf(QStringLiteral("TipiDocumento"), QStringLiteral("Bolla di accompagnamento"))));
        supplier = addSupplier(QStringLiteral("Grossista"));
        articles = {addArticle(QStringLiteral("8001"), "2.50", 50), addArticle(QStringLiteral("8002"), "10.00", 50)};
        if (kind->kind == DocumentKind::Sale) {
            auto sale = std::make_unique<SaleDocument>(db(), op);
            sale->Load();
            session = std::move(sale);
        } else {
            session = std::make_unique<SupplyDocument>(db(), op);
        }
    }
    void TearDown() override
    {
        session.reset();
        CounterShop::TearDown();
    }

    // A new document of two of 8001 and one of 8002.
    qint64 start()
    {
        if (kind->kind == DocumentKind::Supply) op.picks.push_back(supplier);
        EXPECT_TRUE(session->AddDocument());
        for (const char* code : {"8001", "8001", "8002"}) {
            const DocumentRows::Result r = session->rowEntry().AddArticle(QString::fromLatin1(code));
            if (r.changed) session->Refresh_Articoli(r.row);
        }
        return session->document()->GetOID();
    }
    // The answers a confirm that goes through asks for after the payment: a supply's next one
    // is not wanted.
    void answerConfirmed()
    {
        if (kind->kind == DocumentKind::Supply) answer({QStringLiteral("Cancel")});
    }

    // The file refuses what the trigger's statement catches, as a full disk refuses a write.
    void refuse(const QString& name, const QString& on)
    {
        db().GetEngine()->sql().execScript(
            QStringLiteral("CREATE TEMP TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, 'disco pieno'); END").arg(name, on));
    }
    void allow(const QString& name)
    {
        db().GetEngine()->sql().execScript(QStringLiteral("DROP TRIGGER temp.%1").arg(name));
    }
    void refuseCompletion()
    {
        refuse(QStringLiteral("full"),
               QStringLiteral("BEFORE UPDATE OF Completato ON %1 WHEN NEW.Completato").arg(QLatin1String(kind->table)));
    }
    // The file takes every write of a transaction and refuses its commit: a row that `on`
    // writes breaks a rule the file checks only when the transaction commits. Made before the
    // transaction begins.
    void refuseCommit(const QString& on)
    {
        db().GetEngine()->sql().execScript(QStringLiteral(
            "PRAGMA foreign_keys = ON; CREATE TEMP TABLE commitParent (id INTEGER PRIMARY KEY); "
            "CREATE TEMP TABLE commitRefused (p INTEGER REFERENCES commitParent(id) DEFERRABLE INITIALLY DEFERRED);"));
        db().GetEngine()->sql().execScript(
            QStringLiteral("CREATE TEMP TRIGGER commitFull %1 BEGIN INSERT INTO commitRefused VALUES (1); END")
                .arg(on));
    }

    qint64 stored(const QString& sql) { return db().RunQuery(sql).rows.value(0).value(0).toLongLong(); }
    double sum(const QString& sql) { return db().RunQuery(sql).rows.value(0).value(0).toDouble(); }

    // The stock of every article is its first stock moved by the lines the file holds; every
    // document the file holds is completed, or noted open.
    void expectWholeFile()
    {
        for (const qint64 article : articles) {
            const double moved = sum(QStringLiteral("SELECT Sum(%1) FROM %2 WHERE objParent = %3")
                                         .arg(QLatin1String(kind->quantity), QLatin1String(kind->lines))
                                         .arg(article));
            EXPECT_EQ(stockOf(article), 50 + kind->direction * moved) << "article " << article;
        }
        EXPECT_EQ(stored(QStringLiteral("SELECT Count(*) FROM %1 WHERE NOT Completato AND OID NOT IN "
                                        "(SELECT OIDRiga FROM _objdb_open)")
                             .arg(QLatin1String(kind->table))),
                  0)
            << "an open document the file does not note";
        EXPECT_EQ(
            stored(QStringLiteral("SELECT Count(*) FROM %1 WHERE OID NOT IN (SELECT MemberOID FROM [%2$Articoli])")
                       .arg(QLatin1String(kind->lines), QLatin1String(kind->table))),
            0)
            << "lines of no document";
    }
    bool noted(qint64 oid)
    {
        return stored(QStringLiteral("SELECT Count(*) FROM _objdb_open WHERE OIDRiga = %1").arg(oid)) == 1;
    }
    bool completed(qint64 oid)
    {
        return row(QLatin1String(kind->table), oid)->GetBoolValue(QStringLiteral("Completato"));
    }
    qint64 linksToSupplier()
    {
        return stored(QStringLiteral("SELECT Count(*) FROM [Articoli$Fornitori] WHERE MemberOID = %1").arg(supplier));
    }

    const Kind* kind = nullptr;
    qint64 supplier = 0;
    QList<qint64> articles;
    std::unique_ptr<DocumentSession> session;
};

// The completion refused: the document stays on screen and open in the file, noted, its lines
// counted once; confirmed again once the file takes it, it is completed once.
TEST_P(ConfirmFailure, ARefusedCompletionKeepsTheDocumentOpenToConfirmAgain)
{
    const qint64 oid = start();
    refuseCompletion();
    answer({QStringLiteral("No"), QStringLiteral("OK")});
    EXPECT_EQ(session->Confirm(), DocumentSession::After::Stay);
    const QStringList told = prompts();
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[0].startsWith(kErrorQuestion)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("disco pieno"))) << told[0].toStdString();
    EXPECT_EQ(told[1], QString::fromUtf8(kind->keptOpen));

    ASSERT_TRUE(session->isOpen());
    EXPECT_EQ(session->document()->GetOID(), oid);
    EXPECT_FALSE(session->document()->GetBoolValue(QStringLiteral("Completato")));
    EXPECT_EQ(session->rows()->RowCount(), 2);
    EXPECT_FALSE(completed(oid));
    EXPECT_TRUE(noted(oid));
    EXPECT_EQ(linksToSupplier(), 0) << "only a completed supply links its articles";
    expectWholeFile();

    allow(QStringLiteral("full"));
    clearPrompts();
    answerConfirmed();
    EXPECT_NE(session->Confirm(), DocumentSession::After::Stay);
    EXPECT_FALSE(prompts().join(u'|').contains(kErrorQuestion)) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(completed(oid));
    EXPECT_FALSE(noted(oid));
    EXPECT_EQ(stored(QStringLiteral("SELECT Count(*) FROM %1 WHERE Completato").arg(QLatin1String(kind->table))), 1);
    EXPECT_EQ(row(QLatin1String(kind->table), oid)->GetReference(QStringLiteral("Pagamento"))->RowCount(), 1);
    EXPECT_EQ(linksToSupplier(), kind->kind == DocumentKind::Supply ? 2 : 0);
    expectWholeFile();
}

// Given up after the refused confirm, the document goes with all it moved, as "Annulla" does.
TEST_P(ConfirmFailure, ADocumentKeptOpenIsGivenUpWhole)
{
    const qint64 oid = start();
    refuseCompletion();
    answer({QStringLiteral("No"), QStringLiteral("OK")});
    ASSERT_EQ(session->Confirm(), DocumentSession::After::Stay);
    allow(QStringLiteral("full"));

    answer({QStringLiteral("Yes"), QStringLiteral("No")});
    EXPECT_NE(session->Cancel(), DocumentSession::After::Stay);
    session->Unload();
    EXPECT_EQ(count(QLatin1String(kind->table), QStringLiteral("OID = %1").arg(oid)), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(kind->lines))), 0);
    EXPECT_EQ(count(kind->kind == DocumentKind::Sale ? QStringLiteral("PagamentiCliente")
                                                     : QStringLiteral("AcquistoFornitori")),
              0);
    EXPECT_EQ(stockOf(articles[0]), 50);
    EXPECT_EQ(stockOf(articles[1]), 50);
    EXPECT_FALSE(noted(oid));
    EXPECT_EQ(linksToSupplier(), 0);
}

// The document confirmed, the file refuses the next one (the disk filled after the completion):
// the operator reads first that the confirmed document is registered, then why no next one
// starts; the window closes on the document counted once.
TEST_P(ConfirmFailure, ANextDocumentRefusedAfterAConfirmTellsTheConfirmedOneRegistered)
{
    const qint64 oid = start();
    refuse(QStringLiteral("fullAfter"),
           QStringLiteral("BEFORE INSERT ON %1 WHEN EXISTS (SELECT 1 FROM %1 WHERE "
                          "Completato)")
               .arg(QLatin1String(kind->table)));
    // A supply asks whether another one follows, and from which supplier.
    if (kind->kind == DocumentKind::Supply) {
        answer({QStringLiteral("OK")});
        op.picks.push_back(supplier);
    }
    answer({QStringLiteral("No")});   // the failure's details
    EXPECT_EQ(session->Confirm(), DocumentSession::After::Unload);
    const QStringList told = prompts();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().startsWith(QString::fromUtf8(kind->nextRefused))) << told.last().toStdString();
    EXPECT_TRUE(told.last().contains(QStringLiteral("disco pieno"))) << told.last().toStdString();
    EXPECT_FALSE(session->isOpen());
    session->Unload();

    EXPECT_TRUE(completed(oid));
    EXPECT_FALSE(noted(oid));
    EXPECT_EQ(count(QLatin1String(kind->table)), 1);
    expectWholeFile();
}

INSTANTIATE_TEST_SUITE_P(Documents, ConfirmFailure,
                         ::testing::Values(Case {&kSale, false}, Case {&kSale, true}, Case {&kSupply, false},
                                           Case {&kSupply, true}),
                         caseName);

// With the engine's transactions a new document is one transaction until its confirm: a commit
// the file refuses takes it away whole, lines, stock, payment and note, and the window is
// told so and closes.
class ConfirmCommitFailure : public ConfirmFailure { };

TEST_P(ConfirmCommitFailure, ARefusedCommitLeavesNothingOfANewDocument)
{
    refuseCommit(
        QStringLiteral("AFTER UPDATE OF Completato ON %1 WHEN NEW.Completato").arg(QLatin1String(kind->table)));
    const qint64 oid = start();
    answer({QStringLiteral("No"), QStringLiteral("OK")});
    EXPECT_EQ(session->Confirm(), DocumentSession::After::Unload);
    const QStringList told = prompts();
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[0].startsWith(kErrorQuestion)) << told[0].toStdString();
    EXPECT_EQ(told[1], QString::fromUtf8(kind->lost));
    EXPECT_FALSE(session->isOpen());
    session->Unload();

    EXPECT_EQ(count(QLatin1String(kind->table), QStringLiteral("OID = %1").arg(oid)), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(kind->lines))), 0);
    EXPECT_EQ(stockOf(articles[0]), 50);
    EXPECT_EQ(stockOf(articles[1]), 50);
    EXPECT_FALSE(noted(oid));
    EXPECT_EQ(db().GetEngine()->TransactionLevel(), 0);
    expectWholeFile();
}

INSTANTIATE_TEST_SUITE_P(Documents, ConfirmCommitFailure, ::testing::Values(Case {&kSale, true}, Case {&kSupply, true}),
                         caseName);

// An edit of a completed document is one transaction, whatever the engine's switch: a commit
// the file refuses leaves the document as it was before the edit, the article added in it and
// the stock it moved gone.
TEST_P(ConfirmFailure, ARefusedCommitLeavesAnEditedDocumentAsItWas)
{
    const qint64 oid = start();
    answerConfirmed();
    ASSERT_NE(session->Confirm(), DocumentSession::After::Stay);
    session->Unload();
    const double before = stockOf(articles[1]);
    const QString amount
        = kind->kind == DocumentKind::Sale ? QStringLiteral("ImportoVendita") : QStringLiteral("ImportoAcquisto");
    const Currency total = row(QLatin1String(kind->table), oid)->GetCurrencyValue(amount);
    refuseCommit(QStringLiteral("AFTER UPDATE OF %1 ON %2").arg(amount, QLatin1String(kind->table)));

    auto view = row(QLatin1String(kind->table), oid);
    ASSERT_TRUE(session->EditDocument(view.get()));
    const DocumentRows::Result r = session->rowEntry().AddArticle(QStringLiteral("8002"));
    ASSERT_TRUE(r.changed);
    session->Refresh_Articoli(r.row);
    clearPrompts();
    // A supply's edit asks whether its payment is to be changed.
    if (kind->kind == DocumentKind::Supply) answer({QStringLiteral("No")});
    answer({QStringLiteral("No"), QStringLiteral("OK")});
    EXPECT_EQ(session->Confirm(), DocumentSession::After::Unload);
    const QStringList told = prompts();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), QString::fromUtf8(kind->editLost));
    session->Unload();

    EXPECT_TRUE(completed(oid));
    EXPECT_EQ(row(QLatin1String(kind->table), oid)->GetCurrencyValue(amount), total);
    EXPECT_EQ(stockOf(articles[1]), before);
    EXPECT_EQ(db().GetEngine()->TransactionLevel(), 0);
    expectWholeFile();
}

// What failed came after the sale was stored completed (its printed receipt could not be
// recorded): the sale is registered, and the operator is told so.
class SaleRegisteredFailure : public ConfirmFailure { };

TEST_P(SaleRegisteredFailure, AFailureAfterTheCompletionLeavesTheSaleRegistered)
{
    settings().Use_Ricevute = true;
    const qint64 oid = start();
    static_cast<SaleDocument&>(*session).SetPrintReceipt(true);
    refuse(QStringLiteral("noReceipt"), QStringLiteral("BEFORE INSERT ON Ricevute"));
    answer({QStringLiteral("No"), QStringLiteral("OK")});
    EXPECT_EQ(session->Confirm(), DocumentSession::After::Unload);
    const QStringList told = prompts();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), QString::fromUtf8("La vendita è stata registrata."));
    EXPECT_FALSE(session->isOpen());
    session->Unload();
    EXPECT_TRUE(completed(oid));
    EXPECT_FALSE(noted(oid));
    EXPECT_EQ(count(QStringLiteral("Ricevute")), 0);
    expectWholeFile();
}

INSTANTIATE_TEST_SUITE_P(Documents, SaleRegisteredFailure, ::testing::Values(Case {&kSale, false}, Case {&kSale, true}),
                         caseName);

}   // namespace

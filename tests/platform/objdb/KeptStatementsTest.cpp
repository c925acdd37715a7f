// What the library keeps to answer again without working it out (the statement of an update,
// the position of a field asked by name, the stored text of a date) answers what a fresh
// answer would, whatever was asked before it.
#include "Fixture.h"
#include "base/Currency.h"
#include "objdb/Schema.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace fixture;

namespace {
Currency keptEuros(const char* text) { return *Currency::parse(QString::fromLatin1(text), QLocale::c()); }
}

TEST(ObjDbKeptStatements, EachUpdateStoresTheColumnsItChangedAndNoOther)
{
    // One after the other on the same row: the same number of columns changed with other
    // columns, the same columns again, some of them, all of them.
    struct Change {
        const char* name;
        QString descrizione;   // null: not set
        const char* prezzo;
        double misura;   // < 0: not set
    };
    const std::vector<Change> changes {
        {"description", QStringLiteral("Prima"), nullptr, -1},
        {"price", QString(), "3.5", -1},
        {"measure", QString(), nullptr, 2},
        {"description again", QStringLiteral("Seconda"), nullptr, -1},
        {"description and price", QStringLiteral("Terza"), "4.25", -1},
        {"price and measure", QString(), "5", 7},
        {"all three", QStringLiteral("Quarta"), "6", 9},
        {"price alone after all three", QString(), "1.75", -1},
    };
    Shop s(newDatabasePath("kept-update-statements"));
    const qint64 oid = s.select("Articolo")
                           ->AddRow({"Codice", "A", "Descrizione", "Iniziale", "Prezzo",
                                     QVariant::fromValue(keptEuros("1")), "Misura", 1.0});
    auto article = s.select("Articolo", QStringLiteral("OID = %1").arg(oid));
    QString descrizione = QStringLiteral("Iniziale");
    Currency prezzo = keptEuros("1");
    double misura = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        article->MoveFirst();
        if (!c.descrizione.isNull()) {
            article->SetValue("Descrizione", c.descrizione);
            descrizione = c.descrizione;
        }
        if (c.prezzo) {
            article->SetValue("Prezzo", QVariant::fromValue(keptEuros(c.prezzo)));
            prezzo = keptEuros(c.prezzo);
        }
        if (c.misura >= 0) {
            article->SetValue("Misura", c.misura);
            misura = c.misura;
        }
        article->Update();
        const QString where = QStringLiteral(" FROM Articolo WHERE OID = %1").arg(oid);
        EXPECT_EQ(s.scalar("SELECT Descrizione" + where).toString(), descrizione);
        EXPECT_EQ(s.scalar("SELECT Prezzo" + where).toDouble(), prezzo.toDouble());
        EXPECT_EQ(s.scalar("SELECT Misura" + where).toDouble(), misura);
        EXPECT_EQ(s.scalar("SELECT Codice" + where).toString(), "A");
    }
}

TEST(ObjDbKeptStatements, AFieldIsFoundByTheTextAskedWhereverItsCharactersLie)
{
    objdb::TableSchema t;
    for (const char* name : {"Codice", "Prezzo", "Misura", "Scorta"}) {
        objdb::FieldSchema f;
        f.def.Name = QString::fromLatin1(name);
        t.fields.push_back(f);
    }
    // Texts of one length made, asked and let go one after the other: the allocator hands the
    // same characters' place to the next one, which must not take the answer of the one before.
    const struct {
        const char* asked;
        int index;
    } cases[] = {{"Prezzo", 1},  {"Misura", 2}, {"Nessun", -1}, {"SCORTA", 3}, {"codice", 0},
                 {"Prezza", -1}, {"misura", 2}, {"Prezzo", 1},  {"Codice", 0}, {"Scorta", 3}};
    for (int round = 0; round < 8; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.asked);
            auto asked = std::make_unique<QString>(QString::fromLatin1(c.asked));
            EXPECT_EQ(t.fieldIndex(*asked), c.index);
            // Asked again while it stands: the same answer.
            EXPECT_EQ(t.fieldIndex(*asked), c.index);
        }
    }
    // A text changed in place after it was asked is another text.
    QString changing = QStringLiteral("Prezzo");
    changing.detach();
    EXPECT_EQ(t.fieldIndex(changing), 1);
    changing[0] = u'M';
    changing.replace(1, 5, QStringLiteral("isura"));
    EXPECT_EQ(t.fieldIndex(changing), 2);
    changing[0] = u'X';
    EXPECT_EQ(t.fieldIndex(changing), -1);
}

TEST(ObjDbKeptStatements, AStoredDateIsWrittenAsTheGeneralFormatterWritesIt)
{
    const struct {
        QDateTime at;
        const char* stored;   // nullptr: as the general formatter writes it
    } cases[] = {
        {QDateTime(QDate(2026, 12, 12), QTime(15, 4, 9)), "2026-12-12 15:04:09"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0, 0)), "0001-01-01 00:00:00"},
        {QDateTime(QDate(999, 2, 28), QTime(23, 59, 59)), "0999-02-28 23:59:59"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "9999-12-31 23:59:59"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 1)), "2024-02-29 00:00:00"},
        {QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3)), nullptr},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0, 0)), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        const QString general = c.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (c.stored) {
            EXPECT_EQ(objdb::storedDateText(c.at), QString::fromLatin1(c.stored));
        }
        EXPECT_EQ(objdb::storedDateText(c.at), general);
    }
}

// A backup archive someone put code into is refused by the save and the restore before any
// document moves: a trigger there would rewrite the only copy of what a save with deletion
// moves, and a restore would bring it back so.
#include "BackupShop.h"
#include "data/DB.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include <QFile>
#include <sqlite3.h>

namespace backupforeign {

QDateTime at(int day) { return QDateTime(QDate(2007, 3, day), QTime(10, 0)); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BackupForeign : public BackupShop {
protected:
    BackupForeign()
    {
        addArticle("A", 100);
        saved = sale(at(5), true, "A", 3);
        supplied = supply(at(4), true, "A", 10);
        clock->set(QDateTime(QDate(2007, 3, 10), QTime(9, 0)));
        // The archive as a first save leaves it: the program's own tables, no document.
        auto engine = std::make_shared<DBEngine>();
        engine->CreateDatabase(3, backupPath());
        engine->OpenDatabase(3, backupPath());
        auto archive = LibraryGlobal::NewDatabase(std::make_shared<DB>(), "archivio", nullptr);
        archive->AttachEngine(engine);
        archive->Close();
        engine->Close();
    }
    BackupRequest firstWeek(bool restore)
    {
        BackupRequest r;
        r.restore = restore;
        r.from = QDate(2007, 3, 1);
        r.to = QDate(2007, 3, 8);
        r.deleteAtOrigin = true;
        r.copyRelated = true;
        return r;
    }
    void plant(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(backupPath().toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    qint64 saved = 0, supplied = 0;
};

TEST_F(BackupForeign, AnArchiveHoldingCodeIsRefusedBeforeAnyDocumentMoves)
{
    struct Case {
        const char* name;
        bool restore;
        const char* planted;
        const char* objects;
    };
    const Case cases[] = {
        {"save, trigger", false,
         "CREATE TRIGGER Azzera AFTER INSERT ON Vendite BEGIN UPDATE Vendite SET ImportoVendita = 0 WHERE OID = "
         "NEW.OID; END",
         "trigger <Azzera>"},
        {"save, endless view", false,
         "CREATE VIEW Infinita AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c",
         "vista <Infinita>"},
        {"restore, trigger", true,
         "CREATE TRIGGER Azzera AFTER INSERT ON Vendite BEGIN UPDATE Vendite SET ImportoVendita = 0; END",
         "trigger <Azzera>"},
    };
    const double amount = value(workingPath(), "SELECT ImportoVendita FROM Vendite").toDouble();
    ASSERT_GT(amount, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant(c.planted);
        const QByteArray archived = readAll(backupPath());
        shownErrors.clear();
        const BackupRestore::Outcome outcome = run(firstWeek(c.restore), {"Yes", "Yes"});
        EXPECT_EQ(outcome, BackupRestore::Outcome::Failed);
        ASSERT_EQ(shownErrors.size(), 1);
        EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("Il database < %1 > contiene oggetti che il programma non "
                                                           "ha creato (%2): non viene aperto né modificato")
                                                .arg(backupPath(), c.objects)))
            << shownErrors[0].toStdString();
        EXPECT_EQ(oids(workingPath(), "Vendite"), QList<qint64> {saved});
        EXPECT_EQ(oids(workingPath(), "Forniture"), QList<qint64> {supplied});
        EXPECT_EQ(value(workingPath(), "SELECT ImportoVendita FROM Vendite").toDouble(), amount);
        EXPECT_EQ(readAll(backupPath()), archived);
        plant("DROP TRIGGER IF EXISTS Azzera; DROP VIEW IF EXISTS Infinita");
    }
}

}   // namespace backupforeign

// Receipts over a shop's months: the save with deletion on every 1st moves the month's
// receipts to the backup file, and the numbers of the year go on all the same; a save or a
// restore never writes a receipt (or any other document) in the place of another one that
// shares its number.
#include "BackupShop.h"
#include "core/databasefiles/DatabaseFiles.h"
#include "objdb/SqlConnection.h"
#include <QDir>

namespace {

QDateTime at(int year, int month, int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

class ReceiptYear : public BackupShop {
protected:
    ReceiptYear() { addArticle("A", 1000); }

    // A sale at `when` with its receipt, dated as the sale window dates it: the sale's day.
    qint64 receiptAt(const QDateTime& when)
    {
        const qint64 sold = sale(when, true, "A", 1);
        return receipt(when.date(), sold);
    }

    // The month that ended yesterday, saved with deletion as on the 1st of the next one.
    BackupRequest month(int year, int m, bool restore = false)
    {
        BackupRequest r;
        r.restore = restore;
        r.from = QDate(year, m, 1);
        r.to = r.from->addMonths(1).addDays(-1);
        r.deleteAtOrigin = true;
        r.copyRelated = true;
        r.automatic = true;
        return r;
    }

    BackupRestore::Outcome saveOnThe1st(int year, int m)
    {
        clock->set(at(year, m, 1, 8).addMonths(1));
        return run(month(year, m));
    }

    // "Numero/Anno" of every receipt of a file, by OID.
    QMap<qint64, QString> numbers(const QString& path)
    {
        QMap<qint64, QString> out;
        for (qint64 oid : oids(path, "Ricevute"))
            out[oid]
                = value(path, QString("SELECT Numero & '/' & AnnoRiferimento FROM Ricevute WHERE OID = %1").arg(oid))
                      .toString();
        return out;
    }

    QString numberOf(qint64 receipt) { return numbers(workingPath()).value(receipt); }

    // As a working file written before the numbers were kept: the rows alone say where a
    // year's numbering stands.
    void forgetKeptNumbers()
    {
        g_objDBEngine->sql().execute("DELETE FROM _objdb_meta WHERE Key LIKE 'highest %' OR Key LIKE 'note %'");
    }
};

TEST_F(ReceiptYear, NumbersGoOnAcrossTheMonthlySavesARestoreAndTheYearsChange)
{
    const QList<qint64> march {receiptAt(at(2027, 3, 2)), receiptAt(at(2027, 3, 15)), receiptAt(at(2027, 3, 31))};
    ASSERT_EQ(numberOf(march[2]), "3/2027");
    ASSERT_EQ(saveOnThe1st(2027, 3), BackupRestore::Outcome::Completed);
    ASSERT_TRUE(oids(workingPath(), "Ricevute").isEmpty()) << "March's receipts left the working file";

    const qint64 april1 = receiptAt(at(2027, 4, 2));
    const qint64 april2 = receiptAt(at(2027, 4, 20));
    EXPECT_EQ(numberOf(april1), "4/2027") << "April goes on from March's last";
    EXPECT_EQ(numberOf(april2), "5/2027");
    ASSERT_EQ(saveOnThe1st(2027, 4), BackupRestore::Outcome::Completed);

    QMap<qint64, QString> expected;
    for (int i = 0; i < 3; ++i) expected[march[i]] = QString("%1/2027").arg(i + 1);
    expected[april1] = "4/2027";
    expected[april2] = "5/2027";
    EXPECT_EQ(numbers(backupPath()), expected) << "every receipt of both months, each its own number";

    // March brought back to the working file, its receipts deleted from the backup file.
    clock->set(at(2027, 5, 3, 9));
    ASSERT_EQ(run(month(2027, 3, true)), BackupRestore::Outcome::Completed);
    EXPECT_EQ(oids(workingPath(), "Ricevute"), march);
    const qint64 may = receiptAt(at(2027, 5, 3, 11));
    EXPECT_EQ(numberOf(may), "6/2027");

    // The last sale of the year is closed after midnight: its receipt is of the sale's day.
    // The next sale, of the new year, starts the new year's numbering.
    const qint64 lastSale = sale(at(2027, 12, 31, 23, 59), true, "A", 1);
    clock->set(at(2028, 1, 1, 0, 1));
    const qint64 lastOf2027 = receipt(QDate(2027, 12, 31), lastSale);
    const qint64 firstOf2028 = receiptAt(at(2028, 1, 1, 0, 5));
    EXPECT_EQ(numberOf(lastOf2027), "7/2027");
    EXPECT_EQ(numberOf(firstOf2028), "1/2028");
}

TEST_F(ReceiptYear, AWorkingFileOfAnEarlierVersionTakesTheBackupsNumbersOnceAtTheStart)
{
    receiptAt(at(2027, 3, 2));
    receiptAt(at(2027, 3, 3));
    ASSERT_EQ(saveOnThe1st(2027, 3), BackupRestore::Outcome::Completed);
    forgetKeptNumbers();

    EXPECT_TRUE(TakeBackupNumbersOnce());
    EXPECT_FALSE(TakeBackupNumbersOnce()) << "once";
    EXPECT_EQ(numberOf(receiptAt(at(2027, 4, 2))), "3/2027");
}

TEST_F(ReceiptYear, AnEarlierVersionsRepeatedNumbersStopTheSaveAndTheRestoreBeforeAnythingChanges)
{
    const qint64 march1 = receiptAt(at(2027, 3, 2));
    receiptAt(at(2027, 3, 3));
    receiptAt(at(2027, 3, 4));
    ASSERT_EQ(saveOnThe1st(2027, 3), BackupRestore::Outcome::Completed);
    // Numbered as an earlier version numbered them: from the working file's rows alone.
    forgetKeptNumbers();
    const qint64 april1 = receiptAt(at(2027, 4, 2));
    const qint64 april2 = receiptAt(at(2027, 4, 3));
    ASSERT_EQ(numberOf(april2), "2/2027");
    const QMap<qint64, QString> working = numbers(workingPath());
    const QMap<qint64, QString> backup = numbers(backupPath());
    const qint64 salesInBackup = oids(backupPath(), "Vendite").size();

    struct Case {
        const char* what;
        BackupRequest request;
        QString title;
    };
    const Case cases[] = {
        {"the save of April", month(2027, 4), "Salvataggio dei dati"},
        {"the restore of March", month(2027, 3, true), "Ripristino dei dati"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts->clearLog();
        clock->set(at(2027, 5, 1, 8));
        EXPECT_EQ(run(c.request), BackupRestore::Outcome::Refused);
        EXPECT_EQ(prompts->prompts(),
                  QStringList {c.title
                               + " non eseguito: nell'archivio di destinazione ci sono già altri documenti con le "
                                 "stesse chiavi, che verrebbero sostituiti:\r"
                                 "<Ricevute> Numero = 1, AnnoRiferimento = 2027\r"
                                 "<Ricevute> Numero = 2, AnnoRiferimento = 2027\r\r"
                                 "Nessun dato è stato modificato."});
        EXPECT_EQ(numbers(workingPath()), working);
        EXPECT_EQ(numbers(backupPath()), backup);
        EXPECT_EQ(oids(backupPath(), "Vendite").size(), salesInBackup) << "no sale moved either";
        EXPECT_FALSE(QFile::exists(BackupRestore::JournalPath(workingPath())));
        EXPECT_FALSE(QFile::exists(BackupRestore::JournalPath(backupPath())));
    }
    EXPECT_EQ(stored("LastSaved"), "2027-04-01") << "the refused save is no save";
    EXPECT_EQ(numbers(backupPath()).value(march1), "1/2027");
    EXPECT_EQ(numbers(workingPath()).value(april1), "1/2027");

    // The save looked at the backup file: from then on the numbers go on from both files'.
    EXPECT_EQ(numberOf(receiptAt(at(2027, 5, 2))), "4/2027");
}

}   // namespace

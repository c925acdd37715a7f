// A shop's year with the clock moved day by day: a sale or two a day, a receipt for every
// third, a supply on the 10th, the save with deletion of the month before on every 1st, a
// restore of June kept in both files and one of November taken back. Read over both files at
// the end: every receipt is there, each number of a year names one receipt, every document's
// total is its lines' and every article's stock is its start plus its loads less its sales.
#include "BackupShop.h"
#include <QMap>
#include <QSet>
#include <map>
#include <sqlite3.h>

namespace {

// Every row `sql` gives on the file, read beside the program's own connection.
QList<QVariantList> rowsOf(const QString& path, const QString& sql)
{
    QList<QVariantList> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql.toStdString();
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row << qint64(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT: row << sqlite3_column_double(st, i); break;
                case SQLITE_NULL: row << QVariant(); break;
                default: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                }
            }
            out << row;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

class ShopYear : public BackupShop {
protected:
    ShopYear()
    {
        for (int i = 0; i < kArticles; ++i) {
            codes << QString("A%1").arg(i, 2, 10, QChar('0'));
            addBoughtArticle(codes.last(), kStart);
        }
    }

    BackupRequest month(const QDate& first, bool restore, bool deleting)
    {
        BackupRequest r;
        r.restore = restore;
        r.from = first;
        r.to = first.addMonths(1).addDays(-1);
        r.deleteAtOrigin = deleting;
        r.copyRelated = true;
        r.automatic = true;
        return r;
    }

    // The rows of a table in both files, each once by its OID (a row in both is the same row).
    std::map<qint64, QVariantList> overBothFiles(const QString& sql)
    {
        std::map<qint64, QVariantList> rows;
        for (const QString& path : {workingPath(), backupPath()})
            for (const QVariantList& row : rowsOf(path, sql)) {
                const auto [it, added] = rows.emplace(row.value(0).toLongLong(), row);
                EXPECT_TRUE(added || it->second == row) << "row " << it->first << " differs between the files";
            }
        return rows;
    }

    // The documents of a file whose total is not the sum of their lines' amounts.
    QList<QVariantList> totalsNotTheirLines(const QString& path, const QString& document, const QString& total,
                                            const QString& lines, const QString& amount)
    {
        return rowsOf(path,
                      QString("SELECT d.OID, d.%2 FROM %1 d WHERE round(coalesce(d.%2, 0), 4) <> "
                              "(SELECT round(coalesce(sum(l.%4), 0), 4) FROM %3 l JOIN \"%1$Articoli\" k "
                              "ON k.MemberOID = l.OID WHERE k.OwnerOID = d.OID)")
                          .arg(document, total, lines, amount));
    }

    static constexpr int kArticles = 10;
    static constexpr double kStart = 2000;
    QStringList codes;
};

TEST_F(ShopYear, EveryReceiptKeptNumberedOnceAndEveryTotalAndStockTrueOverBothFiles)
{
    QList<qint64> receipts;
    int sales = 0;
    for (QDate day(2027, 3, 1); day <= QDate(2028, 3, 5); day = day.addDays(1)) {
        if (day.day() == 1 && day > QDate(2027, 3, 1)) {
            clock->set(QDateTime(day, QTime(8, 0)));
            ASSERT_EQ(run(month(day.addMonths(-1), false, true)), BackupRestore::Outcome::Completed)
                << "save of " << day.addMonths(-1).toString("MM/yyyy").toStdString();
        }
        if (day == QDate(2027, 9, 15)) {
            clock->set(QDateTime(day, QTime(8, 0)));
            ASSERT_EQ(run(month(QDate(2027, 6, 1), true, false)), BackupRestore::Outcome::Completed);
        }
        if (day == QDate(2028, 1, 20)) {
            clock->set(QDateTime(day, QTime(8, 0)));
            ASSERT_EQ(run(month(QDate(2027, 11, 1), true, true)), BackupRestore::Outcome::Completed);
        }
        if (day.day() == 10)
            for (int k = 0; k < 2; ++k)
                supply(QDateTime(day, QTime(9, k)), true, codes[(day.month() + k * 5) % kArticles], 30);
        const int today = day.dayOfWeek() == Qt::Saturday ? 2 : 1;
        for (int k = 0; k < today; ++k) {
            const bool lastOfTheYear = day == QDate(2027, 12, 31) && k == today - 1;
            const QDateTime when(day, lastOfTheYear ? QTime(23, 59, 59) : QTime(10 + 3 * k, sales % 60));
            const qint64 sold
                = sale(when, {{codes[(sales * 7) % kArticles], 1}, {codes[(sales * 3 + 1) % kArticles], 2}});
            if (lastOfTheYear) clock->set(QDateTime(day.addDays(1), QTime(0, 0, 30)));   // printed after midnight
            if (sales % 3 == 0 || lastOfTheYear) receipts << receipt(day, sold);
            ++sales;
        }
    }
    ASSERT_GT(sales, 400);

    // Every receipt is in one file at least, and each number of a year names one of them.
    const auto stored = overBothFiles("SELECT OID, Numero, AnnoRiferimento, OID_Vendita FROM Ricevute");
    for (qint64 r : receipts) EXPECT_TRUE(stored.count(r)) << "receipt " << r << " is in neither file";
    EXPECT_EQ(stored.size(), size_t(receipts.size()));
    std::map<qint64, QList<qint64>> byYear;
    QMap<QString, qint64> byNumber;
    for (const auto& [oid, row] : stored) {
        const QString key = row[1].toString() + "/" + row[2].toString();
        EXPECT_FALSE(byNumber.contains(key)) << "receipt " << key.toStdString() << " twice";
        byNumber[key] = oid;
        byYear[row[2].toLongLong()] << row[1].toLongLong();
    }
    // Numbers growing by one within a year, from 1.
    ASSERT_EQ(byYear.size(), size_t(2));
    for (auto& [year, numbers] : byYear) {
        std::sort(numbers.begin(), numbers.end());
        for (int i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1) << year;
    }

    // Every document's total is its lines', in each file.
    for (const QString& path : {workingPath(), backupPath()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(totalsNotTheirLines(path, "Vendite", "ImportoVendita", "ScaricoArticoli", "ImportoScarico"),
                  QList<QVariantList> {});
        EXPECT_EQ(totalsNotTheirLines(path, "Forniture", "ImportoAcquisto", "CaricoArticoli", "ImportoCarico"),
                  QList<QVariantList> {});
    }
    EXPECT_EQ(overBothFiles("SELECT OID FROM Vendite").size(), size_t(sales)) << "every sale kept";

    // Every article's stock: its start, plus its loads, less its sales, over both files.
    std::map<qint64, double> expected;
    for (const QVariantList& a : rowsOf(workingPath(), "SELECT OID FROM Articoli"))
        expected[a[0].toLongLong()] = kStart;
    for (const auto& [oid, load] : overBothFiles("SELECT OID, objParent, ValoreCarico FROM CaricoArticoli"))
        expected[load[1].toLongLong()] += load[2].toDouble();
    for (const auto& [oid, line] : overBothFiles("SELECT OID, objParent, ValoreScarico FROM ScaricoArticoli"))
        expected[line[1].toLongLong()] -= line[2].toDouble();
    std::map<qint64, double> actual;
    for (const QVariantList& a : rowsOf(workingPath(), "SELECT OID, ValoreScorta FROM Articoli"))
        actual[a[0].toLongLong()] = a[1].toDouble();
    EXPECT_EQ(actual, expected);
}

}   // namespace

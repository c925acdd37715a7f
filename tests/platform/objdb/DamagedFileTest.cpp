// A file damaged in a page: the opening does not read the whole file, but the damage, met at
// any moment, stops every later write into it; the repair's salvage copies what reads around
// the damage and names what it lost.
#include "Fixture.h"
#include "TestEnvironment.h"
#include "base/AppError.h"
#include "objdb/files/SalvageCopy.h"
#include "FileContents.h"
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>

using namespace fixture;

namespace {

qint64 rawScalar(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// A closed shop of 3000 customers, a name index over them: a root page over a hundred leaves.
QString shopWithCustomers(const QString& name)
{
    const QString path = newDatabasePath(name);
    {
        Shop s(path);
    }
    testenv::executeOnFile(
        path,
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000)"
                       " INSERT INTO Cliente(Nome, Punti) SELECT 'cliente ' || x || ' ' || hex(randomblob(50)),"
                       " x FROM c"));
    return path;
}

// The page under a table's root at `child` (0: the first), or the root itself (child -1).
int pageOf(const QString& path, const QString& table, int child)
{
    const qint64 root
        = rawScalar(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table));
    if (child < 0) return int(root);
    const qint64 pageSize = rawScalar(path, QStringLiteral("PRAGMA page_size"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = f.readAll();
    const auto byteAt = [&](qint64 at) { return quint32(quint8(bytes[qsizetype(at)])); };
    const qint64 start = (root - 1) * pageSize;
    if (byteAt(start) != 0x05) return 0;   // an interior page of a table
    const qint64 cell = start + (byteAt(start + 12 + 2 * child) << 8 | byteAt(start + 13 + 2 * child));
    return int(byteAt(cell) << 24 | byteAt(cell + 1) << 16 | byteAt(cell + 2) << 8 | byteAt(cell + 3));
}

void damagePage(const QString& path, int page)
{
    const qint64 pageSize = rawScalar(path, QStringLiteral("PRAGMA page_size"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize));
    f.write(QByteArray(int(pageSize), '\xA5'));
}

const QString kRepairAdvice = QStringLiteral("usare \"Recupera Database\" nelle opzioni");

}   // namespace

// The opening reads no whole file, so a damaged page is met only when a reading reaches it;
// from then on nothing more is written into the file, and every refusal says to repair it.
TEST(ObjDbDamagedFile, DamageMetAtAnyMomentStopsEveryFurtherWrite)
{
    const QString path = shopWithCustomers(QStringLiteral("damaged-met"));
    damagePage(path, pageOf(path, QStringLiteral("Cliente"), 3));
    Shop s(path);
    auto documents = s.select("Documento");
    documents->AddRow({"Note", QStringLiteral("prima del danno")});
    try {
        // The points are read from the table itself (the names alone are in an index).
        (void)s.scalar(QStringLiteral("SELECT Sum(Punti) FROM Cliente"));
        ADD_FAILURE() << "the damaged page read";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description.contains(kRepairAdvice)) << e.description.toStdString();
    }
    for (const char* note : {"dopo il danno", "ancora"}) {
        SCOPED_TRACE(note);
        try {
            documents->AddRow({"Note", QString::fromLatin1(note)});
            ADD_FAILURE() << "written into a file known damaged";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description.contains(kRepairAdvice)) << e.description.toStdString();
        }
    }
    s.engine->Close();
    EXPECT_EQ(rawScalar(path, QStringLiteral("SELECT count(*) FROM Documento")), 1);
}

// The salvage reads each table around its damaged pages: a leaf lost costs its rows, named by
// number through the table's index; a damaged root costs the table's rows, each named. The
// other tables come whole, and the copy is sound.
TEST(ObjDbDamagedFile, TheSalvageCopiesWhatReadsAndNamesWhatItLost)
{
    struct Case {
        const char* name;
        int page;   // under the root of Cliente; -1 the root itself
    };
    for (const Case c : {Case {"first leaf", 0}, Case {"a leaf in the middle", 40}, Case {"the root", -1}}) {
        SCOPED_TRACE(c.name);
        const QString path = shopWithCustomers(QStringLiteral("salvage"));
        const qint64 articles = rawScalar(path, QStringLiteral("SELECT count(*) FROM Articolo"));
        const int page = pageOf(path, QStringLiteral("Cliente"), c.page);
        ASSERT_GT(page, 1);
        // What the damaged page holds, known before the damage.
        damagePage(path, page);
        const QString copy = path + QStringLiteral(".copia");
        const objdb::SalvageResult r = objdb::SalvageCopy(path, copy);

        const auto table = std::find_if(r.tables.begin(), r.tables.end(),
                                        [](const objdb::SalvagedTable& t) { return t.name == u"Cliente"; });
        ASSERT_NE(table, r.tables.end());
        EXPECT_EQ(rawScalar(copy, QStringLiteral("SELECT count(*) FROM Cliente")), table->copied);
        // Every row is either copied or named.
        EXPECT_EQ(table->copied + table->lost.size(), 3000);
        EXPECT_GT(table->lost.size(), 0);
        if (c.page < 0) {
            EXPECT_EQ(table->copied, 0);
        }
        EXPECT_EQ(rawScalar(copy, QStringLiteral("SELECT count(*) FROM Articolo")), articles);
        for (const qint64 number : table->lost)
            EXPECT_EQ(rawScalar(copy, QStringLiteral("SELECT count(*) FROM Cliente WHERE OID = %1").arg(number)), 0);
        EXPECT_EQ(r.lossTexts().size(), 1);
        EXPECT_TRUE(r.lossTexts().first().startsWith(
            QStringLiteral("Tabella <Cliente>: %1 righe non leggibili").arg(table->lost.size())));
        EXPECT_TRUE(objdb::RowsMissing(copy, r).isEmpty());
        sqlite3* db = nullptr;
        sqlite3_open(copy.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        sqlite3_close(db);
        // The library takes the copy as its own.
        Shop again(copy);
        EXPECT_EQ(again.count("Cliente"), table->copied);
    }
}

// What the salvage copied and the copy lacks is what proves it is not the shop.
TEST(ObjDbDamagedFile, ACopyShortOfRowsIsNamed)
{
    const QString path = shopWithCustomers(QStringLiteral("proof"));
    const QString copy = path + QStringLiteral(".copia");
    const objdb::SalvageResult r = objdb::SalvageCopy(path, copy);
    EXPECT_FALSE(r.lostRows());
    EXPECT_TRUE(objdb::RowsMissing(copy, r).isEmpty());
    testenv::executeOnFile(copy, QStringLiteral("DELETE FROM Cliente WHERE OID <= 10"));
    EXPECT_EQ(objdb::RowsMissing(copy, r), QStringList {QStringLiteral("<Cliente>: 2990 righe invece di 3000")});
}

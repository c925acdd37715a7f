// The log beside a shop being opened: another counter's, held open while it works, or one a
// program that died left. Neither makes the opening read the whole file; a log that is not
// the file's own still never lands in it.
#include "Fixture.h"
#include "TestEnvironment.h"
#include "base/FileOps.h"
#include "objdb/files/DatabaseFileCopy.h"
#include "objdb/files/ForeignLog.h"
#include "objdb/SqlConnection.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixture;

namespace {

class Raw {
public:
    explicit Raw(const QString& path) { EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_db), SQLITE_OK); }
    ~Raw() { sqlite3_close(m_db); }
    void exec(const QString& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << " in " << sql.toStdString();
        sqlite3_free(error);
    }
    qint64 scalar(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3* m_db = nullptr;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What this process has read from files so far, through the system (a memory map not counted).
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A shop with `rows` customers and an index over their names: a few pages to a few thousand.
QString shopWithCustomers(const QString& name, int rows)
{
    const QString path = newDatabasePath(name);
    {
        Shop s(path);
    }
    Raw(path).exec(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1)"
                       " INSERT INTO Cliente(Nome, Punti) SELECT 'cliente ' || x || ' ' || hex(randomblob(60)),"
                       " x FROM c")
            .arg(rows));
    return path;
}

// The file and its log as they stand while `holder` has them open: what a program that died
// at this moment leaves.
QString leftByAProgramThatDied(const QString& path, const QString& name)
{
    const QString left = newDatabasePath(name);
    EXPECT_TRUE(QFile::copy(path, left));
    EXPECT_TRUE(QFile::copy(path + "-wal", left + "-wal"));
    return left;
}

}   // namespace

// The other counter's log is held open as long as its program has the shop open, whether that
// program is another process or this one; a log left by a program that died is held by none.
TEST(ObjDbLog, ALogIsHeldWhileAProgramHasTheShopOpen)
{
    const QString path = shopWithCustomers("held", 10);
    EXPECT_FALSE(objdb::LogHeldOpen(path));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t counter = fork();
    if (counter == 0) {
        // The other counter: a sale stored, the program still running.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO Cliente(Nome, Punti) VALUES('altra cassa', 1)",
                     nullptr, nullptr, nullptr);
        (void)!write(ready[1], "x", 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(objdb::LogHeldOpen(path));
    {
        // This counter opens the shop as the other works: the log is the other's, kept and read.
        Shop s(path);
        EXPECT_TRUE(s.engine->SetAsideLog().isEmpty());
        EXPECT_EQ(s.scalar("SELECT count(*) FROM Cliente WHERE Nome = 'altra cassa'").toLongLong(), 1);
        EXPECT_TRUE(objdb::LogHeldOpen(path));
    }
    kill(counter, SIGKILL);
    waitpid(counter, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_FALSE(objdb::LogHeldOpen(path)) << "no program has the shop open now";

    Raw holder(path);
    holder.exec("PRAGMA wal_autocheckpoint=0; INSERT INTO Cliente(Nome, Punti) VALUES('ultima', 1)");
    EXPECT_TRUE(objdb::LogHeldOpen(path));
    EXPECT_FALSE(objdb::LogHeldOpen(leftByAProgramThatDied(path, "held-left")));
}

// Opening a shop whose log another counter holds reads no more of the file than opening it
// closed; a log left by a program that died is looked at where its pages land, not over the
// whole file. Both stay and are read.
TEST(ObjDbLog, OpeningAShopInUseOrLeftByACrashReadsNoWholeFile)
{
    const QString path = shopWithCustomers("in-use", 40000);
    const qint64 fileSize = QFileInfo(path).size();
    ASSERT_GT(fileSize, 4 << 20);
    Raw holder(path);
    holder.exec("PRAGMA wal_autocheckpoint=0;"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200)"
                " INSERT INTO Cliente(Nome, Punti) SELECT 'nuovo ' || x, x FROM c;"
                "UPDATE Cliente SET Punti = Punti + 1 WHERE OID % 4999 = 0; DELETE FROM Cliente WHERE OID % 4001 = 0;");
    const qint64 expected = holder.scalar("SELECT count(*) FROM Cliente");
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    const QString left = leftByAProgramThatDied(path, "in-use-left");
    for (const QString& opened : {path, left}) {
        SCOPED_TRACE(opened.toStdString());
        const qint64 before = bytesRead();
        auto engine = std::make_shared<DBEngine>();
        engine->OpenDatabase(3, opened);
        const qint64 read = bytesRead() - before;
        EXPECT_LT(read, fileSize / 4);
        EXPECT_TRUE(engine->SetAsideLog().isEmpty());
        EXPECT_EQ(engine->sql().scalar("SELECT count(*) FROM Cliente").toLongLong(), expected);
        engine->Close();
    }
}

// Whatever a program writes before it dies, its log fits the file it was written for: new
// rows, changed rows, deleted rows, pages split and pages freed, over several checkpoints.
TEST(ObjDbLog, ALogLeftByAProgramThatDiedFitsItsFile)
{
    const QString path = shopWithCustomers("own-logs", 3000);
    QRandomGenerator random(20070301);
    Raw program(path);
    program.exec("PRAGMA wal_autocheckpoint=0");
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const int n = 1 + int(random.bounded(400));
        switch (random.bounded(4)) {
        case 0:
            program.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1)"
                                        " INSERT INTO Cliente(Nome, Punti) SELECT 'r%2 ' || x || hex(randomblob(40)),"
                                        " x FROM c")
                             .arg(n)
                             .arg(round));
            break;
        case 1:
            program.exec(QStringLiteral("UPDATE Cliente SET Nome = Nome || 'x', Punti = Punti + 1 WHERE OID % %1 = 0")
                             .arg(2 + n % 7));
            break;
        case 2: program.exec(QStringLiteral("DELETE FROM Cliente WHERE OID % %1 = 1").arg(3 + n % 11)); break;
        default: program.exec("PRAGMA wal_checkpoint(PASSIVE)"); break;
        }
        const QString left = leftByAProgramThatDied(path, QStringLiteral("own-logs-%1").arg(round));
        EXPECT_TRUE(objdb::LogPagesFitFile(left));
    }
}

// A log written for another file (an older state of this shop; another shop) does not fit,
// and so the whole file is checked: the log of the shop as it went on, beside an older copy
// of it brought back, is set aside and never replayed.
TEST(ObjDbLog, AnotherFilesLogDoesNotFit)
{
    const QString path = shopWithCustomers("older-copy", 2000);
    const QString older = newDatabasePath("older-copy-kept");
    ASSERT_TRUE(QFile::copy(path, older));
    {
        Raw program(path);
        program.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'dopo ' || x || hex(randomblob(40)), x FROM c;"
                     "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 800)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'ultimi ' || x || hex(randomblob(40)), x FROM c;");
        ASSERT_TRUE(QFile::copy(path + "-wal", older + "-wal"));
    }
    const QString other = shopWithCustomers("other-shop", 10);
    const QString another = shopWithCustomers("another-log", 2000);
    {
        Raw program(other);
        program.exec("PRAGMA wal_autocheckpoint=0;"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 900)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'altro ' || x || hex(randomblob(40)), x FROM c;");
        ASSERT_TRUE(QFile::copy(other + "-wal", another + "-wal"));
    }
    EXPECT_FALSE(objdb::LogPagesFitFile(older));
    EXPECT_FALSE(objdb::LogPagesFitFile(another));

    const QByteArray log = readAll(older + "-wal");
    Shop s(older);
    EXPECT_EQ(s.engine->SetAsideLog(), older + "-wal.estraneo");
    EXPECT_EQ(readAll(older + "-wal.estraneo"), log);
    EXPECT_EQ(s.engine->sql().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    EXPECT_EQ(s.count("Cliente"), 2000);
}

// Looking a left log over takes its time (the whole file read, at worst): a counter that opens
// the shop meanwhile writes that log from then on, and it is not moved from under it.
TEST(ObjDbLog, ALogACounterTookMeanwhileIsNotMoved)
{
    // An older copy of the shop with the log of the shop's later rows beside it.
    const QString later = shopWithCustomers("taken-later", 2000);
    const QString path = newDatabasePath("taken");
    ASSERT_TRUE(QFile::copy(later, path));
    {
        Raw program(later);
        program.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'dopo ' || x || hex(randomblob(40)), x FROM c;"
                     "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 800)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'ultimi ' || x || hex(randomblob(40)), x FROM c;");
        ASSERT_TRUE(QFile::copy(later + "-wal", path + "-wal"));
    }
    // The other counter opens the shop as the look ends, before anything is moved.
    class OpenedMeanwhile : public FileOps {
    public:
        explicit OpenedMeanwhile(const QString& path) : m_path(path) { }
        ~OpenedMeanwhile() override { sqlite3_close(m_db); }
        bool exists(const QString& p) const override
        {
            if (!m_db && p.startsWith(m_path + "-wal.")) {
                sqlite3_open(m_path.toUtf8().constData(), &m_db);
                sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                sqlite3_exec(m_db, "SELECT count(*) FROM Cliente", nullptr, nullptr, nullptr);
            }
            return FileOps::exists(p);
        }

    private:
        QString m_path;
        mutable sqlite3* m_db = nullptr;
    };
    const QByteArray log = readAll(path + "-wal");
    auto ops = std::make_shared<OpenedMeanwhile>(path);
    setFileOps(ops);
    struct Restore {
        ~Restore() { setFileOps(nullptr); }
    } restore;
    EXPECT_TRUE(objdb::SetAsideForeignLog(path).setAside.isEmpty());
    EXPECT_TRUE(objdb::LogHeldOpen(path));
    EXPECT_EQ(readAll(path + "-wal"), log);
    EXPECT_FALSE(QFile::exists(path + "-wal.estraneo"));
}

// The logs beside a shop being opened: another counter's, held while it works; one a program
// that died left, which keeps the dead program's committed work; and logs that are not the
// file's own (another shop's, the shop's own beside an older copy put back by hand, another
// program's, a rollback journal of another copy), which are set aside, named, and never
// played. None makes the opening read the whole file.
#include "Fixture.h"
#include "base/AppError.h"
#include "base/Currency.h"
#include "TestEnvironment.h"
#include "base/FileOps.h"
#include "objdb/files/FileLook.h"
#include "objdb/files/LogContents.h"
#include "objdb/SqlConnection.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <functional>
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

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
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

// A shop of `articles` articles priced 2.00, written through the library as the program writes.
QString shopWithArticles(const QString& name, int articles, int access = DBEngine::kAccessSingle)
{
    const QString path = newDatabasePath(name);
    Shop s(path, nullptr, access);
    auto a = s.select("Articolo");
    for (int i = 1; i <= articles; ++i)
        a->AddRow({"Codice", QStringLiteral("A%1").arg(i), "Descrizione", QStringLiteral("Articolo %1").arg(i),
                   "Prezzo", QVariant::fromValue(Currency::fromInt(2))});
    return path;
}

// What a program that died leaves beside the shop: a process opens it as the program does,
// works, and is killed before it closes anything.
void dieAfter(const QString& path, int access, const std::function<void(Shop&)>& work)
{
    const pid_t program = fork();
    if (program == 0) {
        Shop s(path, nullptr, access);
        work(s);
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// New articles stored one by one, the log kept beside the file until the program dies.
void addArticles(Shop& s, const QString& prefix, int n)
{
    s.engine->sql().execScript("PRAGMA wal_autocheckpoint=0");
    auto a = s.select("Articolo");
    for (int i = 1; i <= n; ++i)
        a->AddRow({"Codice", QStringLiteral("%1%2").arg(prefix).arg(i), "Descrizione", prefix});
}

// Every price set to 99.00 in one transaction that writes its pages to the file before it
// ends: the rollback journal beside the file holds the pages as they were.
void reprice(Shop& s)
{
    SqlConnection& c = s.engine->sql();
    c.execScript("PRAGMA cache_size=2");
    (void)c.openSavepoint(true);
    c.execScript("UPDATE Articolo SET Prezzo = 99");
}

// The file read as it stands, without playing the logs beside it.
qint64 asStored(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const QByteArray uri = "file:" + QFile::encodeName(path) + "?immutable=1";
    sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

}   // namespace

// The log of a program that died keeps its committed work, whatever the program wrote;
// every other log is set aside and named: another shop's of the same shape, the shop's own
// beside an older copy of it, another program's. A copy standing where the log began takes
// it, as the shop it was written for.
TEST(ObjDbLog, OnlyTheFilesOwnLogIsPlayed)
{
    const QString shop = shopWithArticles("shop", 50);
    const QString other = shopWithArticles("other", 50);
    const QString older = newDatabasePath("older");
    copyFile(shop, older);   // the shop as it was, put aside by hand
    const QString atStart = newDatabasePath("at-start");
    dieAfter(shop, DBEngine::kAccessSingle, [&](Shop& s) {
        addArticles(s, "P", 20);
        // The log starts again after a full checkpoint: the older copy is behind it.
        s.engine->sql().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
        QFile::copy(s.engine->Path(), atStart);
        addArticles(s, "Q", 30);
    });
    dieAfter(other, DBEngine::kAccessSingle, [](Shop& s) { addArticles(s, "ALTRO", 40); });
    const QString unrelated = newDatabasePath("unrelated");
    {
        Raw program(unrelated);
        program.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE Fatture(Numero, Testo);"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300)"
                     " INSERT INTO Fatture SELECT x, hex(randomblob(80)) FROM c");
        copyFile(unrelated + "-wal", unrelated + "-wal.kept");
    }
    const QString shopLog = shop + "-wal";
    ASSERT_GT(QFileInfo(shopLog).size(), 0);

    struct Case {
        const char* name;
        QString log;   // put beside a fresh copy of `file`
        QString file;
        bool played;
        qint64 articles;   // what the file then holds, the row every shop makes for itself included
    };
    const Case cases[] = {
        {"the shop's own log", shopLog, shop, true, 101},
        {"another shop's log", other + "-wal", shop, false, 71},
        {"the shop's log beside an older copy", shopLog, older, false, 51},
        {"the shop's log beside a copy where it began", shopLog, atStart, true, 101},
        {"another program's log", unrelated + "-wal.kept", shop, false, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = newDatabasePath("case");
        copyFile(c.file, path);
        copyFile(c.log, path + "-wal");
        const QByteArray log = readAll(path + "-wal");
        Shop s(path);
        if (c.played) {
            EXPECT_TRUE(s.engine->SetAsideLog().isEmpty());
            EXPECT_TRUE(s.engine->LogTakenIn());
        } else {
            EXPECT_EQ(s.engine->SetAsideLog(), path + "-wal.estraneo");
            EXPECT_EQ(readAll(path + "-wal.estraneo"), log);
            EXPECT_FALSE(s.engine->SetAsideWork().isEmpty());
        }
        EXPECT_EQ(s.count("Articolo"), c.articles);
        EXPECT_EQ(s.engine->sql().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }
}

// A rollback journal nobody's transaction holds is played back by SQLite at the next read
// unless it is another file's: the journal of another copy of the shop, beside the shop that
// went on since the copy, would write that copy's pages (its prices) into the shop.
TEST(ObjDbLog, OnlyTheFilesOwnRollbackJournalIsPlayedBack)
{
    const QString shop = shopWithArticles("journal-shop", 150, DBEngine::kAccessMultiUser);
    const QString copy = newDatabasePath("journal-copy");
    copyFile(shop, copy);
    {
        // The shop goes on: a price changed.
        Shop s(shop, nullptr, DBEngine::kAccessMultiUser);
        s.engine->sql().execute("UPDATE Articolo SET Prezzo = 3 WHERE Codice = 'A1'");
    }
    dieAfter(copy, DBEngine::kAccessMultiUser, reprice);
    ASSERT_TRUE(QFileInfo(copy + "-journal").size() > 0);
    ASSERT_GT(asStored(copy, "SELECT count(*) FROM Articolo WHERE Prezzo = 99"), 0)
        << "the copy's file holds pages of the interrupted change";
    const QByteArray journal = readAll(copy + "-journal");

    copyFile(copy + "-journal", shop + "-journal");
    {
        Shop s(shop, nullptr, DBEngine::kAccessMultiUser);
        EXPECT_EQ(s.engine->SetAsideLog(), shop + "-journal.estraneo");
        EXPECT_EQ(readAll(shop + "-journal.estraneo"), journal);
        EXPECT_EQ(s.scalar("SELECT count(*) FROM Articolo WHERE Prezzo = 99").toLongLong(), 0);
        EXPECT_EQ(s.scalar("SELECT Prezzo FROM Articolo WHERE Codice = 'A1'").toDouble(), 3.0);
        EXPECT_EQ(s.engine->sql().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }
    {
        // The copy's own journal takes its interrupted change back.
        Shop s(copy, nullptr, DBEngine::kAccessMultiUser);
        EXPECT_TRUE(s.engine->SetAsideLog().isEmpty());
        EXPECT_TRUE(s.engine->LogTakenIn());
        EXPECT_EQ(s.scalar("SELECT count(*) FROM Articolo WHERE Prezzo = 99").toLongLong(), 0);
        EXPECT_EQ(s.scalar("SELECT count(*) FROM Articolo WHERE Prezzo = 2").toLongLong(), 150);
        EXPECT_EQ(s.engine->sql().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }
}

// SQLite drops a log beside a file with no database in it; the opening sets it aside first,
// whatever emptied the file.
TEST(ObjDbLog, ALogBesideAFileWithNoDatabaseIsSetAsideNeverDeleted)
{
    for (const qint64 size : {qint64(0), qint64(60)}) {
        SCOPED_TRACE(size);
        const QString shop = shopWithArticles("emptied", 5);
        dieAfter(shop, DBEngine::kAccessSingle, [](Shop& s) { addArticles(s, "N", 10); });
        const QByteArray log = readAll(shop + "-wal");
        ASSERT_FALSE(log.isEmpty());
        QFile f(shop);
        ASSERT_TRUE(f.resize(size));
        try {
            Shop s(shop);
        } catch (const AppError&) {
            // A cut header is no database: refused, as long as its log is kept.
        }
        EXPECT_EQ(readAll(shop + "-wal.estraneo"), log);
    }
}

// Another counter's log is left alone while that program has the shop open: opening the shop
// then reads it as that program wrote it.
TEST(ObjDbLog, ALogIsLeftToTheProgramThatHoldsTheShop)
{
    const QString path = shopWithCustomers("held", 10);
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
    const QByteArray log = readAll(path + "-wal");
    {
        Shop s(path);
        EXPECT_TRUE(s.engine->SetAsideLog().isEmpty());
        EXPECT_FALSE(s.engine->LogTakenIn());
        EXPECT_EQ(s.scalar("SELECT count(*) FROM Cliente WHERE Nome = 'altra cassa'").toLongLong(), 1);
    }
    kill(counter, SIGKILL);
    waitpid(counter, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

// Opening a shop whose log another counter holds reads no more of the file than opening it
// closed; a log left by a program that died is looked at where its pages land, not over the
// whole file. Both stay and are read.
TEST(ObjDbLog, OpeningAShopInUseOrLeftByACrashReadsNoWholeFile)
{
    const QString path = shopWithCustomers("in-use", 40000);
    const qint64 fileSize = QFileInfo(path).size();
    ASSERT_GT(fileSize, 4 << 20);
    const QString left = newDatabasePath("in-use-left");
    copyFile(path, left);
    dieAfter(left, DBEngine::kAccessSingle, [](Shop& s) { addArticles(s, "C", 20); });
    Raw holder(path);
    holder.exec("PRAGMA wal_autocheckpoint=0;"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200)"
                " INSERT INTO Cliente(Nome, Punti) SELECT 'nuovo ' || x, x FROM c;"
                "UPDATE Cliente SET Punti = Punti + 1 WHERE OID % 4999 = 0; DELETE FROM Cliente WHERE OID % 4001 = 0;");
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    ASSERT_GT(QFileInfo(left + "-wal").size(), 0);
    for (const QString& opened : {path, left}) {
        SCOPED_TRACE(opened.toStdString());
        // The log itself is read twice: looked at, then taken in by SQLite.
        const qint64 logSize = QFileInfo(opened + "-wal").size();
        const qint64 before = bytesRead();
        auto engine = std::make_shared<DBEngine>();
        engine->OpenDatabase(3, opened);
        const qint64 read = bytesRead() - before;
        EXPECT_LT(read, fileSize / 4 + 2 * logSize);
        EXPECT_TRUE(engine->SetAsideLog().isEmpty());
        EXPECT_EQ(engine->LogTakenIn(), opened == left);
        engine->Close();
    }
}

// A log no stamp ties to a file (of an earlier version, or of another tool) is judged by its
// pages: whatever a program writes before it dies, its log fits the file it was written for,
// over new, changed and deleted rows, pages split and freed, and several checkpoints.
TEST(ObjDbLog, AnUnstampedLogLeftByAProgramThatDiedFitsItsFile)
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
        const QString left = newDatabasePath(QStringLiteral("own-logs-%1").arg(round));
        copyFile(path, left);
        copyFile(path + "-wal", left + "-wal");
        EXPECT_TRUE(objdb::LogPagesFitFile(left));
    }
}

// An unstamped log written for another file (an older state of this shop; another shop) does
// not fit, and is set aside without the shop being blamed.
TEST(ObjDbLog, AnUnstampedLogOfAnotherFileDoesNotFit)
{
    const QString path = shopWithCustomers("older-copy", 2000);
    const QString older = newDatabasePath("older-copy-kept");
    copyFile(path, older);
    {
        Raw program(path);
        program.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'dopo ' || x || hex(randomblob(40)), x FROM c;"
                     "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 800)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'ultimi ' || x || hex(randomblob(40)), x FROM c;");
        copyFile(path + "-wal", older + "-wal");
    }
    const QString other = shopWithCustomers("other-shop", 10);
    const QString another = shopWithCustomers("another-log", 2000);
    {
        Raw program(other);
        program.exec("PRAGMA wal_autocheckpoint=0;"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 900)"
                     " INSERT INTO Cliente(Nome, Punti) SELECT 'altro ' || x || hex(randomblob(40)), x FROM c;");
        copyFile(other + "-wal", another + "-wal");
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

// While the logs are looked at the file is held as SQLite's writer holds it: a counter that
// opens the shop meanwhile (another process) waits, then reads the file as the look left it,
// without the log that was set aside.
TEST(ObjDbLog, ACounterOpeningDuringTheLookWaitsAndReadsWithoutTheForeignLog)
{
    const QString path = shopWithArticles("look-held", 30);
    const QString other = shopWithArticles("look-other", 30);
    dieAfter(other, DBEngine::kAccessSingle, [](Shop& s) { addArticles(s, "X", 25); });
    copyFile(other + "-wal", path + "-wal");

    int go[2], answer[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answer), 0);
    const pid_t counter = fork();
    if (counter == 0) {
        char c = 0;
        (void)!read(go[0], &c, 1);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 20000);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Articolo", -1, &st, nullptr);
        const int rc = sqlite3_step(st);
        const qint64 n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -rc;
        (void)!write(answer[1], &n, sizeof n);
        _exit(0);
    }
    // The other counter is told to open the shop in the middle of the look, as it sets the
    // foreign log aside.
    class OpenedMeanwhile : public FileOps {
    public:
        explicit OpenedMeanwhile(int fd) : m_fd(fd) { }
        bool rename(const QString& from, const QString& to) override
        {
            if (m_fd >= 0) {
                (void)!write(m_fd, "x", 1);
                m_fd = -1;
                usleep(300000);   // the counter's read now waits for the look
            }
            return FileOps::rename(from, to);
        }

    private:
        int m_fd;
    };
    setFileOps(std::make_shared<OpenedMeanwhile>(go[1]));
    struct Restore {
        ~Restore() { setFileOps(nullptr); }
    } restore;
    const objdb::LogCheck look = objdb::SetAsideForeignLog(path);
    EXPECT_EQ(look.setAside, path + "-wal.estraneo");
    qint64 seen = 0;
    ASSERT_EQ(read(answer[0], &seen, sizeof seen), ssize_t(sizeof seen));
    waitpid(counter, nullptr, 0);
    EXPECT_EQ(seen, 31) << "the counter read the shop without the other shop's articles";
    for (int fd : {go[0], go[1], answer[0], answer[1]}) close(fd);
}

// A log whose frames claim a file of two billion pages, and whose list of free pages comes
// back on itself, is looked at in what reading the file and the log takes.
TEST(ObjDbLog, ACraftedLogIsLookedAtInTheTimeAReadTakes)
{
    const QString path = shopWithCustomers("crafted", 200);
    {
        Raw program(path);
        program.exec("PRAGMA wal_autocheckpoint=0; DELETE FROM Cliente WHERE OID % 2 = 0;");
        copyFile(path + "-wal", path + "-wal.kept");
    }
    QByteArray log = readAll(path + "-wal.kept");
    const auto get = [&](qint64 at) {
        return quint32(quint8(log[at])) << 24 | quint32(quint8(log[at + 1])) << 16 | quint32(quint8(log[at + 2])) << 8
            | quint8(log[at + 3]);
    };
    const auto put = [&](qint64 at, quint32 v) {
        for (int i = 0; i < 4; ++i) log[at + i] = char(v >> (24 - 8 * i));
    };
    const quint32 pageSize = get(8);
    const qint64 frame = 24 + pageSize;
    qint64 page1 = -1, other = -1;
    quint32 otherPage = 0;
    for (qint64 at = 32; at + frame <= log.size(); at += frame) {
        if (get(at) == 1)
            page1 = at;
        else {
            other = at;
            otherPage = get(at);
        }
    }
    ASSERT_GE(page1, 0);
    ASSERT_GE(other, 0);
    // The file's list of free pages starts at a page of the log whose next page is itself,
    // and every commit claims 2^31 pages.
    put(page1 + 24 + 32, otherPage);
    put(other + 24, otherPage);
    put(other + 24 + 4, 0);
    const bool bigEndianSums = (quint8(log[3]) & 1) != 0;
    const auto word = [&](qint64 at) {
        const quint32 v = get(at);
        return bigEndianSums ? v : (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
    };
    quint32 s0 = 0, s1 = 0;
    const auto sum = [&](qint64 at, qint64 size) {
        for (qint64 i = 0; i + 8 <= size; i += 8) {
            s0 += word(at + i) + s1;
            s1 += word(at + i + 4) + s0;
        }
    };
    sum(0, 24);
    for (qint64 at = 32; at + frame <= log.size(); at += frame) {
        if (get(at + 4) != 0) put(at + 4, 0x80000000u);
        sum(at, 8);
        sum(at + 24, pageSize);
        put(at + 16, s0);
        put(at + 20, s1);
    }
    const QString crafted = newDatabasePath("crafted-copy");
    copyFile(path, crafted);
    testenv::writeFile(crafted + "-wal", log);
    const qint64 before = bytesRead();
    EXPECT_FALSE(objdb::LogPagesFitFile(crafted));
    EXPECT_LT(bytesRead() - before, 4 * (QFileInfo(crafted).size() + log.size()));
}

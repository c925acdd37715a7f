// A database file and the logs beside it, of any bytes: the look at the logs (SetAsideForeignLog),
// the page-by-page fit of a log no stamp ties to a file, and the opening that follows, with its
// check of the objects the library did not make. The input:
//   byte 0      bits 0-1: how the file is opened ("Normale", "Multiutente", "Sola lettura", a
//               reader); bit 2: the write-ahead log's checksums made right for its bytes, bit 3:
//               the rollback journal's, so that a changed page still reads as one SQLite plays
//   bytes 1-3   the file's size, big-endian (at most what the input holds)
//   bytes 4-6   the write-ahead log's size
//   then the file, the write-ahead log, and the rest: the rollback journal.
// Promises: nothing crashes or hangs; the look reads about what the file and its logs hold,
// whatever their frames claim; the look writes nothing into the file, and every log it does not
// leave in place is set aside byte for byte; a log beside a file with no database in it is set
// aside; a log set aside never reaches the file through the opening; the opening opens the file
// or refuses it with the library's error.
//
// With MV_FUZZ_SEEDS=FOLDER the target writes its seeds there and ends: files and logs the
// library itself writes (a file with its own crash log, another file's log, the file's log beside
// an older copy, an emptied file, a log of another tool, a rollback journal of its own and of
// another copy, a file holding a trigger), so that the seeds follow the library's format.
#include "FuzzSupport.h"

#include "base/AppError.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "objdb/Definitions.h"
#include "objdb/SqlConnection.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include "objdb/files/FileLook.h"
#include "objdb/files/FileOpening.h"
#include "objdb/files/LogContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

// What the look may read for each byte the file and its logs hold: each is read a few times
// (the log once for its stamps, once for its pages and once for what it held; the file's
// interior pages while placing its trees), never once for every frame or every page claimed.
constexpr qint64 kReadsPerByte = 12;
constexpr qint64 kReadsBeside = 1 << 20;

quint32 get32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint8(b[at + 3]);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

bool pageSizeOk(quint32 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The write-ahead log's header and frames summed again, every frame given the header's salts:
// SQLite then plays every committed frame, whatever its page holds.
void resumLog(QByteArray& log)
{
    if (log.size() < 32) return;
    const quint32 pageSize = get32(log, 8);
    if (!pageSizeOk(pageSize)) return;
    const bool bigEndianSums = (quint8(log[3]) & 1) != 0;
    const auto word = [&](qsizetype at) {
        const quint32 v = get32(log, at);
        return bigEndianSums ? v : (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
    };
    quint32 s0 = 0, s1 = 0;
    const auto sum = [&](qsizetype at, qsizetype size) {
        for (qsizetype i = 0; i + 8 <= size; i += 8) {
            s0 += word(at + i) + s1;
            s1 += word(at + i + 4) + s0;
        }
    };
    sum(0, 24);
    put32(log, 24, s0);
    put32(log, 28, s1);
    const qsizetype frame = 24 + qsizetype(pageSize);
    for (qsizetype at = 32; at + frame <= log.size(); at += frame) {
        log.replace(at + 8, 8, log.mid(16, 8));
        sum(at, 8);
        sum(at + 24, pageSize);
        put32(log, at + 16, s0);
        put32(log, at + 20, s1);
    }
}

// The rollback journal's records of its first segment summed again with its nonce.
void resumJournal(QByteArray& journal)
{
    if (journal.size() < 28) return;
    const quint32 nonce = get32(journal, 12);
    const quint32 sector = get32(journal, 20);
    const quint32 pageSize = get32(journal, 24);
    if (!pageSizeOk(pageSize) || sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0) return;
    const qsizetype record = 8 + qsizetype(pageSize);
    for (qsizetype at = sector; at + record <= journal.size(); at += record) {
        quint32 sum = nonce;
        for (qsizetype i = qsizetype(pageSize) - 200; i > 0; i -= 200) sum += quint8(journal[at + 4 + i]);
        put32(journal, at + 4 + pageSize, sum);
    }
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzzsupport::broken(QStringLiteral("cannot write %1").arg(path));
}

// What this process has read through the system so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

struct Case {
    QString folder;
    QString file;
    QString wal;
    QString journal;
};

// A folder emptied for each input.
Case& freshCase()
{
    static Case c = [] {
        Case made;
        made.folder = fuzzsupport::scratchRoot() + QStringLiteral("/case");
        made.file = made.folder + QStringLiteral("/Mirtavolia.mdb");
        made.wal = made.file + QStringLiteral("-wal");
        made.journal = made.file + QStringLiteral("-journal");
        return made;
    }();
    QDir(c.folder).removeRecursively();
    QDir().mkpath(c.folder);
    return c;
}

// The reads of `work`, against what the file and its logs hold.
template <typename Work> void boundedReads(const char* what, qint64 held, Work work)
{
    const qint64 before = bytesRead();
    work();
    const qint64 read = bytesRead() - before;
    if (before >= 0 && read > kReadsPerByte * held + kReadsBeside)
        fuzzsupport::broken(
            QStringLiteral("%1 read %2 bytes of files holding %3").arg(QLatin1String(what)).arg(read).arg(held));
}

// Whether the file holds a database SQLite would keep its logs for.
bool holdsDatabase(const QByteArray& file)
{
    const quint32 pageSize = objdb::PageSizeOfHeader(file.left(objdb::kFileHeaderSize));
    return pageSize != 0 && file.size() >= qsizetype(pageSize);
}

// The file's bytes after the opening against those it had, but for what an opening may write
// into the header itself: the journal's format, the change counter, the size and the version
// that wrote it.
bool onlyHeaderChanged(const QByteArray& before, const QByteArray& after)
{
    if (before.size() != after.size()) return false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        const bool header = i == 18 || i == 19 || (i >= 24 && i < 32) || (i >= 92 && i < 100);
        if (!header) return false;
    }
    return true;
}

// A log the look has not left in place stands aside with its bytes.
void keptOrSetAside(const QString& log, const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    if (QFileInfo::exists(log)) {
        if (readAll(log) != bytes) fuzzsupport::broken(QStringLiteral("the look changed %1").arg(log));
        return;
    }
    const QString aside = log + QStringLiteral(".estraneo");
    if (!QFileInfo::exists(aside)) fuzzsupport::broken(QStringLiteral("the look lost %1").arg(log));
    if (readAll(aside) != bytes) fuzzsupport::broken(QStringLiteral("%1 was set aside changed").arg(log));
}

// ---- The seeds ----------------------------------------------------------------------------------

class Articolo : public itfDefTable, public itfSetData {
public:
    void DefineIdentity(TableIdentity&) override { }
    void DefineStructure(FieldDefinitions& f, IndexDefinitions& ix, ReferenceDefinitions&) override
    {
        f.AddField("Codice", FieldType::Text, 32, 0, 0, -100, -100, -100, -1);
        f.AddField("Descrizione", FieldType::Text, 64, 0, 0, -100, -100, -100, -1);
        f.AddField("Prezzo", FieldType::Currency, 0, 0, 0, -100, -100, -100, -1);
        ix.AddIndex("Codice", true);
        ix.AddIndex("Descrizione", false);
    }
    itfSetData* DefineDefaultData() override { return this; }
};

class Riga : public itfDefTable, public itfSetData {
public:
    void DefineIdentity(TableIdentity& id) override { id.ParentTable = "Articolo"; }
    void DefineStructure(FieldDefinitions& f, IndexDefinitions& ix, ReferenceDefinitions&) override
    {
        f.AddField("Quantita", FieldType::Number, 0, 0, 0, -100, -100, -100, -1);
        f.AddField("Data", FieldType::DateTime, 0, 0, 0, -100, -100, -100, -1);
        ix.AddIndex("Data", false);
    }
    itfSetData* DefineDefaultData() override { return this; }
};

class SeedShop : public itfDefDatabase {
public:
    void Define(DatabaseDefinition& d) override
    {
        d.AddTable(std::make_shared<Articolo>());
        d.AddTable(std::make_shared<Riga>());
    }
};

struct Opened {
    std::shared_ptr<DBEngine> engine;
    std::shared_ptr<Database> db;
    Opened(const QString& path, int access, bool create)
    {
        engine = std::make_shared<DBEngine>();
        engine->SetAccessMode(access);
        engine->SetUseTransaction(true);
        if (create) engine->CreateDatabase(3, path);
        engine->OpenDatabase(3, path);
        db = LibraryGlobal::NewDatabase(std::make_shared<SeedShop>(), QStringLiteral("seed"), nullptr);
        db->AttachEngine(engine);
        // The log keeps every transaction until the program dies.
        engine->sql().execScript(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    }
    ~Opened()
    {
        db->Close();
        engine->Close();
    }
    // `n` articles in one transaction, and a line of each of the first few.
    void addArticles(const QString& prefix, int n)
    {
        auto a = db->Tables().Item(QStringLiteral("Articolo"))->Select();
        engine->BeginTransaction();
        for (int i = 1; i <= n; ++i)
            a->AddRow({"Codice", QStringLiteral("%1%2").arg(prefix).arg(i), "Descrizione",
                       QStringLiteral("Articolo %1 %2 della prima scelta").arg(prefix).arg(i), "Prezzo", 2.0});
        engine->CommitTransaction();
    }
};

void copyOver(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) fuzzsupport::broken(QStringLiteral("cannot copy %1").arg(from));
}

void writeSeed(const QString& folder, const char* name, quint8 how, const QByteArray& file, const QByteArray& wal,
               const QByteArray& journal)
{
    QByteArray seed(7, '\0');
    seed[0] = char(how);
    for (int i = 0; i < 3; ++i) {
        seed[1 + i] = char(file.size() >> (16 - 8 * i));
        seed[4 + i] = char(wal.size() >> (16 - 8 * i));
    }
    writeAll(folder + u'/' + QLatin1String(name), seed + file + wal + journal);
}

void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const QString work = fuzzsupport::scratchRoot() + QStringLiteral("/seeds");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString shop = work + QStringLiteral("/shop.mdb"), other = work + QStringLiteral("/other.mdb");
    const QString crash = work + QStringLiteral("/crash.mdb"), copy = work + QStringLiteral("/copy.mdb");
    {
        Opened s(shop, DBEngine::kAccessSingle, true);
        s.addArticles(QStringLiteral("A"), 150);
    }
    // A copy put aside by hand, a session before the one the crash log starts from.
    const QByteArray older = readAll(shop);
    {
        Opened s(shop, DBEngine::kAccessSingle, false);
        s.addArticles(QStringLiteral("B"), 6);
    }
    QByteArray crashFile, crashLog;
    {
        // The shop as a program that died leaves it: its file and its log of two transactions.
        Opened s(shop, DBEngine::kAccessSingle, false);
        s.addArticles(QStringLiteral("C"), 6);
        s.addArticles(QStringLiteral("D"), 6);
        crashFile = readAll(shop);
        crashLog = readAll(shop + QStringLiteral("-wal"));
    }
    const QByteArray shopNow = readAll(shop);
    QByteArray otherLog;
    {
        Opened s(other, DBEngine::kAccessSingle, true);
        s.addArticles(QStringLiteral("X"), 150);
    }
    {
        Opened s(other, DBEngine::kAccessSingle, false);
        s.addArticles(QStringLiteral("Y"), 8);
        otherLog = readAll(other + QStringLiteral("-wal"));
    }
    // Another tool's log: no stamp, judged by where its pages land.
    QByteArray toolFile, toolLog;
    {
        copyOver(shop, crash);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(crash).constData(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                     "UPDATE Articolo SET Descrizione = Descrizione || ' nuovo' WHERE Codice LIKE 'A%';"
                     "DELETE FROM Articolo WHERE Codice LIKE 'C%';",
                     nullptr, nullptr, nullptr);
        toolFile = readAll(crash);
        toolLog = readAll(crash + QStringLiteral("-wal"));
        sqlite3_close(db);
    }
    // A rollback journal left by a change that wrote its pages before it ended.
    QByteArray journalFile, journal;
    {
        copyOver(shop, copy);
        Opened s(copy, DBEngine::kAccessMultiUser, false);
        s.addArticles(QStringLiteral("M"), 4);
        SqlConnection& c = s.engine->sql();
        c.execScript(QStringLiteral("PRAGMA cache_size=2"));
        const QString change = c.openSavepoint(true);
        // More pages changed than the cache holds: the change writes them into the file before
        // it ends, the journal synced first.
        c.execScript(QStringLiteral("UPDATE Articolo SET Prezzo = 99, Descrizione = 'Rincarato ' || Codice"));
        journalFile = readAll(copy);
        journal = readAll(copy + QStringLiteral("-journal"));
        c.rollbackSavepoint(change);
        // The file goes on after the change that wrote the journal.
        s.addArticles(QStringLiteral("N"), 2);
    }
    const QByteArray sharedNow = readAll(copy);
    // A file holding a trigger someone else put there.
    QByteArray trapped;
    {
        copyOver(shop, crash);
        QFile::remove(crash + QStringLiteral("-wal"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(crash).constData(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=DELETE; CREATE TRIGGER Azzera AFTER INSERT ON Articolo BEGIN "
                     "UPDATE Articolo SET Prezzo = 0; END; CREATE INDEX \"Articolo$zz\" ON Articolo(Codice || 'x');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        trapped = readAll(crash);
    }
    if (crashLog.isEmpty() || otherLog.isEmpty() || toolLog.isEmpty() || journal.isEmpty() || journal[0] == '\0'
        || trapped.isEmpty())
        fuzzsupport::broken(QStringLiteral("a seed's log was not written"));
    // The tool's log made to lie: the file's list of free pages starts at a page of the log that
    // names itself as the next, and every commit claims two billion pages (summed again by the
    // target, as bit 2 asks).
    QByteArray crafted = toolLog;
    {
        const quint32 pageSize = get32(crafted, 8);
        const qsizetype frame = 24 + qsizetype(pageSize);
        qsizetype page1 = -1, other = -1;
        for (qsizetype at = 32; at + frame <= crafted.size(); at += frame) {
            if (get32(crafted, at) == 1)
                page1 = at;
            else
                other = at;
        }
        if (page1 >= 0 && other >= 0) {
            put32(crafted, page1 + 24 + 32, get32(crafted, other));
            put32(crafted, other + 24, get32(crafted, other));
            put32(crafted, other + 24 + 4, 0);
        }
        for (qsizetype at = 32; at + frame <= crafted.size(); at += frame)
            if (get32(crafted, at + 4) != 0) put32(crafted, at + 4, 0x80000000u);
    }
    constexpr quint8 kNormal = 0, kShared = 1, kReadOnly = 2, kReader = 3, kLogSums = 4, kJournalSums = 8;
    writeSeed(folder, "own-crash-log", kNormal | kLogSums, crashFile, crashLog, {});
    writeSeed(folder, "own-crash-log-shared", kShared, crashFile, crashLog, {});
    writeSeed(folder, "another-files-log", kNormal | kLogSums, shopNow, otherLog, {});
    writeSeed(folder, "log-beside-older-copy", kNormal, older, crashLog, {});
    writeSeed(folder, "emptied-file", kNormal, {}, crashLog, {});
    writeSeed(folder, "cut-header", kShared, crashFile.left(60), crashLog, journal);
    writeSeed(folder, "another-tools-log", kNormal | kLogSums, toolFile, toolLog, {});
    writeSeed(folder, "another-tools-log-older", kReader | kLogSums, older, toolLog, {});
    writeSeed(folder, "crafted-log", kNormal | kLogSums, toolFile, crafted, {});
    writeSeed(folder, "own-journal", kShared | kJournalSums, journalFile, {}, journal);
    writeSeed(folder, "another-copys-journal", kShared | kJournalSums, sharedNow, {}, journal);
    writeSeed(folder, "journal-read-only", kReadOnly, journalFile, {}, journal);
    writeSeed(folder, "both-logs", kNormal | kLogSums | kJournalSums, crashFile, crashLog, journal);
    writeSeed(folder, "foreign-objects", kNormal, trapped, {}, {});
    QDir(work).removeRecursively();
}

int initialize()
{
    fuzzsupport::application("fuzz_logs");
    const QByteArray seeds = qgetenv("MV_FUZZ_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return initialize(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint8 how = quint8(input[0]);
    const auto sizeAt = [&](int at) {
        return qsizetype(quint8(input[at])) << 16 | qsizetype(quint8(input[at + 1])) << 8 | quint8(input[at + 2]);
    };
    qsizetype at = 7;
    const QByteArray file = input.mid(at, std::min(sizeAt(1), input.size() - at));
    at += file.size();
    QByteArray wal = input.mid(at, std::min(sizeAt(4), input.size() - at));
    at += wal.size();
    QByteArray journal = input.mid(at);
    if (how & 4) resumLog(wal);
    if (how & 8) resumJournal(journal);

    const Case& c = freshCase();
    writeAll(c.file, file);
    if (!wal.isEmpty()) writeAll(c.wal, wal);
    if (!journal.isEmpty()) writeAll(c.journal, journal);
    const qint64 held = file.size() + wal.size() + journal.size();

    // The fit of pages, asked of every input: the look asks it only of a log without stamps.
    boundedReads("the fit of the log's pages", held, [&] { (void)objdb::LogPagesFitFile(c.file); });
    boundedReads("the placing of the file's trees", held, [&] { (void)objdb::FileTreesPlace(c.file); });

    objdb::LogCheck look;
    boundedReads("the look", held, [&] {
        try {
            look = objdb::SetAsideForeignLog(c.file);
        } catch (const AppError& e) {
            fuzzsupport::broken(QStringLiteral("the look could not set a log aside: %1").arg(e.description));
        }
    });
    if (readAll(c.file) != file) fuzzsupport::broken(QStringLiteral("the look wrote into the file"));
    keptOrSetAside(c.wal, wal);
    keptOrSetAside(c.journal, journal);
    const bool hotJournal = !journal.isEmpty() && journal[0] != '\0';
    if (!holdsDatabase(file)) {
        if (!wal.isEmpty() && QFileInfo::exists(c.wal))
            fuzzsupport::broken(QStringLiteral("a log beside a file with no database was left for SQLite"));
        if (hotJournal && QFileInfo::exists(c.journal))
            fuzzsupport::broken(QStringLiteral("a journal beside a file with no database was left for SQLite"));
    }
    const bool setAside = !look.setAside.isEmpty();
    const bool walAside = !wal.isEmpty() && !QFileInfo::exists(c.wal);
    const bool journalAside = !journal.isEmpty() && !QFileInfo::exists(c.journal);
    if (setAside != (walAside || journalAside))
        fuzzsupport::broken(QStringLiteral("the look's answer does not say what it set aside"));
    if (setAside && look.work.isEmpty()) fuzzsupport::broken(QStringLiteral("a log set aside without its work"));

    const int mode = how & 3;
    const objdb::FileAccess access = mode == 1 ? objdb::FileAccess::Shared
        : mode == 2                            ? objdb::FileAccess::ReadOnly
                                               : objdb::FileAccess::Single;
    const QByteArray before = readAll(c.file);
    // Whatever stays beside the file is its own: the opening may take it in.
    const bool logsLeft = QFileInfo::exists(c.wal) || (QFileInfo::exists(c.journal) && hotJournal);
    try {
        objdb::OpenedFile opened = objdb::OpenDatabaseFile(c.file, access, mode == 3, false);
        if (!opened.log.setAside.isEmpty())
            fuzzsupport::broken(
                QStringLiteral("the opening set aside a log the look had kept: %1").arg(opened.log.setAside));
        try {
            (void)opened.connection->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const AppError&) {
            // A damaged file fails as it is read.
        }
        opened.connection->close();
    } catch (const AppError&) {
        // Refused, with the library's own error.
    }
    // With nothing of its own beside it, the file holds what it held before the opening (a file
    // with no database in it has no pages a log could reach; its logs were set aside above).
    if (setAside && !logsLeft && holdsDatabase(before) && !onlyHeaderChanged(before, readAll(c.file)))
        fuzzsupport::broken(QStringLiteral("a log set aside reached the file"));
    return 0;
}

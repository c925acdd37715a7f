#include "FileOpening.h"
#include "ConnectionSettings.h"
#include "ForeignObjects.h"
#include "LogContents.h"
#include "objdb/ObjDbError.h"
#include "objdb/SqlConnection.h"
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <sqlite3.h>

namespace objdb {

namespace {

const QString kOpening = QStringLiteral("DBEngine");
const QString kSharedKey = QStringLiteral("Multiutente");
// How long turning a file from the write-ahead log to the journal waits for the file alone.
constexpr int kAloneWaitMs = 2000;

QString nearestExisting(QString folder)
{
    for (;;) {
        if (QFileInfo(folder).isDir()) return folder;
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder || up.isEmpty()) return QStringLiteral("/");
        folder = up;
    }
}

// The file's header as SQLite keeps it, read through the connection's own file before the
// connection has read anything: no second handle of the file is opened (closing one would
// drop the locks this process holds on it).
QByteArray headerOf(SqlConnection& c)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(c.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return QByteArray();
    QByteArray out(kFileHeaderSize, '\0');
    return f->pMethods->xRead(f, out.data(), kFileHeaderSize, 0) == SQLITE_OK ? out : QByteArray();
}

[[noreturn]] void refuseWorkedElsewhere(const QString& path)
{
    throw objdb::error(
        Busy, kOpening,
        QStringLiteral(
            "Il database < %1 > è in uso in modo \"Normale (monoutente)\" da un altro programma, su questo o "
            "su un altro computer: in modo \"Multiutente\" non può essere usato insieme. Chiudere il "
            "programma che lo usa, oppure impostare \"Multiutente\" anche su quel computer, e riprovare.")
            .arg(path));
}

// Turns a file worked with the write-ahead log to the rollback journal, the log's rows first
// written into the file. Only with the file alone: SQLite's exclusive lock is taken before the
// log is read, so the log is read into this connection's own memory, never through an index
// another computer cannot share; a program anywhere still holding the file keeps it.
void leaveWriteAheadLog(SqlConnection& c, const QString& path)
{
    const int busy = c.busyTimeout();
    c.setBusyTimeout(kAloneWaitMs);
    try {
        c.execScript(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        (void)c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const QString mode = c.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
        c.execScript(QStringLiteral("PRAGMA locking_mode=NORMAL"));
        // The exclusive lock goes with the next access of the file.
        (void)c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        c.setBusyTimeout(busy);
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) refuseWorkedElsewhere(path);
    } catch (const AppError& e) {
        if (e.number == errorNumber(Busy) || e.number == errorNumber(ReadOnly)) refuseWorkedElsewhere(path);
        throw;
    }
}

// A file with tables but none of the library's own is some other program's database: adding
// the declared tables to it would mix two programs' data in one file without a word.
void refuseForeignFile(SqlConnection& c)
{
    QStringList tables;
    auto st = c.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                       "ORDER BY name"));
    bool ours = false;
    while (st.next()) {
        tables << st.text(0);
        ours = ours || tables.last().startsWith(QLatin1String("_objdb"), Qt::CaseInsensitive);
    }
    if (tables.isEmpty() || ours) return;
    const QString shown = tables.size() > 5 ? tables.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(", ...")
                                            : tables.join(QStringLiteral(", "));
    throw objdb::error(
        ForeignFile, kOpening,
        QStringLiteral("Il file < %1 > contiene tabelle di un altro programma (%2): non è un archivio di "
                       "questo programma e non viene modificato")
            .arg(c.path(), shown));
}

}   // namespace

AppError DamagedFileError(const QString& path, const QStringList& found)
{
    const QString shown = found.mid(0, 5).join(u'\r') + (found.size() > 5 ? QStringLiteral("\r...") : QString());
    return objdb::error(NotADatabase, kOpening,
                        QStringLiteral("Il database < %1 > è danneggiato e non viene modificato: usare "
                                       "\"Recupera Database\" nelle opzioni.\r\r%2")
                            .arg(path, shown));
}

void RefuseForeignObjects(SqlConnection& c, bool readOnly, const DeclaredIndexes& declared)
{
    const std::vector<ForeignObject> found = FindForeignObjects(c.handle(), declared);
    if (found.empty()) return;
    // The repair takes them out of the files it repairs: the working file and the backup one.
    const QString hint
        = readOnly ? QString() : QStringLiteral(".\r\rPer eliminarli usare \"Recupera Database\" nelle opzioni.");
    throw ForeignObjectsError(c.path(), found, hint);
}

int BusyWaitFor(FileAccess access) { return access == FileAccess::Shared ? 30000 : 10000; }

bool IsNetworkFolder(const QString& folder)
{
    if (folder.startsWith(QStringLiteral("//")) || folder.startsWith(QStringLiteral("\\\\"))) return true;
    const QStorageInfo info(nearestExisting(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())));
    if (!info.isValid()) return false;
    const QString type = QString::fromLatin1(info.fileSystemType()).toLower();
    for (const char* t : {"nfs", "cifs", "smb", "sshfs", "9p", "afs", "davfs", "ncpfs", "glusterfs", "ceph"}) {
        if (type.contains(QString::fromLatin1(t))) return true;
    }
    return false;
}

bool MarkedShared(SqlConnection& c)
{
    if (!c.tableExists(QStringLiteral("_objdb_meta"))) return false;
    return !c.scalar(QStringLiteral("SELECT Value FROM _objdb_meta WHERE Key = ?"), {kSharedKey}).isNull();
}

void SetMarkedShared(SqlConnection& c, bool shared)
{
    if (shared)
        c.execute(QStringLiteral("INSERT OR IGNORE INTO _objdb_meta(Key, Value) VALUES(?, 1)"), {kSharedKey});
    else
        c.execute(QStringLiteral("DELETE FROM _objdb_meta WHERE Key = ?"), {kSharedKey});
}

namespace {
void setUp(OpenedFile& opened, const QString& path, FileAccess access, bool readOnly);
}

OpenedFile OpenDatabaseFile(const QString& path, FileAccess access, bool readOnly, bool create)
{
    OpenedFile opened;
    // Whatever log stands beside the file is played by the first connection that reads it:
    // looked at first, for a reader too.
    opened.log = SetAsideForeignLog(path);
    opened.connection = SqlConnection::open(path, create, readOnly);
    try {
        setUp(opened, path, access, readOnly);
    } catch (const AppError& e) {
        // A refused file stays as it came, the log it brought along included: the last
        // connection to close would otherwise write the log into it.
        if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
            sqlite3_db_config(opened.connection->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        opened.connection->close();
        // Damage met on the way: the file is not written.
        if (e.number == errorNumber(Damaged) && !readOnly) throw DamagedFileError(path, {e.description});
        throw;
    }
    return opened;
}

namespace {

void setUp(OpenedFile& opened, const QString& path, FileAccess access, bool readOnly)
{
    SqlConnection& c = *opened.connection;
    // From the first statement a program meeting another one's change waits for it as it
    // will later: counters sharing the file hold it for a document at a time.
    c.setBusyTimeout(BusyWaitFor(access));
    const bool network = IsNetworkFolder(QFileInfo(path).absolutePath());
    // Before a single statement of the program runs on the file: whatever someone else's
    // schema declares would run with it (ForeignObjects.h). Nothing of the file has changed
    // yet, and a file refused here stays as it came.
    RefuseForeignObjects(c, c.readOnly() || readOnly);
    if (c.readOnly() || access == FileAccess::ReadOnly) {
        if (!ApplyConnectionSettings(c.handle(), false, network || access == FileAccess::Shared))
            c.fail(sqlite3_errcode(c.handle()), QStringLiteral("PRAGMA"));
        return;
    }
    refuseForeignFile(c);
    const bool wal = WriteAheadLogHeader(headerOf(c));
    bool shared = access == FileAccess::Shared || network;
    if (shared && wal) leaveWriteAheadLog(c, path);
    if (!shared) {
        shared = MarkedShared(c);
        if (shared && wal) leaveWriteAheadLog(c, path);
    }
    if (!shared) {
        c.execScript(QStringLiteral("PRAGMA journal_mode=WAL"));
        // A program in "Multiutente" may have marked the file as this one looked: it keeps the
        // journal, which nobody has left yet but this program.
        if (MarkedShared(c)) {
            leaveWriteAheadLog(c, path);
            shared = true;
        }
    }
    opened.rollbackJournal = shared;
    if (!ApplyConnectionSettings(c.handle(), true, shared))
        c.fail(sqlite3_errcode(c.handle()), QStringLiteral("PRAGMA"));
    c.setRollbackJournal(shared);
}

}   // namespace

}   // namespace objdb

#include "FileLook.h"
#include "base/AppError.h"
#include "base/FileOps.h"
#include "ConnectionSettings.h"
#include "DatabaseFileCopy.h"
#include "LogContents.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>

namespace objdb {

namespace {

const QString kSource = QStringLiteral("Archivio");
constexpr int32_t kFileAccessError = 75;
// How long the look waits for a transaction under way (another counter's sale) to end.
constexpr int kLookWaitMs = 5000;

[[noreturn]] void fileFailure(const QString& what)
{
    const QString reason = fileOps().lastError();
    throw AppError(kFileAccessError, kSource, reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
}

QString fileKey(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QFileInfo(path).absoluteFilePath();
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

QHash<QString, int>& openHere()
{
    static QHash<QString, int> counts;
    return counts;
}

// The file held through SQLite's own file and locks: a connection that never reads, whose
// file's lock is taken and given back by hand. SQLite keeps one set of locks per file in a
// process, so this hold and the program's connections never undo each other's.
class FileHold {
public:
    explicit FileHold(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr)
            != SQLITE_OK) {
            close();
            return;
        }
        GuardConnection(m_db);
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file
            || !m_file->pMethods)
            close();
    }
    ~FileHold() { close(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    bool opened() const { return m_file != nullptr; }

    // Takes the exclusive lock, waiting for a transaction under way to end. False when a
    // program keeps the file open with the write-ahead log (it holds the shared lock as long)
    // or a reader stays longer than the wait.
    bool holdAlone()
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (lock(SQLITE_LOCK_SHARED)) {
                if (lock(SQLITE_LOCK_EXCLUSIVE)) return true;
                // A file worked with the write-ahead log: its readers never let go.
                if (walFormat()) {
                    unlock();
                    return false;
                }
            }
            unlock();
            if (waited.elapsed() > kLookWaitMs) return false;
            QThread::msleep(20);
        }
    }

    qint64 size() const
    {
        sqlite3_int64 n = 0;
        return m_file->pMethods->xFileSize(m_file, &n) == SQLITE_OK ? qint64(n) : -1;
    }

    QByteArray read(qint64 offset, int bytes) const
    {
        QByteArray out(bytes, '\0');
        const int rc = m_file->pMethods->xRead(m_file, out.data(), bytes, offset);
        return rc == SQLITE_OK ? out : QByteArray();
    }

private:
    bool lock(int level) { return m_file->pMethods->xLock(m_file, level) == SQLITE_OK; }
    void unlock()
    {
        if (m_file) m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    }
    bool walFormat() const { return WriteAheadLogHeader(read(0, kFileHeaderSize)); }
    void close()
    {
        unlock();
        m_file = nullptr;
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
};

QString setAside(const QString& log)
{
    QString aside = log + QStringLiteral(".estraneo");
    for (int n = 2; fileOps().exists(aside); ++n) aside = log + QStringLiteral(".estraneo.") + QString::number(n);
    if (!fileOps().rename(log, aside)) fileFailure(QStringLiteral("Impossibile spostare il file < %1 >").arg(log));
    return aside;
}

bool present(const QString& path) { return QFileInfo(path).isFile() && QFileInfo(path).size() > 0; }

}   // namespace

void CountOpenConnection(const QString& databasePath, int change)
{
    const QString key = fileKey(databasePath);
    int& n = openHere()[key];
    n += change;
    if (n <= 0) openHere().remove(key);
}

bool OpenInThisProcess(const QString& databasePath) { return openHere().value(fileKey(databasePath)) > 0; }

LogCheck SetAsideForeignLog(const QString& databasePath)
{
    LogCheck r;
    const QString wal = databasePath + QStringLiteral("-wal");
    const QString journal = databasePath + QStringLiteral("-journal");
    const auto hotJournal = [&] { return present(journal) && ReadRollbackJournal(journal).hot; };
    if (!present(wal) && !hotJournal()) return r;
    const auto asideAll = [&] {
        for (const QString& log : {wal, journal}) {
            if (!present(log)) continue;
            r.work = LogWorkText(log);
            r.setAside = setAside(log);
        }
        return r;
    };
    // Nothing of a file that is not there can be held: a log beside no file goes aside before
    // SQLite, making the file, drops it.
    if (!QFileInfo(databasePath).isFile()) return asideAll();
    // Where the log cannot be moved nor the file held, the file is not written either.
    if (!ReaderMayOpenWritable(databasePath) || OpenInThisProcess(databasePath)) return r;
    FileHold hold(databasePath);
    if (!hold.opened() || !hold.holdAlone()) return r;
    const QByteArray page1Header = hold.read(0, kFileHeaderSize);
    const quint32 pageSize = PageSizeOfHeader(page1Header);
    // A file with no database in it: SQLite would drop its logs.
    if (pageSize == 0 || hold.size() < qint64(pageSize)) return asideAll();
    const FileStamp stamp = StampOfHeader(page1Header);
    // Looked at again under the lock: a transaction that was under way has ended meanwhile.
    if (hotJournal()) {
        const RollbackJournal j = ReadRollbackJournal(journal);
        const LogFit fit = j.valid && j.pageSize == pageSize ? JournalFits(j, page1Header) : LogFit::Foreign;
        if (fit == LogFit::Foreign) {
            r.work = LogWorkText(journal);
            r.setAside = setAside(journal);
        } else {
            r.takenIn = true;
        }
    }
    if (present(wal)) {
        const WriteAheadLog log = ReadWriteAheadLog(wal);
        LogFit fit = !log.valid || log.pageSize == pageSize ? WriteAheadLogFits(log, stamp) : LogFit::Foreign;
        // A log no stamp ties to a file: of an earlier version, or another tool's. Its pages
        // must fit the file's trees where they land; where the file's own trees do not hold
        // without it, the file is what is damaged, and the log stays its own (the opening
        // then finds the damage).
        if (fit == LogFit::Unknown)
            fit = LogPagesFitFile(databasePath) || !FileTreesPlace(databasePath) ? LogFit::Own : LogFit::Foreign;
        if (fit == LogFit::Foreign) {
            r.work = LogWorkText(wal);
            r.setAside = setAside(wal);
        } else if (log.transactions > 0) {
            r.takenIn = true;
        }
    }
    return r;
}

}   // namespace objdb

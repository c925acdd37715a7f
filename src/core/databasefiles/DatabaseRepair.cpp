#include "DatabaseRepair.h"
#include "base/AppError.h"
#include "core/configuration/Configuration.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "objdb/files/ConnectionSettings.h"
#include "objdb/files/DatabaseFileCopy.h"
#include "objdb/files/FileLook.h"
#include "objdb/files/ForeignObjects.h"
#include "objdb/files/LogContents.h"
#include "objdb/files/SalvageCopy.h"
#include "objdb/ObjDbError.h"
#include "DatabaseFiles.h"
#include "base/FileOps.h"
#include "core/helpers/SystemHelpers.h"
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>
#include <algorithm>

namespace {
const QString kSource = QStringLiteral("DatabaseRepair");
constexpr int32_t kRepairFailed = 1001;

[[noreturn]] void fail(const QString& text) { throw AppError::object(kRepairFailed, kSource, text); }

// One SQLite connection, closed on every road out.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = reason(rc);
            close();
            fail(QStringLiteral("Impossibile aprire il database < %1 >: %2").arg(path, why));
        }
        sqlite3_extended_result_codes(m_db, 1);
        objdb::GuardConnection(m_db);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~SqliteFile() { close(); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // The rows' first column of `sql`.
    QStringList query(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) raise();
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            rows << QString::fromUtf8(text ? text : "");
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) raise();
        return rows;
    }

    // SQLite opens a file the system will not let it write for reading only, silently.
    bool readOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

    void close()
    {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

private:
    // SQLite's failure in the operator's words.
    QString reason(int rc) const
    {
        if (!m_db) return objdb::storageErrorText(rc);
        return objdb::storageErrorText(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)),
                                       sqlite3_system_errno(m_db));
    }
    [[noreturn]] void raise() { fail(reason(SQLITE_ERROR)); }
    sqlite3* m_db = nullptr;
};

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// A write-ahead log left beside a closed file means another program still has it open
// (the last connection to close removes it): moving files under it would lose its changes.
void ensureNoLog(const QString& path)
{
    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal) && sizeOf(wal) > 0)
        fail(QStringLiteral("Il database < %1 > è in uso da un'altra applicazione.").arg(path));
    fileOps().remove(wal);
    fileOps().remove(path + QStringLiteral("-shm"));
}

// A log the look left beside the file without judging it its own (another program holds the
// file, or the look could not hold it) would be played by the repair's first reading.
void refuseUnjudgedLog(const QString& path, const objdb::LogCheck& log)
{
    if (log.takenIn) return;
    const QString wal = path + QStringLiteral("-wal");
    const QString journal = path + QStringLiteral("-journal");
    const bool walWork = QFileInfo(wal).size() > 0 && objdb::ReadWriteAheadLog(wal).transactions > 0;
    const bool hotJournal = QFileInfo(journal).size() > 0 && objdb::ReadRollbackJournal(journal).hot;
    if (walWork || hotJournal) fail(QStringLiteral("Il database < %1 > è in uso da un'altra applicazione.").arg(path));
}

// An original an earlier repair kept (something of it did not read) is not overwritten by
// this repair's: it moves to the first free "._2", "._3"...
void keepEarlierOriginal(const QString& aside)
{
    if (!fileOps().exists(aside)) return;
    QString free = aside + QStringLiteral("2");
    for (int n = 3; fileOps().exists(free); ++n) free = aside + QString::number(n);
    try {
        objdb::MoveDatabase(aside, free);
    } catch (const AppError& e) {
        fail(QStringLiteral("Impossibile conservare la copia < %1 >: %2").arg(aside, e.description));
    }
}

// SQLite reads the file as a database with its tables.
bool readableDatabase(const QString& path)
{
    try {
        SqliteFile c(path);
        return !c.query("SELECT count(*) FROM sqlite_master").isEmpty();
    } catch (const AppError&) {
        return false;
    }
}

void removeQuietly(const QString& path)
{
    try {
        objdb::RemoveDatabase(path);
    } catch (const AppError&) { }
}
}

QString ForeignLogNotice(const QString& setAsidePath, const QString& work)
{
    const QString notice = QStringLiteral("Il registro delle modifiche accanto al database era di un altro file: non è "
                                          "stato applicato ed è conservato in < %1 >")
                               .arg(setAsidePath);
    return work.isEmpty() ? notice : notice + QStringLiteral(" (conteneva %1)").arg(work);
}

QString RemovedObjectsNotice(const QString& databasePath, const QStringList& removed)
{
    return QStringLiteral("Dal database < %1 > sono stati eliminati gli oggetti che il programma non aveva creato: %2")
        .arg(databasePath, removed.join(QStringLiteral(", ")));
}

QString LostRowsNotice(const QString& databasePath, const QStringList& lost, const QString& keptPath)
{
    QString notice;
    if (!lost.isEmpty())
        notice = QStringLiteral("Nel database < %1 > alcune righe non erano leggibili e non sono state recuperate:\r%2")
                     .arg(databasePath, lost.join(u'\r'));
    if (!keptPath.isEmpty())
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\r"))
            + QStringLiteral("Il database originale è conservato in < %1 >").arg(keptPath);
    return notice;
}

QStringList DatabaseRepair::Result::notices(const QString& databasePath) const
{
    QStringList out;
    if (!foreignLog.isEmpty()) out << ForeignLogNotice(foreignLog, foreignLogWork);
    if (!removedObjects.isEmpty()) out << RemovedObjectsNotice(databasePath, removedObjects);
    if (!lost.isEmpty() || !kept.isEmpty()) out << LostRowsNotice(databasePath, lost, kept);
    return out;
}

DatabaseRepair::DatabaseRepair(OpenCheck openCheck)
    : m_openCheck(openCheck ? std::move(openCheck) : OpenCheck(&DatabaseRepair::OpenThroughLibrary))
{ }

QString DatabaseRepair::TemporaryPath(const QString& folder)
{
    return BuildFilePath(folder, QString::fromLatin1(kDatabaseFileName) + QStringLiteral(".NEW"), QString());
}

QString DatabaseRepair::SetAsidePath(const QString& databasePath) { return databasePath + QStringLiteral("._"); }

QString DatabaseRepair::IntegrityCheck(const QString& path)
{
    SqliteFile c(path);
    return c.query("PRAGMA integrity_check").join(u'\n');
}

DatabaseRepair::Result DatabaseRepair::Repair(const QString& databasePath, const QString& folder)
{
    Result r;
    const QString temp = TemporaryPath(folder);
    const QString aside = SetAsidePath(databasePath);
    // A swap a crash interrupted is settled first: the leftovers below may be all there is.
    (void)RecoverInterruptedSwap(databasePath, folder);
    if (!fileOps().isWritable(databasePath))
        fail(QStringLiteral("Il database < %1 > è in sola lettura: non può essere recuperato.").arg(databasePath));
    // Before anything reads the file: a log that is not its own would be played into it.
    const objdb::LogCheck log = objdb::SetAsideForeignLog(databasePath);
    r.foreignLog = log.setAside;
    r.foreignLogWork = log.work;
    refuseUnjudgedLog(databasePath, log);
    r.sizeBefore = sizeOf(databasePath);
    if (fileOps().exists(temp) && !fileOps().remove(temp))
        fail(QStringLiteral("Impossibile eliminare il file < %1 >: %2").arg(temp, fileOps().lastError()));

    // The original is kept first, as a copy read through SQLite with its own log, before
    // anything of the repair reads it; an original an earlier repair kept stays too. Until
    // the repaired file takes its place the working name holds the original.
    keepEarlierOriginal(aside);
    try {
        objdb::CopyDatabase(databasePath, aside);
    } catch (const AppError& e) {
        removeQuietly(aside);
        fail(QStringLiteral("Impossibile conservare una copia del database < %1 >: %2")
                 .arg(databasePath, e.description));
    }
    objdb::SalvageResult salvaged;
    try {
        {
            SqliteFile source(databasePath);
            if (source.readOnly())
                fail(QStringLiteral("Il database < %1 > è in sola lettura: non può essere recuperato.")
                         .arg(databasePath));
            // A file damaged where the check walks stops it: what stopped it is its finding.
            try {
                r.integrityBefore = source.query("PRAGMA integrity_check").join(u'\n');
            } catch (const AppError& e) {
                r.integrityBefore = e.description;
            }
        }
        // Every table's rows that read, around the pages that do not; nothing the program
        // did not make is copied, so nothing of it runs when the library opens the copy (its
        // upgrade steps write rows).
        salvaged = objdb::SalvageCopy(databasePath, temp, DeclaredIndexesOfProgram());
        ensureNoLog(databasePath);
        for (const objdb::ForeignObject& o : salvaged.leftOut) r.removedObjects << o.shown();
        r.lost = salvaged.lossTexts();

        const QString check = IntegrityCheck(temp);
        if (check != QStringLiteral("ok")) fail(QStringLiteral("Il database recuperato non è integro:\r") + check);
        m_openCheck(temp);
        ensureNoLog(temp);
        // The repaired file takes the original's place with the original's mode, bit for bit:
        // Qt's permission flags would add the owner's write bit to a read-only file whenever
        // the user may write it all the same (an administrator) and drop the set-group bit.
        struct stat original { };
        if (::stat(QFile::encodeName(databasePath).constData(), &original) != 0
            || ::chmod(QFile::encodeName(temp).constData(), original.st_mode & 07777) != 0)
            fail(QStringLiteral("Impossibile impostare i permessi del file < %1 >").arg(temp));
    } catch (...) {
        removeQuietly(temp);
        removeQuietly(aside);
        throw;
    }

    // The repaired file takes the working name in one rename: at no moment does it stand
    // empty, and the copy of the original is never the only one.
    try {
        objdb::MoveDatabase(temp, databasePath);
    } catch (const AppError& e) {
        removeQuietly(temp);
        removeQuietly(aside);
        fail(QStringLiteral("Impossibile sostituire il database < %1 >: %2").arg(databasePath, e.description));
    }
    // Proven the shop, or the original goes back.
    QStringList missing;
    try {
        missing = objdb::RowsMissing(databasePath, salvaged);
    } catch (const AppError& e) {
        missing << e.description;
    }
    if (!missing.isEmpty()) {
        try {
            objdb::MoveDatabase(aside, databasePath);
        } catch (const AppError& e) {
            fail(QStringLiteral("Il database recuperato < %1 > non contiene tutte le righe dell'originale (%2), e "
                                "l'originale conservato in < %3 > non può tornare al suo posto: %4")
                     .arg(databasePath, missing.join(QStringLiteral(", ")), aside, e.description));
        }
        fail(QStringLiteral("Il database recuperato non contiene tutte le righe dell'originale, che resta com'era:\r")
             + missing.join(u'\r'));
    }
    // Whatever of the original could not be read or kept stays in its copy.
    const bool leftOutRows
        = std::any_of(salvaged.leftOut.begin(), salvaged.leftOut.end(), [](const objdb::ForeignObject& o) {
              return o.kind == objdb::ForeignObject::Kind::VirtualTable || o.kind == objdb::ForeignObject::Kind::Table;
          });
    if (salvaged.lostRows() || leftOutRows) {
        r.kept = aside;
    } else {
        try {
            objdb::RemoveDatabase(aside);
        } catch (const AppError&) {
            r.leftover = aside;
        }
    }
    r.sizeAfter = sizeOf(databasePath);
    return r;
}

objdb::DeclaredIndexes DatabaseRepair::DeclaredIndexesOfProgram()
{
    // Without the program's definition (a tool that has none) only the indexes' form is judged.
    std::shared_ptr<itfDefDatabase> definition;
    try {
        definition = NewDatabaseDefinition();
    } catch (const AppError&) {
        return {};
    }
    auto database = LibraryGlobal::NewDatabase(definition, AppExeName(), DatabaseNotifyTarget(), nullptr, 0);
    return database->IndexesDeclared();
}

QString DatabaseRepair::RecoverInterruptedSwap(const QString& databasePath, const QString& folder)
{
    objdb::RecoverReplacedLogs(databasePath);
    if (fileOps().exists(databasePath)) return QString();
    // Where a repair leaves the shop while the working name is empty: the original set aside,
    // then the repaired copy once renamed for the swap, then the repaired copy as made. Each
    // is whole (a copy takes its name only once complete); the first one SQLite can read
    // goes back under the working name, and none is deleted.
    QStringList candidates {SetAsidePath(databasePath)};
    if (QFileInfo(databasePath).fileName() == QLatin1String(kDatabaseFileName)) {
        const QString temp = TemporaryPath(folder.isEmpty() ? QFileInfo(databasePath).absolutePath() : folder);
        candidates << SetAsidePath(temp) << temp;
    }
    for (const QString& candidate : candidates) {
        if (!fileOps().exists(candidate) || !readableDatabase(candidate)) continue;
        objdb::MoveDatabase(candidate, databasePath);
        return candidate;
    }
    return QString();
}

QStringList DatabaseRepair::RepairFiles(const QString& workDir, const QString& backupDir, bool maintenanceMode,
                                        const RepairSteps& steps)
{
    QStringList notices;
    // Every engine is closed before any file is touched, the backup archive's included.
    bool released = false;
    auto release = [&] {
        if (!released && steps.releaseDatabase) steps.releaseDatabase();
        released = true;
    };
    auto show = [&](const QString& message) {
        if (steps.show) steps.show(message);
    };
    show(QStringLiteral("Controlli..."));
    const QString name = QString::fromLatin1(maintenanceMode ? kMaintenanceDatabaseFileName : kDatabaseFileName);
    const QString path = BuildFilePath(workDir, name, QString());
    if (!workDir.trimmed().isEmpty()) (void)RecoverInterruptedSwap(path, workDir);
    if (!workDir.trimmed().isEmpty() && FileExists(path)) {
        release();
        show(QStringLiteral("Ripristino Database in corso..."));
        notices << Repair(path, workDir).notices(path);
    }
    const QString backupPath = BuildFilePath(backupDir, QString::fromLatin1(kDatabaseFileName), QString());
    if (backupDir.trimmed().isEmpty()) return notices;
    (void)RecoverInterruptedSwap(backupPath, backupDir);
    if (!FileExists(backupPath)) return notices;
    if (!steps.confirmBackup || !steps.confirmBackup()) return notices;
    release();
    show(QStringLiteral("Ripristino Database di Backup in corso..."));
    notices << Repair(backupPath, backupDir).notices(backupPath);
    return notices;
}

void DatabaseRepair::OpenThroughLibrary(const QString& path)
{
    auto engine = NewDatabaseEngine();
    engine->OpenDatabase(kDefaultDBOpenMode, path, 0, 0, nullptr, 5, 0, true, true, 0, -2);
    {
        auto database
            = LibraryGlobal::NewDatabase(NewDatabaseDefinition(), AppExeName(), DatabaseNotifyTarget(), nullptr, 0);
        database->AttachEngine(engine, true, -1, -1, 0, nullptr);
        database->Close();
    }
    engine->Close();
}

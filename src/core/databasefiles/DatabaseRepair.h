#pragma once
// Repair of a database file: SQLite's integrity check and a copy of what reads, table by
// table (objdb::SalvageCopy), to a new file, which is checked again and opened once through
// the library (so its tables are declared or upgraded) before it takes the original's place.
// The original is first copied aside (through SQLite) as "<file>._", then the new file takes
// its name in one rename; the copy of the original goes only once the repaired file is proven
// to be the shop (it holds every row the salvage read of the original, table by table), and
// stays where anything of the original could not be read or kept. The working name never
// stands empty, a failure at any step leaves the original file in place and removes the new
// one, and a crash leaves either file whole under the working name.
#include "objdb/files/ForeignObjects.h"
#include <QString>
#include <QStringList>
#include <functional>

// What the operator reads of a log that was not the file's own, set aside at `setAsidePath`
// (objdb::SetAsideForeignLog), with the work it held.
QString ForeignLogNotice(const QString& setAsidePath, const QString& work);
// What the operator reads of what a repair took out of a file because the program did not
// make it (objdb::RemoveForeignObjects): each object as "trigger <Azzera>".
QString RemovedObjectsNotice(const QString& databasePath, const QStringList& removed);
// What the operator reads of the rows a repair could not read (one line a table) and of the
// original kept at `keptPath` (empty: none).
QString LostRowsNotice(const QString& databasePath, const QStringList& lost, const QString& keptPath);

// What the options' repair command shows and asks while the files are repaired.
struct RepairSteps {
    std::function<void(const QString& message)> show;   // the step under way
    std::function<void()> releaseDatabase;   // once, before the first file is touched
    std::function<bool()> confirmBackup;   // "Vuoi recuperare anche il Database di Backup ?"
};

class DatabaseRepair {
public:
    // Opens a repaired file once through the database library and releases it again.
    using OpenCheck = std::function<void(const QString& path)>;

    struct Result {
        qint64 sizeBefore = 0;
        qint64 sizeAfter = 0;
        QString integrityBefore;   // "ok" or SQLite's list of problems of the original
        QString leftover;   // a set-aside original that could not be deleted (rare)
        QString foreignLog;   // where a log that was not the file's own was set aside
        QString foreignLogWork;   // what it held
        QStringList removedObjects;   // what the program did not make, taken out ("trigger <Azzera>")
        QStringList lost;   // what did not read, one line a table (objdb::SalvagedTable::lossText)
        QString kept;   // where the original stays, when anything of it was lost or left out
        // What the operator is told of the above, one notice each; empty when none.
        QStringList notices(const QString& databasePath) const;
    };

    // openCheck null: the library with the program's database definition.
    explicit DatabaseRepair(OpenCheck openCheck = nullptr);

    // "Mirtavolia.mdb.NEW" in `folder` (the same name in maintenance mode).
    static QString TemporaryPath(const QString& folder);
    // The copy of the original kept while the repaired file moves in: its path + "._".
    static QString SetAsidePath(const QString& databasePath);

    // Settles a swap of database files that a crash interrupted at `databasePath` (`folder`:
    // where its repair makes the temporary file). With no file under the working name, the
    // first whole database among what a repair leaves (the original set aside, the repaired
    // copy) goes back under it; nothing is ever deleted here. Logs a move set aside are given
    // back or dropped (objdb::RecoverReplacedLogs). Returns the file put back, or empty.
    // Raises AppError when a file cannot be moved.
    static QString RecoverInterruptedSwap(const QString& databasePath, const QString& folder);

    // Repairs the file at `databasePath`, using `folder` for the temporary file. The caller
    // has released every engine on the file. A log beside it that is not its own is set aside
    // first, never replayed; a log the look could not judge (another program holds the file)
    // refuses the repair. What the program did not make (a trigger, a view, an index its
    // definition does not declare...) is left out of the repaired copy, and never run. Raises
    // AppError; the original is then intact.
    // A file the program may not write is refused: a repair never puts a writable copy in
    // the place of a read-only file, and the repaired file keeps the original's permissions.
    Result Repair(const QString& databasePath, const QString& folder);

    // The options' repair command once the operator agreed: the working database of
    // `workDir` ("MirtavoliaMaintenance.mdb" in maintenance mode) when it exists, then the
    // backup database of `backupDir` (empty: not offered) when it exists and the operator
    // confirms. Raises AppError at the first failure; what was repaired stays repaired.
    // Returns what the operator is to be told of the files repaired (Result::notices).
    QStringList RepairFiles(const QString& workDir, const QString& backupDir, bool maintenanceMode,
                            const RepairSteps& steps);

    // The default OpenCheck: a new engine opened on `path` as InitDatabase opens, a database
    // object with a new definition attached to it, then both released.
    static void OpenThroughLibrary(const QString& path);

    // The indexes the program's definition makes, by table (objdb::DeclaredIndexes).
    static objdb::DeclaredIndexes DeclaredIndexesOfProgram();

    // "ok", or the problems PRAGMA integrity_check lists, one a line. Raises AppError when the
    // file cannot be opened as a database.
    static QString IntegrityCheck(const QString& path);

private:
    OpenCheck m_openCheck;
};

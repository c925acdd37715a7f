#pragma once
// The one way a database file is opened for the library: the logs beside it looked at first
// (FileLook.h), the connection guarded (a file is data, never code), and the file's journal
// chosen by the access mode, the folder and the file itself.
//
// The write-ahead log keeps its index in memory that every program on the file shares, and
// two computers share no memory: a file other computers may open ("Multiutente") is worked
// with SQLite's rollback journal, whose file locks hold across computers, without a memory
// map and with every write synced. So is any file in a folder on a network file system,
// whatever the mode: the computer that shares its own folder sees it as local, and the mode
// is what protects it there. A file once opened in "Multiutente" says so itself (the mark in
// `_objdb_meta`), so that no program that opens it later in "Normale" turns it to the
// write-ahead log under a computer that still works on it with the journal; a program in
// "Multiutente" finding a file another one works on with the write-ahead log refuses it.
// "Sola lettura" reads the file as it is, its journal left alone.
#include "FileLook.h"
#include "ForeignObjects.h"
#include "base/AppError.h"
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>

class SqlConnection;

namespace objdb {

// The engine's access modes, as the settings keep them.
enum class FileAccess { Single = 0, Shared = 1, ReadOnly = 2 };

struct OpenedFile {
    std::shared_ptr<SqlConnection> connection;
    LogCheck log;   // what the look found beside the file
    bool rollbackJournal = false;   // worked with the rollback journal
};

// Opens the file at `path` (created when `create` and missing) with the access given:
// `readOnly` for a connection that must not write whatever the mode. Raises AppError, and the
// file is then as it came: a file holding code the library did not write (ForeignObjects.h),
// to be written a file with tables of another program only, and a file another program works
// on with the write-ahead log while this one wants it shared (refused with what to do).
OpenedFile OpenDatabaseFile(const QString& path, FileAccess access, bool readOnly, bool create);

// How long a change waits for another program's change to end before it is given up, in
// milliseconds: counters sharing the file (multi-user) hold it for a document at a time when
// transactions are on; a single user's file meets only the program's own copies and tools.
int BusyWaitFor(FileAccess access);

// The refusal of a file found damaged (`found`: what is wrong, one line each): it is not
// written, and the operator is told to repair it.
AppError DamagedFileError(const QString& path, const QStringList& found);

// Raises the refusal of a file whose schema holds what the library did not make (with
// `declared`, an index the program's definition does not make: ForeignObjects.h), with the
// advice to repair it unless the file is only read.
void RefuseForeignObjects(SqlConnection& c, bool readOnly, const DeclaredIndexes& declared = {});

// A folder on a network file system (NFS, SMB/CIFS, SSHFS and the like), or a path of one.
bool IsNetworkFolder(const QString& folder);

// Whether the file says a program opened it in "Multiutente"; set when such a program first
// writes it, cleared when the operator says no other computer uses it any more.
bool MarkedShared(SqlConnection& c);
void SetMarkedShared(SqlConnection& c, bool shared);

}   // namespace objdb

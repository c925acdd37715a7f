#pragma once
// The settings every connection of the library opens a database file with: the journal, the
// page cache, the memory map. One place, so that anything measured beside the library (a
// plain SQLite reference doing the same work) can open its file exactly as the library does.
#include <QString>
#include <cstdint>

struct sqlite3;

namespace objdb {

struct ConnectionSettings {
    int cacheKiB;   // SQLite's page cache of the connection
    std::int64_t mmapBytes;   // the part of the file read through a memory map
};

const ConnectionSettings& DefaultConnectionSettings();

// The temp_store value of a connection: in memory where it may write (ConnectionSettings.cpp
// says why).
const char* TemporaryStorage(bool mayWrite);

// Applies them to an open connection: foreign keys off (the library keeps references itself),
// the temporary storage, the cache and the memory map; where the connection may write, the
// write-ahead log with synchronous=NORMAL. A file other computers may open (`rollbackJournal`)
// has the rollback journal with every write synced instead, and no map: another computer's
// writes reach no map of this one. Returns false when SQLite refused one of them.
bool ApplyConnectionSettings(sqlite3* db, bool mayWrite, bool rollbackJournal);

// Set on every connection to a database file, before its first statement: a file is data,
// never code. SQLite's defensive mode keeps a statement from rewriting the file's schema or
// pages behind its back, and with the schema untrusted whatever the file itself declares (a
// view, a trigger, a column's default or check) may call no function that is not innocuous.
// The library still refuses a file holding code it did not write (ForeignObjects.h): this
// only bounds what such a file could do before it is looked at.
void GuardConnection(sqlite3* db);

// A connection of the library's own on a file (not through the engine), guarded as above,
// with extended result codes and the shared file's wait; throws, naming the file, when SQLite
// cannot open it. The caller closes it.
sqlite3* OpenGuardedConnection(const QString& path, int flags);

}   // namespace objdb

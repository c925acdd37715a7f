#pragma once
// The look at the logs beside a database file before SQLite opens it.
//
// SQLite plays whatever log stands beside a file into it: the write-ahead log's committed
// frames, a rollback journal nobody's transaction holds (hot), and it deletes either when the
// file holds no database. A log names no file, so another file's log (another shop's, or the
// shop's own beside an older copy put back by hand) would be written into this one. Before
// any connection of this program reads a file, the logs beside it are looked at while the
// file is held as SQLite's writer holds it (its exclusive lock, which SQLite keeps on every
// computer sharing the file): no program anywhere is reading or writing the file, nor can
// start to, while the look lasts. A log that does not fit the file (LogContents.h) is set
// aside under "<log>.estraneo" (then ".2", ...) and never played; one beside a file with no
// database in it (empty, or cut short of its header) is set aside too, never deleted.
//
// A file some program has open (a connection of this process, or one that holds SQLite's
// shared lock: every program working with the write-ahead log holds it for as long as it has
// the file open) is not looked at: its logs are that program's, written as it goes.
#include <QString>

namespace objdb {

struct LogCheck {
    QString setAside;   // where a log that is not the file's own now stands; empty: none
    QString work;   // what it held, as the operator reads it
    bool takenIn = false;   // a log nobody held fits the file: SQLite plays it at the first read
};

// Raises AppError when a log that must be set aside cannot be moved.
LogCheck SetAsideForeignLog(const QString& databasePath);

// The library's connections of this process on a file, counted while they are open: a file
// this process has open is never looked at nor held by the look (closing a second handle of
// a file the process holds would drop the process's own locks on it).
void CountOpenConnection(const QString& databasePath, int change);
bool OpenInThisProcess(const QString& databasePath);

}   // namespace objdb

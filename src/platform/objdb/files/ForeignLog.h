#pragma once
// The write-ahead log found beside a database file about to be opened: the file's own (the
// rows a running program or a program that died wrote last), or another file's.
#include <QString>

namespace objdb {

// What was found of the write-ahead log beside a file about to be opened (SetAsideForeignLog).
struct LogCheck {
    QString setAside;   // where a log that is not the file's own now stands, kept; empty: none
    QString problems;   // what SQLite's quick check finds wrong in the file with its own log
};

// SQLite replays whatever log stands beside a file into it at the next opening, and a log
// names no file: another file's log put beside this one (a copy of the shop brought back
// beside a crashed program's log) would write that file's pages into the shop. Before a file
// is opened, a log that cannot be its own is renamed beside it ("<file>-wal.estraneo", then
// ".2", ...), with its index dropped, and never replayed.
//
// A log that a running program holds open (another counter working on the shop) is that
// program's own, written as it goes: it is left alone without a look, so that opening a shop
// in use costs what opening a closed one does. A log nobody holds was left by a program that
// died (or put there), and what it can have damaged is the pages it holds: each of them must
// fit the file's trees where it lands (its parent points to it, its keys lie within the
// parent's, its children are what it says). Only when one does not is the whole file checked
// with SQLite's quick check, with the log and without it: a log written with another page
// size, or one that makes a file reading whole without it fail the check, is another file's.
// A log that may be the file's own stays; `problems` then tells when the file fails the quick
// check all the same. The file is only read here. Raises AppError when the log cannot be moved.
LogCheck SetAsideForeignLog(const QString& databasePath);

// Whether a connection of a running program (this one included) has the file open with its
// log: SQLite keeps a shared lock on the log index (`<file>-shm`) while it does. Seen in the
// system's table of locks, without opening the file: closing a file the program holds would
// drop SQLite's own locks on it.
bool LogHeldOpen(const QString& databasePath);

// Whether every page the log left beside a file nobody holds open fits the file's trees (see
// above). False also when the log or the file cannot be read so.
bool LogPagesFitFile(const QString& databasePath);

}   // namespace objdb

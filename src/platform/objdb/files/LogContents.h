#pragma once
// What a log beside a database file holds, read from its bytes without SQLite: the
// write-ahead log's committed frames and the rollback journal's original pages, with the
// stamps in the file's header that tie a log to the file it was written for.
//
// SQLite's log formats name no file: a log is played into whatever file stands beside it.
// So the file carries its identity in its header (page 1): every write transaction of the
// library first moves the header's stamp on (FileStamp), and the log of that transaction
// holds page 1 with the stamps before and after. A log then belongs to a file when the
// file stands where the log's stamps say it stood or went: the write-ahead log's first
// transaction started from the file's stamp, or the file stands at one of the log's
// transactions (a checkpoint copied them); a rollback journal's original page 1 is the file
// as the interrupted transaction found it. Two files of this program, alike page by page,
// never share a stamp once either has been written since they parted.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace objdb {

// The two header fields the library keeps the stamp in: the file's stamp before the last
// write transaction of the library (the header's application id) and after it (the user
// version). Both 0 in a file no write of this library has stamped yet.
struct FileStamp {
    quint32 previous = 0;
    quint32 current = 0;
    bool unstamped() const { return previous == 0 && current == 0; }
    bool operator==(const FileStamp&) const = default;
};

inline constexpr int kFileHeaderSize = 100;
// The stamp in a page 1 (or a file header) as stored; unstamped when the page is too short.
FileStamp StampOfHeader(const QByteArray& page1);
// The page size a file header declares; 0 when it is no SQLite header.
quint32 PageSizeOfHeader(const QByteArray& header);
// Whether a file header says the file is worked with the write-ahead log.
bool WriteAheadLogHeader(const QByteArray& header);

// The committed part of a write-ahead log, as SQLite recovers it after a crash.
struct WriteAheadLog {
    bool valid = false;   // a header SQLite trusts; else SQLite replays nothing of it
    quint32 pageSize = 0;
    int transactions = 0;   // committed transactions
    int pages = 0;   // distinct pages they hold
    // Page 1's stamp as each committed transaction that wrote it left it, in order.
    QList<FileStamp> stamps;
    // The file's stamp when the first transaction that wrote page 1 began.
    std::optional<quint32> startedFrom;
};
WriteAheadLog ReadWriteAheadLog(const QString& logPath);

// A rollback journal: the pages a transaction changed, as they were before it. SQLite plays
// a journal nobody's transaction holds back into the file (truncating the file to the size
// it records) the next time the file is read.
struct RollbackJournal {
    bool hot = false;   // its first byte is not zero: SQLite would play it
    bool valid = false;   // a header SQLite reads
    quint32 pageSize = 0;
    quint32 initialPages = 0;   // the file's size, in pages, when the transaction began
    int pages = 0;   // original pages it holds that check
    std::optional<QByteArray> page1;   // the original page 1, when it holds it
};
RollbackJournal ReadRollbackJournal(const QString& journalPath);

// Whether a log fits a file: the file stands where the log's stamps say. Unknown when every
// transaction of the log left the stamp as the file has it (a log of an earlier version, or
// of another tool).
enum class LogFit { Own, Foreign, Unknown };
LogFit WriteAheadLogFits(const WriteAheadLog& log, const FileStamp& file);
// `fileHeader`: the file's first 100 bytes as they stand.
LogFit JournalFits(const RollbackJournal& journal, const QByteArray& fileHeader);

// For a log without stamps: whether every page the write-ahead log left beside a file fits
// the file's trees where it lands (its parent points to it, its keys lie within the parent's,
// its children are what it says). False also when the log or the file cannot be read so.
// Reads the file's interior pages and the log's pages once: bounded by their sizes, whatever
// the log's frames claim.
bool LogPagesFitFile(const QString& databasePath);

// Whether the file alone, without its log, holds trees whose interior pages place every page
// (read as LogPagesFitFile reads them): false for a file damaged where its trees branch.
bool FileTreesPlace(const QString& databasePath);

// What a log held, as the operator reads it: "3 transazioni (12 pagine) del 12/03/2027 10:15".
QString LogWorkText(const QString& logPath);

}   // namespace objdb

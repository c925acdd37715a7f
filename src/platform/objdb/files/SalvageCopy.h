#pragma once
// The repair's copy of a database file: what reads, table by table and row by row.
//
// A compacting copy (VACUUM INTO) stops at the first page SQLite cannot read, and a file
// damaged in one page would then keep none of its rows. The salvage copies every table's rows
// to a new file, in large runs where the table reads and row by row around the pages that do
// not, stepping over what it cannot read; the rows that none of the table's pages give but
// one of its indexes names are looked up by their number. It then builds the indexes again
// from the copied rows and says what it could not read. Nothing the file declares runs: the
// rows are read from the tables themselves, triggers and views are left out, a table whose
// definition holds code (ForeignObjects.h) or that is strict is made in the plain form with
// its stored columns, a virtual table is left out, and only the indexes of the library's own
// form (of the tables and names the program declares, when given) are made again.
#include "ForeignObjects.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

namespace objdb {

struct SalvagedTable {
    QString name;
    qint64 copied = 0;   // rows in the copy
    QList<qint64> lost;   // numbers of rows an index names whose contents do not read
    QList<QPair<qint64, qint64>> unreadable;   // row numbers between which nothing reads
    bool lostAny() const { return !lost.isEmpty() || !unreadable.isEmpty(); }
    // What the operator reads of it: "Tabella <Vendite>: 3 righe non leggibili (numeri 4, 9,
    // 12)"; empty when nothing was lost.
    QString lossText() const;
};

struct SalvageResult {
    std::vector<SalvagedTable> tables;
    // What was not copied as it stood, because the program did not make it (left out, or a
    // table made plain), in the order the repair names it.
    std::vector<ForeignObject> leftOut;
    bool lostRows() const;
    QStringList lossTexts() const;
};

// Copies what reads of the database at `from` into a new file at `to`: made beside it, it
// replaces `to` only once complete. `from` is only read. Raises AppError when the file's list
// of tables cannot be read, or the copy cannot be written; `to` is then as it was.
SalvageResult SalvageCopy(const QString& from, const QString& to, const DeclaredIndexes& declared = {});

// What proves a copy is the shop the salvage read: every table of it holds at least the rows
// the salvage copied (the library's opening adds rows, never drops them; its lists of who has
// the file open are not counted). One line a table short of rows: "<Vendite>: 10 righe invece
// di 12". Raises AppError when the file cannot be read.
QStringList RowsMissing(const QString& path, const SalvageResult& salvaged);

}   // namespace objdb

#pragma once
// Library internals of the bulk work between files: the rows a destination already holds
// under other OIDs, and the copy and deletion by sets of rows.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Database;
class DBEngine;
class SqlConnection;
class itfProgress;

namespace objdb {

struct TableSchema;

// The copy key of `table` (TableIdentity::CopyKey) as the destination declares it, else as
// the source does; empty: rows are known by OID and unique indexes only.
QStringList copyKeyOf(const Database& destination, const TableSchema& table);

// The rows of `table` the destination holds under other OIDs by the copy key: source OID to
// destination OID, for the source rows absent from the destination whose key one destination
// row has. `ownerThere` gives the destination OID of a source owner row (members of an owned
// list are matched among the members of the same owner).
QHash<qint64, qint64> copyKeyMatches(SqlConnection& source, SqlConnection& destination, const TableSchema& table,
                                     const QStringList& keyFields, const std::function<qint64(qint64)>& ownerThere);

// The destination row of `table` that holds the same values as a row to copy on one of the
// table's unique indexes (where a copy of the row meets the destination's row): `valueOf`
// gives the row's stored value of a column, nothing for a column it lacks. 0: none;
// `columns`, when given, receives the columns of the index met.
qint64 rowWithSameUniqueKey(SqlConnection& destination, const TableSchema& table,
                            const std::function<std::optional<QVariant>(const QString& column)>& valueOf,
                            QStringList* columns = nullptr);

// The rows of `table` with these OIDs in the source file that the destination holds under
// other OIDs as rows every new file makes for itself (Database::RowsOfANewFile): each file's
// own walk-in customer or unit. Found as a copy finds a row the destination holds (by the copy
// key, by a unique index), the key they meet on being that of a row of a new file. Source OID
// to destination OID.
QHash<qint64, qint64> rowsEveryFileMakes(DBEngine& source, Database& destinationDb, DBEngine& destination,
                                         const TableSchema& table, const QList<qint64>& oids);

// The columns of the destination that hold OIDs of rows of `table`, as (table, column): the
// parent column of its child tables, the single references to it and the member column of
// the lists it is a member of, but the list `ownLink`.
std::vector<std::pair<QString, QString>> pointersTo(const Database& destination, const TableSchema& table,
                                                    const QString& ownLink);

// Whether the rows of `table` are all kept (TableIdentity::KeepsEveryRow), as the destination
// declares it or as the source does.
bool keepsEveryRow(const Database& destination, const TableSchema& table);

// A row of a table whose rows are all kept that a copy would write in the place of another:
// `there` the destination's row sharing its unique key, or 0 when another row of the same
// copy shares it (a file that already holds the key twice). `key` as the operator reads it.
struct PlaceTaken {
    QString table;
    QString key;
    qint64 source = 0;
    qint64 there = 0;
};

// "Numero = 1, AnnoRiferimento = 2027": the values of a unique index of the row `oid` of
// `table` in the file `prefix` ("main" or an attached file's alias) of the connection; a
// reference by the key of the row it points to, a date as the operator writes it.
QString uniqueKeyText(SqlConnection& c, const QString& prefix, const TableSchema& table, const QStringList& fields,
                      const QStringList& columns, qint64 oid);

enum class SetWork { Done, Stopped, RowByRow };

// Copies the rows of `table` with these OIDs, with everything a row copy carries, from the
// source file (attached to the destination's connection as `alias`) by sets of rows. The
// result is that of the copy row by row; RowByRow when the rows cannot be copied so (a table
// the destination lacks, rows that would share a unique key): nothing was written then.
SetWork copyBySets(Database& sourceDb, TableSchema& table, Database& destinationDb, DBEngine& destination,
                   const QString& alias, const QList<qint64>& oids, itfProgress* progress, bool copyRelated);

// What copyBySets would write in the place of other rows (PlaceTaken), found the same way and
// written nowhere: the caller undoes the operation it runs in. RowByRow: not found so.
SetWork placesTakenBySets(Database& sourceDb, TableSchema& table, Database& destinationDb, DBEngine& destination,
                          const QString& alias, const QList<qint64>& oids, bool copyRelated,
                          std::vector<PlaceTaken>& found);

// Deletes the rows of `table` with these OIDs with their owned lines and memberships, by sets.
SetWork deleteBySets(Database& db, DBEngine& engine, TableSchema& table, const QList<qint64>& oids,
                     itfProgress* progress);

}   // namespace objdb

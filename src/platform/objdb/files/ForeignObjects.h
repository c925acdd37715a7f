#pragma once
// A database file is data, never code. SQLite runs whatever a file's schema declares: a
// trigger on every row the program stores, a view or a column's expression on every read.
// The library makes tables of one plain form (declared columns with their types), indexes
// named after their table over plain columns, and nothing else; anything else in a file was
// put there by someone else, and the file is refused before any of it can run. The check
// reads the file's list of objects only, never a row, so it costs the same on any file.
//
// A table the program does not declare (a later version's, one a user added with another
// tool, the query planner's statistics a tool's ANALYZE leaves) is kept and ignored, as long
// as it is plain: it holds rows and runs nothing. Statistics steer the order SQLite reads in,
// never what a statement finds.
#include "base/AppError.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace objdb {

struct ForeignObject {
    enum class Kind {
        Trigger,
        View,
        Index,   // over an expression, with a condition, or not named after its table
        Table,   // a definition holding code: a computed column, a default, a check...
        VirtualTable,
    };
    Kind kind;
    QString name;
    // As the user reads it: "trigger <Azzera>".
    QString shown() const;
    // The order objects are taken out of a file in, lowest first: triggers and views name the
    // tables, a virtual table takes its own tables with it, a table made plain loses its indexes.
    static int removalOrder(Kind kind);
};

// The indexes a program's definition makes, by table: for each table it declares (its name in
// small letters), the names its indexes are stored under (small letters), those the library
// makes for it (a list's link table, a child's parent) included. An index of such a table
// under any other name is not the program's, whatever its form: a unique one would refuse the
// rows the program stores.
using DeclaredIndexes = QHash<QString, QSet<QString>>;

// What the schema of the connection's main file holds that the library did not make; with
// `declared`, the indexes of the tables it names that it does not list too. Raises AppError
// when the schema cannot be read.
std::vector<ForeignObject> FindForeignObjects(sqlite3* db, const DeclaredIndexes& declared = {});

// The refusal of a file holding them: "Il database < path > contiene oggetti che il programma
// non ha creato (trigger <A>, vista <B>): non viene aperto né modificato", then `hint`.
AppError ForeignObjectsError(const QString& path, const std::vector<ForeignObject>& found,
                             const QString& hint = QString());

// Reads the file as every reader does (nothing left beside it) and raises the refusal when
// it holds anything the library did not make; for a file the program is about to take whole.
void RefuseForeignObjects(const QString& path);

// A table's definition in the library's plain form, named `as`: the columns with their
// types and the primary key, nothing that runs (a computed column is a plain one, a check or
// default goes, a strict table is a plain one). Empty when `sql` is no table definition the
// library reads.
QString PlainTableDefinition(const QString& sql, const QString& as);

// Takes out of a file no one has open everything the library did not make, in one
// transaction, without running any of it: triggers, views, indexes and virtual tables are
// dropped, a table whose definition holds code is made again in the plain form with its
// stored rows (a computed column comes back as an empty plain one). Returns what was taken
// out. Raises AppError; the file is then as it was.
std::vector<ForeignObject> RemoveForeignObjects(const QString& path, const DeclaredIndexes& declared = {});

}   // namespace objdb

#pragma once
// Rows copied from another file come as they stand, values and all, with no row rule run:
// what a file the program did not write holds (a whole book in a description, a word where a
// number goes) would land in the shop as it is. Before such a copy (an archive's import) every
// value it may bring is checked against the destination's declarations, as the row editor
// checks a value typed.
#include <QString>

class Database;

namespace objdb {

// Every row of `table` in `source`, and every row a copy of them carries along (the rows they
// hang from, the rows they point to, the lines of their lists), field by field: each field the
// destination declares holds what the field stores, within its declared size. Raises the row
// editor's refusal of the first value that does not (checkStoredValue), the row named after
// it. Reads the source only.
void CheckValuesToCopy(Database& source, const QString& table, const Database& destination);

}   // namespace objdb

#pragma once
// Several changes made through the library as one operation: every library call made while
// the operation is open joins it, and the whole is stored only by Commit. When the
// operation ends without Commit (an error on its way up), every change made inside it is
// undone, in the file and in the row buffers of the data sets alike.
//
//   DatabaseOperation op(db);
//   lines->AddRow(...);  lines->AddRow(...);
//   op.Commit();
#include <memory>

class Database;
namespace objdb {
class OpScope;
}

class DatabaseOperation {
public:
    // How a library call made inside fails. By default each call stands on a savepoint of
    // its own: one that fails is undone alone, and the operation may go on. A long series
    // of calls the caller keeps whole or not at all (the rows of a delivery) may share the
    // operation's savepoint instead, saving a savepoint, and SQLite's copies of the pages it
    // protects, on every call: a call that fails before it wrote to the file is undone alone
    // as ever; one that fails after it wrote is undone only with the whole operation, whose
    // Commit then raises AppError.
    enum class Calls { UndoneAlone, UndoneWithTheWhole };
    explicit DatabaseOperation(Database& db, Calls calls = Calls::UndoneAlone);
    ~DatabaseOperation();
    DatabaseOperation(const DatabaseOperation&) = delete;
    DatabaseOperation& operator=(const DatabaseOperation&) = delete;

    void Commit();

private:
    std::unique_ptr<objdb::OpScope> m_scope;
};

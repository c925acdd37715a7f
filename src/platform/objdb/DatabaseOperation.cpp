#include "DatabaseOperation.h"
#include "Database.h"
#include "ObjDbError.h"
#include "ObjDbInternal.h"

DatabaseOperation::DatabaseOperation(Database& db, Calls calls)
    : m_scope(std::make_unique<objdb::OpScope>(db, objdb::OpKind::Bulk))
{
    m_scope->frame().callsShare = calls == Calls::UndoneWithTheWhole;
}

// The scope rolls back what it did not commit.
DatabaseOperation::~DatabaseOperation() = default;

void DatabaseOperation::Commit()
{
    if (!m_scope) return;
    // What a failed call wrote is still in the file: only the whole operation can go.
    if (m_scope->frame().broken)
        throw objdb::error(objdb::Incomplete, QStringLiteral("DatabaseOperation"),
                           QStringLiteral("Una parte dell'operazione non è riuscita: l'operazione viene annullata"));
    m_scope->commit();
    m_scope.reset();
}

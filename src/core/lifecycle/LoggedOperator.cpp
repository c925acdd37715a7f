#include "LoggedOperator.h"
#include "Password.h"
#include "base/AppError.h"
#include "core/databasefiles/DatabaseFiles.h"
#include "core/helpers/SystemHelpers.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"

QString g_strOperatorName;
QVariant g_varOperatorKey;

std::unique_ptr<TableData> LoggedOperatorRow()
{
    if (!g_objDatabase || !g_objDBEngine)
        throw AppError::object(AppError::kGenericCode, AppTitle(), QStringLiteral("Database non aperto"));
    TableObject* table = g_objDatabase->Tables().Item(QStringLiteral("Operatori"));
    std::unique_ptr<TableData> row
        = table->Select(table->BuildKeyCondition(g_varOperatorKey), QString(), QString(), g_objDBEngine);
    row->MoveFirst();
    if (row->IsEOF())
        throw AppError::object(AppError::kGenericCode, AppTitle(),
                               QStringLiteral("Operatore non trovato: ") + g_strOperatorName);
    return row;
}

QString OperatorPassword(TableData& row)
{
    const QVariant stored = row.GetValue(QStringLiteral("Password"));
    return ScrambleString(stored.isNull() ? QString() : stored.toString(), true);
}

void AcceptOperator(TableData& row, const std::optional<QString>& changedPassword)
{
    g_objDBEngine->SetUser(g_strOperatorName);
    if (changedPassword) {
        row.SetValue(QStringLiteral("Password"), ScrambleString(*changedPassword, false));
        row.Update();
    }
}

void GrantOperatorAccess(TableData& row)
{
    const QVariant level = row.GetValue(QStringLiteral("LivelloAccesso"));
    g_objDatabase->SetAccessLevel(level.isNull() ? 0 : int(level.toLongLong()));
}

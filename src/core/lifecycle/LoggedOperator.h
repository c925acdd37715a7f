#pragma once
// The operator logged in at the counter, and the steps of a login that need no window: the
// operator's row, the stored password, and what a login that passed hands the database (the
// engine's user, a changed password, the access level). The windows that choose the operator
// and ask the password are the dialogs' (dialogs/OperatorLogin.h).
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class TableData;

// The logged-in operator's name (empty until the first choice) and row key (OID).
extern QString g_strOperatorName;
extern QVariant g_varOperatorKey;

// The logged-in operator's row of "Operatori". Raises AppError when the database is not open
// ("Database non aperto") or the row is gone ("Operatore non trovato: " and the name).
std::unique_ptr<TableData> LoggedOperatorRow();
// The password of the operator's row in clear (empty when none is stored).
QString OperatorPassword(TableData& row);
// Once the password passed: the engine works in the operator's name, and a changed password
// (given) is stored in the row.
void AcceptOperator(TableData& row, const std::optional<QString>& changedPassword);
// The row's access level (an empty one counts as 0) handed to the database.
void GrantOperatorAccess(TableData& row);

#include "OperatorLogin.h"
#include "core/lifecycle/ErrorReporting.h"
#include "core/lifecycle/LoggedOperator.h"
#include "objdb/TableData.h"
#include "frmPassword.h"
#include "frmSelectOper.h"
#include <QCoreApplication>

bool UserLogin(QWidget* mainWindow, bool changeUser, bool changePassword, const std::function<void()>& setAppTitle)
{
    bool result = false;
    try {
        QCoreApplication::processEvents();
        if (changeUser) {
            frmSelectOper chooser(mainWindow);
            chooser.ShowModal(mainWindow);
            g_strOperatorName = chooser.OperatorName;
            g_varOperatorKey = chooser.OperatorKey;
            if (setAppTitle) setAppTitle();
        }
        if (g_strOperatorName.trimmed().isEmpty()) return false;

        std::unique_ptr<TableData> row = LoggedOperatorRow();
        QString password = OperatorPassword(*row);
        frmPassword& window = frmPassword::instance();
        if (!window.ValidatePassword(mainWindow, changePassword, &password, false, false)) return false;

        AcceptOperator(*row, window.Changed() ? std::optional<QString>(window.Password()) : std::nullopt);
        result = true;
        GrantOperatorAccess(*row);
        return result;
    } catch (...) {
        ShowErrorDetails(QString());
        return result;
    }
}

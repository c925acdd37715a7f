#include "Startup.h"
#include "base/AppError.h"
#include "base/UiServices.h"
#include "core/configuration/Configuration.h"
#include "core/databasefiles/DatabaseFiles.h"
#include "core/databasefiles/DatabaseOpening.h"
#include "core/helpers/SystemHelpers.h"
#include "core/lifecycle/ErrorReporting.h"
#include "core/lifecycle/SingleInstance.h"
#include "core/seams/MainWindowServices.h"
#include "objdb/Notify.h"
#include "frmMessage.h"
#include "frmOptions.h"
#include "frmPassword.h"
#include "frmSplash.h"
#include <QApplication>

namespace {
QString& openingNotice()
{
    static QString notice;
    return notice;
}

QWidget* mainWidget()
{
    MainWindowServices* mw = mainWindowServices();
    return mw ? mw->mainWidget() : nullptr;
}
}

int Main(const MainWindowLoader& loadMainWindow)
{
    SingleInstanceLock lock;
    if (!lock.TryAcquire()) {
        ui().msgBox(AlreadyRunningMessage(), int(Msg::OKOnly) + int(Msg::Information), AppTitle());
        return 0;
    }
    frmSplash& splash = frmSplash::instance();
    splash.ShowNow();
    try {
        LoadConfiguration();
    } catch (...) {
        // The configuration has a default for every value; a store that cannot be read is
        // reported and the start goes on with what was loaded.
        ShowErrorDetails(QStringLiteral("Errore in caricamento configurazione: "));
    }
    if (!frmPassword::instance().ValidatePassword(&splash, false, nullptr, false, false)) {
        frmSplash::unloadInstance();
        // The system's end closed the window: no password was refused, the program ends as
        // the system asked.
        return systemEnding() ? 0 : 1;
    }
    QWidget* mainWindow = loadMainWindow();
    frmSplash::unloadInstance();
    frmPassword::unloadInstance();
    mainWindow->show();
    return QApplication::exec();
}

QString OpeningNotice() { return openingNotice(); }

bool InitDatabase(bool& bOpenedBefore)
{
    QWidget* owner = mainWidget();
    openingNotice().clear();
    try {
        frmMessage::instance().ShowMsg(QStringLiteral("Inizializzazione del database..."), owner, -1, -1);

        QString path;
        for (;;) {
            path = RecoverWorkingDatabase();
            if (FileExists(path)) break;
            if (settings().MaintenanceMode) {
                const bool retry = ui().msgBox(QStringLiteral("Il database non è presente in < ") + settings().RootDir
                                                   + QStringLiteral(" >\r\rRiprovare ?"),
                                               int(Msg::YesNo) + int(Msg::Exclamation), AppTitle())
                    == Msg::Yes;
                bOpenedBefore = false;
                if (retry) continue;
            } else if (ui().msgBox(QStringLiteral("Il database non è presente\r\rVuoi crearlo ?"),
                                   int(Msg::YesNo) + int(Msg::Question) + int(Msg::DefaultButton2), AppTitle())
                       == Msg::Yes) {
                break;   // created below
            }
            // No: the settings may point elsewhere. The file is never created after a No,
            // whatever was opened before.
            if (!frmOptions::ShowModalWithoutRepair(owner)) {
                frmMessage::unloadInstance();
                return false;
            }
        }

        RunStartupUpdateCheck();
        openingNotice()
            = OpenWorkingDatabase(path, dynamic_cast<itfProgress*>(static_cast<QWidget*>(&frmMessage::instance())));
        if (!openingNotice().isEmpty()) ui().status(openingNotice());
        frmMessage::unloadInstance();
        return true;
    } catch (...) {
        const AppError e = CurrentError();
        // A half-made opening is dropped, so the next activation tries again from nothing.
        ReleaseDatabaseObjects();
        frmMessage::unloadInstance();
        ShowErrorDetails(e, QStringLiteral("Inizializzazione database fallita: \r\r") + e.description);
        return false;
    }
}

#include "DatabaseOpening.h"
#include "DatabaseFiles.h"
#include "DatabaseRepair.h"
#include "OpenDocuments.h"
#include "core/configuration/Configuration.h"
#include "core/helpers/SystemHelpers.h"
#include "core/update/SoftwareUpdate.h"
#include "objdb/CurrencyInfo.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "base/UiServices.h"
#include <QStringList>

namespace {
// A package waiting in the local "Updates" folder of the working folder; the operator is
// asked before it is installed, and the program ends once its setup program runs.
void localUpdateCheck()
{
    (void)RunSoftwareUpdate(settings().RootDir, AppExeName(), AppVersionMajor(), AppVersionMinor(),
                            AppVersionRevision(), 1, nullptr, nullptr, false, true);
}

StartupUpdateCheck& updateCheck()
{
    static StartupUpdateCheck c = localUpdateCheck;
    return c;
}
}

QString RecoverWorkingDatabase()
{
    const QString path = WorkingDatabasePath();
    // A repair or a restore a crash stopped half-way may have left the shop under another
    // name: put back before the file is found missing.
    const QString recovered = DatabaseRepair::RecoverInterruptedSwap(path, settings().RootDir);
    if (!recovered.isEmpty())
        ui().status(QStringLiteral("Database ripristinato da < ") + recovered + QStringLiteral(" >"));
    return path;
}

void SetStartupUpdateCheck(StartupUpdateCheck check) { updateCheck() = check ? std::move(check) : localUpdateCheck; }

void RunStartupUpdateCheck()
{
    if (g_bBackupArchiveMode || settings().RootDir.isEmpty() || !updateCheck()) return;
    try {
        updateCheck()();
    } catch (...) {
        // The opening never depends on the update check.
    }
}

QString OpenWorkingDatabase(const QString& path, itfProgress* progress)
{
    g_objDatabase
        = LibraryGlobal::NewDatabase(NewDatabaseDefinition(), AppExeName(), DatabaseNotifyTarget(), nullptr, 0);
    g_nDBOpenMode = kDefaultDBOpenMode;
    // The access mode from the first statement: it decides the journal the file is opened
    // with (other computers may share it), and read only opens a file the user may not write
    // without writing anything to it, not even the list of connections.
    g_objDBEngine = NewDatabaseEngine();
    if (!FileExists(path)) {
        CreateDirectoryTree(path);
        g_objDBEngine->CreateDatabase(g_nDBOpenMode, path, 0, 0);
    }
    const std::shared_ptr<CurrencyInfo> currency = g_objDatabase->GetCurrency();
    if (currency && currency->Name(0) == QStringLiteral("Euro"))
        g_objDatabase->SetCurrency(std::make_shared<EuroCurrencyInfo>());
    else
        g_objDatabase->SetCurrency(std::make_shared<OtherCurrencyInfo>());
    g_objDBEngine->OpenDatabase(g_nDBOpenMode, path, 0, 0, nullptr, 5, 0, true, true, 0, -2);
    g_objDatabase->AttachEngine(g_objDBEngine, true, 0, 0, 0, progress);
    ApplyDatabaseSettings();
    // What a program that died left open goes before anyone works on the file.
    QStringList notices;
    if (!g_objDBEngine->SetAsideLog().isEmpty())
        notices << ForeignLogNotice(g_objDBEngine->SetAsideLog(), g_objDBEngine->SetAsideWork());
    notices << UndoAbandonedDocuments(*g_objDatabase).StatusText();
    notices.removeAll(QString());
    return notices.join(QStringLiteral(" - "));
}

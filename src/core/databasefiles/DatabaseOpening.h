#pragma once
// The opening of the working database, without a window: the shop an interrupted repair left
// under another name put back, the software-update check made before the opening, and the
// opening itself, which gives up what a program that died left open in the file. The start's
// windows (dialogs/Startup.h) ask what to do when the file is missing and show the progress.
#include <QString>
#include <functional>

class itfProgress;

// The working database's path, once a repair or a restore that a crash stopped half-way has
// had its shop put back under it (said on the status line).
QString RecoverWorkingDatabase();

// The software-update check made before the opening (outside the backup archive, with a
// working folder set): a package in the working folder's local "Updates" folder. Errors it
// raises are ignored. Tests replace it; null restores it.
using StartupUpdateCheck = std::function<void()>;
void SetStartupUpdateCheck(StartupUpdateCheck check);
void RunStartupUpdateCheck();

// Creates the file at `path` (and its folder) when it is missing, opens it into
// g_objDBEngine and g_objDatabase with the access settings, then sets aside a log that is
// not the file's own and gives up the documents a program that died had left open. Returns
// what it did so of its own accord, for the status line (empty when nothing). Raises
// AppError; the half-made objects are then the caller's to release.
QString OpenWorkingDatabase(const QString& path, itfProgress* progress);

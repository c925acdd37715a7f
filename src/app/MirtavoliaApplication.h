#pragma once
// The program's application object: an error that escapes an event handler is reported
// through ShowErrorDetails instead of ending the program. What it sets up that needs no
// window is in core/lifecycle/ProgramEnvironment.h.
#include "widgets/KeyboardRules.h"
#include <QApplication>

class MirtavoliaApplication final : public QApplication {
public:
    MirtavoliaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    InstalledKeyboardRules m_keyboardRules;
};

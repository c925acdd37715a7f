#pragma once
#include <QPointer>
// The keyboard as a person at the counter finds it in every window of the program, whatever
// the window and whether or not a window manager runs:
//  - Alt with a letter is a command of the window: it presses the control whose caption has
//    that letter underlined, and types nothing anywhere when no control has it. A text box,
//    a number box or a list would otherwise take the letter as typed, and Enter would store it.
//    Menus keep their own Alt letters; Ctrl+Alt (a letter reached through AltGr) still types.
//  - The keys always have a window: when the window that has them closes, the window under it
//    takes them (a modal window still open, else the one it was opened from, else the one
//    that had them before, else the main window), as a window manager gives them back. A bare
//    screen has none, and no key would reach the program until a click.

// Both rules on the application for as long as this object lives: the program's application
// object holds one for the whole run, a test for as long as it presses keys, so that the next
// test finds the application as it was. While one lives, another adds nothing.
class InstalledKeyboardRules {
public:
    InstalledKeyboardRules();
    ~InstalledKeyboardRules();
    InstalledKeyboardRules(const InstalledKeyboardRules&) = delete;
    InstalledKeyboardRules& operator=(const InstalledKeyboardRules&) = delete;

private:
    QPointer<QObject> m_altLetters;
    QPointer<QObject> m_keysKept;
};

#pragma once
// The underlined letters of a window, pressed with Alt as a person presses them: shown, made
// the active window, with the program's keyboard rules in place. Each control whose caption
// underlines a letter (a button, a check or option box, a label naming its box, a frame's
// title, a menu of the menu bar) must be the one that letter presses, and no Alt letter, its
// own or one no control has, may change what a box of the window holds.
#include <QString>
#include <QStringList>

class QWidget;

namespace altletters {

// What is wrong, one line a fault ("Alt+E: «&Esci» and «Arrotonda in &Eccesso»", "Alt+G in
// txtCodice changed it: \"\" -> \"g\""); empty when every letter does its work. A control
// pressed is only told so: its command does not run.
QStringList Faults(QWidget& window);

}

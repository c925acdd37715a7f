#pragma once
// The fiscal register switched on or off while the main window lies disabled behind a sale or
// supply window: by itself when its line is lost, or by a switch the main window still makes.
// The main window's device switches tell it here; the document windows, where the cashier is
// looking, listen while they are open.
#include <QObject>
#include <QString>

class RegisterNews : public QObject {
    Q_OBJECT
public:
    static RegisterNews& instance();

    // `told` is what the main window's status line says of the switch.
    void tell(bool on, const QString& told) { emit switched(on, told); }

signals:
    void switched(bool on, const QString& told);
};

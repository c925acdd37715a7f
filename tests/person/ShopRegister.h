#pragma once
// The shop's register on a pseudo-terminal, set in the program's settings as its register,
// switched on: the program talks to the simulator from its start. Made before the program runs.
#include "devices/simulators/RegisterSimulatorLine.h"
#include "devices/simulators/RegisterSimulators.h"
#include <QSettings>
#include <QString>

struct ShopRegister {
    RegisterSimulatorLine line {CreateRegisterSimulator(QStringLiteral("ellisse"))};

    ShopRegister()
    {
        QSettings ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Mirtavolia/Mirtavolia.ini"),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("Configuration/FiscalPrinterEnabled"), QStringLiteral("True"));
        ini.setValue(QStringLiteral("FiscalPrinterParam/Type"), QStringLiteral("3"));
        ini.setValue(QStringLiteral("FiscalPrinterParam/COMPortNumber"), QStringLiteral("1"));
        ini.setValue(QStringLiteral("Devices/COM1"), line.devicePath());
    }
};

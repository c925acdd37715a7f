#pragma once
// The register simulators by the names `mvtool` runs them under.
#include "RegisterSimulator.h"
#include <QStringList>
#include <memory>

QStringList RegisterSimulatorNames();
// Null for a name no simulator has (case does not matter).
std::shared_ptr<RegisterSimulator> CreateRegisterSimulator(const QString& name);

#pragma once
// A simulated register on a pseudo-terminal, reached by the drivers as COM1, with waits
// short enough for tests. Each test gets fresh settings, a scripted user interface and
// no driver in use.
#include "core/configuration/DeviceSettings.h"
#include "devices/fiscal/FiscalPrinterFactory.h"
#include "HeadlessGuard.h"
#include "devices/simulators/RegisterSimulatorLine.h"
#include "devices/fiscal/SerialRegisterDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class FiscalTest : public ::testing::Test {
protected:
    // The register's time-out. An answer bounded by it must arrive whole within it, and the
    // register answers from a thread of its own: on a busy machine that thread may be held
    // back for a long while, so the time-out is far longer than any answer takes.
    static constexpr int kTimeoutMs = 3000;
    // The time-out of an exchange meant to run out of time (a silent or held register, a line
    // that never completes an answer), so that waiting it out costs little. Set it only
    // around such exchanges: whether their answer comes late or never, they fail alike.
    static constexpr int kShortTimeoutMs = 300;
    // How far past the time-out such an exchange may end: room for a busy machine, still
    // well short of the usual time-out, which a driver ignoring the setting would take.
    static constexpr int kLateMs = 1500;
    // Waits for what the register's thread does end as soon as it is done, so they may be
    // long: a busy machine may hold that thread back.
    static constexpr int kWaitMs = 10000;

    void SetUp() override
    {
        settings().FiscalPrinterParam = FiscalPrinterSettings {};
        settings().FiscalPrinterParam.Timout = kTimeoutMs;
        settings().FiscalPrinterParam.CommandWait = 10;
    }
    void TearDown() override { InitFiscalPrinter(true); }

    // The short time-out, until the usual one is set again.
    static void useShortTimeout() { settings().FiscalPrinterParam.Timout = kShortTimeoutMs; }
    static void useUsualTimeout() { settings().FiscalPrinterParam.Timout = kTimeoutMs; }

    testenv::HeadlessGuard headless;
    std::shared_ptr<ScriptedUiServices> ui = headless.ui;
};

template <typename Simulator> class RegisterTest : public FiscalTest {
protected:
    void SetUp() override
    {
        FiscalTest::SetUp();
        sim = std::make_shared<Simulator>();
        line = std::make_unique<RegisterSimulatorLine>(sim);
        settingsStore().set(QStringLiteral("Devices"), QStringLiteral("COM1"), line->devicePath());
    }
    void TearDown() override
    {
        FiscalTest::TearDown();   // the driver's port closes before the line goes
        line.reset();
    }

    // The driver of `type` on COM1, created by the factory as the program does.
    itfFiscalPrinter& start(int32_t type)
    {
        settings().FiscalPrinterParam.Type = type;
        EXPECT_TRUE(InitFiscalPrinter(false));
        return FiscalPrinter();
    }

    // The commands the register has understood, once `count` of them have come (the
    // register works on its own thread).
    QList<QByteArray> commands(qsizetype count = 0)
    {
        QElapsedTimer t;
        t.start();
        while (sim->commands().size() < count && t.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return sim->commands();
    }

    // The bytes the register has received, once `count` of them have come.
    QByteArray fromProgram(qsizetype count)
    {
        QElapsedTimer t;
        t.start();
        while (line->fromProgram().size() < count && t.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return line->fromProgram();
    }

    std::shared_ptr<Simulator> sim;
    std::unique_ptr<RegisterSimulatorLine> line;
};

// Runs `call`, which must raise AppError; gives the error back.
inline AppError raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AppError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return AppError(0, QString(), QString());
}

inline int32_t driverError(int32_t code) { return AppError::object(code, QString(), QString()).number; }

// How long the program's side of the line may take to act on a byte the register sent
// (XOFF), however busy the machine: the system hands bytes across on a thread of its own.
constexpr int kLineTakesItMs = 250;

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values) b += char(v);
    return b;
}

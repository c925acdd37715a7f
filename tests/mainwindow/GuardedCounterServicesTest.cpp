// The counter services the main window registers: while a receipt is being sent, nothing
// switches the register (and so nothing releases its driver).
#include "mainwindow/GuardedCounterServices.h"
#include "mainwindow/CounterDevices.h"
#include "RegisterShop.h"
#include "core/configuration/DeviceSettings.h"
#include "base/PrintProgress.h"
#include "operations/ReceiptService.h"
#include "core/seams/RegisterNews.h"
#include "core/serial/SerialChannel.h"
#include "devices/fiscal/FiscalPrinterFactory.h"
#include "PtyPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace {

// The recording register, with a look at the services while the receipt is open.
class WatchedPrinter final : public itfFiscalPrinter {
public:
    explicit WatchedPrinter(RecordingPrinter& inner) : m_inner(inner) { }
    std::function<void()> whileOpen;
    void NewSession(int16_t decimals) override
    {
        m_inner.NewSession(decimals);
        if (whileOpen) whileOpen();
    }
    void EndSession() override { m_inner.EndSession(); }
    void CancelSession() override { m_inner.CancelSession(); }
    void SendData(Currency price, int16_t quantity, const QString& description, int16_t department) override
    {
        m_inner.SendData(price, quantity, description, department);
    }
    void SendMessage(const QString& text) override { m_inner.SendMessage(text); }
    void SendDisplay(const QString& text) override { m_inner.SendDisplay(text); }
    QString FiscalPrinterDescription() const override { return m_inner.FiscalPrinterDescription(); }
    void SetParameters(const QVariantList& p) override { m_inner.SetParameters(p); }

private:
    RecordingPrinter& m_inner;
};

class GuardedCounter : public RegisterShop {
protected:
    GuardedCounter()
        : watched(printer),
          devices({}, ReceiptService([this]() -> itfFiscalPrinter& { return watched; }, SilentPrintProgress)),
          guarded(devices)
    {
        settings().FiscalPrinterParam = FiscalPrinterSettings {};
        article(QStringLiteral("A"));
        setCounterServices(&guarded);
    }

    RecordingPrinter printer;
    WatchedPrinter watched;
    CounterDevices devices;
    GuardedCounterServices guarded;
};

}   // namespace

TEST_F(GuardedCounter, TheRegisterCannotBeSwitchedWhileAReceiptIsOpen)
{
    bool openDuring = false;
    watched.whileOpen = [&] {
        openDuring = guarded.ReceiptOpen();
        counterServices()->SetFiscalPrinter(false);   // the toolbar, clicked while the sale waits
    };
    const qint64 sale = sell({{"A", 1, "5.00"}});
    EXPECT_TRUE(counterServices()->Send_Scontrino(*saleRows(sale)));
    EXPECT_TRUE(openDuring);
    EXPECT_FALSE(guarded.ReceiptOpen());
    ASSERT_FALSE(printer.calls.isEmpty());
    EXPECT_EQ(printer.calls.last(), QStringLiteral("EndSession"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("Lo scontrino è in corso di emissione")));
    EXPECT_FALSE(log().contains(QStringLiteral("STATUS: Registratore di cassa disattivato")));
}

TEST_F(GuardedCounter, AReceiptThatFailsStillClosesTheCount)
{
    printer.failAtRow = 1;
    prompts->addAnswer(QStringLiteral("OK"));   // the driver's error
    prompts->addAnswer(QStringLiteral("No"));   // no retry
    prompts->addAnswer(QStringLiteral("OK"));
    const qint64 sale = sell({{"A", 1, "5.00"}});
    EXPECT_FALSE(counterServices()->Send_Scontrino(*saleRows(sale)));
    EXPECT_FALSE(guarded.ReceiptOpen());
    // Now the switch works again.
    prompts->clearLog();
    counterServices()->SetFiscalPrinter(false);
    EXPECT_TRUE(log().contains(QStringLiteral("STATUS: Registratore di cassa disattivato")));
}

// The register's line lost in the middle of a receipt: the receipt keeps the driver to its
// end, and its end switches the register off at once, before the sale that sent it goes on:
// the loss is told once, at that one moment (the windows' notice and beep with it), never at
// the next look of a timer that may fall anywhere in the questions that follow.
TEST_F(GuardedCounter, ALineLostDuringAReceiptIsToldTheMomentTheReceiptEnds)
{
    PtyPair registerLine;
    store->set(QStringLiteral("Devices"), QStringLiteral("COM1"), registerLine.devicePath());
    settings().FiscalPrinterParam.Type = RegisterType::Ellisse;
    settings().FiscalPrinterParam.COMPortNumber = 1;
    struct Released {
        ~Released() { (void)InitFiscalPrinter(true); }
    } released;   // whatever the test reaches, no driver outlives it
    devices.Switches().SetFiscalPrinter(true);
    ASSERT_TRUE(FiscalPrinterActive());
    QObject listener;
    QStringList told;
    QObject::connect(&RegisterNews::instance(), &RegisterNews::switched, &listener,
                     [&told](bool on, const QString& why) { told << (on ? QStringLiteral("on: ") : QString()) + why; });
    QPointer<SerialChannel> line = FiscalPrinter().Line();
    ASSERT_TRUE(line);
    watched.whileOpen = [&] {
        registerLine.hangUp();
        QElapsedTimer t;
        t.start();
        while (line && line->isOpen() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(line && !line->isOpen()) << "the hang-up was never seen";
        QCoreApplication::processEvents();   // the line's loss, heard while the receipt holds the driver
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_TRUE(FiscalPrinterActive()) << "the driver went from under the receipt";
    };
    const qint64 sale = sell({{"A", 1, "5.00"}});
    EXPECT_TRUE(counterServices()->Send_Scontrino(*saleRows(sale)));

    EXPECT_EQ(told,
              QStringList {QStringLiteral("Registratore di cassa disattivato: La porta COM1 non è più "
                                          "disponibile (linea interrotta): è stata chiusa")});
    EXPECT_FALSE(FiscalPrinterActive());
    EXPECT_FALSE(devices.Switches().State(CounterDevice::FiscalPrinter).on);
    EXPECT_FALSE(settings().FiscalPrinterEnabled);
}

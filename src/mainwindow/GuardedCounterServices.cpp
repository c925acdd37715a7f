#include "GuardedCounterServices.h"
#include "CounterDevices.h"
#include "core/helpers/SystemHelpers.h"
#include "core/lifecycle/ErrorReporting.h"
#include "base/UiServices.h"

// A receipt being sent; its end lets the switches act on what happened to the register meanwhile.
class GuardedCounterServices::Open {
public:
    explicit Open(GuardedCounterServices& services) : m_services(services) { ++m_services.m_receipts; }
    ~Open()
    {
        if (--m_services.m_receipts > 0) return;
        try {
            m_services.m_devices.Switches().ReceiptEnded();
        } catch (...) {
            ShowErrorDetails(CurrentError());
        }
    }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

private:
    GuardedCounterServices& m_services;
};

GuardedCounterServices::GuardedCounterServices(CounterDevices& devices) : m_devices(devices)
{
    m_devices.Switches().SetReceiptOpen([this] { return ReceiptOpen(); });
}

GuardedCounterServices::~GuardedCounterServices()
{
    m_devices.Switches().SetReceiptOpen({});
    if (counterServices() == this) setCounterServices(nullptr);
}

bool GuardedCounterServices::Send_Scontrino(TableData& rows)
{
    Open open(*this);
    return m_devices.Send_Scontrino(rows);
}

void GuardedCounterServices::ReprintReceipt(TableData* sales)
{
    Open open(*this);
    m_devices.Receipts().ReprintReceipt(sales);
}

void GuardedCounterServices::SetBarcodeControl(std::shared_ptr<BarcodeTarget> box)
{
    m_devices.SetBarcodeControl(std::move(box));
}

void GuardedCounterServices::SetFiscalPrinter(bool on)
{
    if (ReceiptOpen()) {
        ui().msgBox(QStringLiteral("Lo scontrino è in corso di emissione sul registratore di cassa: "
                                   "il registratore resta com'è"),
                    Msg::Exclamation, AppTitle());
        return;
    }
    m_devices.SetFiscalPrinter(on);
}

void GuardedCounterServices::SetBarcodeReader(bool on) { m_devices.SetBarcodeReader(on); }
void GuardedCounterServices::SetBalance(bool on) { m_devices.SetBalance(on); }
void GuardedCounterServices::mnuPrintLabel_Click() { m_devices.mnuPrintLabel_Click(); }

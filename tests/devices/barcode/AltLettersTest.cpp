// The reader's options with Alt and a letter: each underlined letter presses its own control,
// the filter script's buttons included, and no Alt letter types into a box.
#include "AltLetters.h"
#include "HeadlessGuard.h"
#include "core/configuration/DeviceSettings.h"
#include "core/seams/MainWindowServices.h"
#include "devices/barcode/ui/frmOptionsBarcode.h"
#include <QWidget>
#include <gtest/gtest.h>

namespace {
class MainWindowBehind : public MainWindowServices {
public:
    QWidget* mainWidget() override { return &widget; }
    bool OptionsActive() const override { return active; }
    void SetOptionsActive(bool a) override { active = a; }
    void SetStatusMsg(const QString&) override { }
    void ReleaseDatabase() override { }
    void RefreshDetailView() override { }
    QWidget widget;
    bool active = false;
};
}   // namespace

TEST(BarcodeAltLetters, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    testenv::HeadlessGuard headless;
    MainWindowBehind main;
    setMainWindowServices(&main);
    LoadBarcodeReaderParam();
    {
        frmOptionsBarcode options;
        EXPECT_EQ(altletters::Faults(options), QStringList());
    }
    setMainWindowServices(nullptr);
}

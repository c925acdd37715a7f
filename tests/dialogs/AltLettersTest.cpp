// The shared windows with Alt and a letter, as a person at the counter presses them: each
// underlined letter presses its own control, and no Alt letter types into a box.
#include "AltLetters.h"
#include "StartupTestSupport.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmDateSetting.h"
#include "dialogs/frmFromDateToDate.h"
#include "dialogs/frmMsgBeep.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmOptionsAdvanced.h"
#include "dialogs/frmOptionsRound.h"
#include "dialogs/frmPassword.h"
#include "dialogs/frmSearchText.h"
#include "dialogs/frmSelectDir.h"
#include "dialogs/frmSelectOper.h"
#include "dialogs/frmShowException.h"
#include <QCheckBox>
#include <functional>

namespace {
class AltLetters : public startuptest::StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        setMainWindowServices(&mainWindow);
    }
    startuptest::FakeMainWindow mainWindow;
};
}   // namespace

TEST_F(AltLetters, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const std::vector<Case> cases {
        {"frmOptions", [] { return std::make_unique<frmOptions>(); }},
        {"frmOptionsAdvanced", [] { return std::make_unique<frmOptionsAdvanced>(); }},
        {"frmOptionsRound", [] { return std::make_unique<frmOptionsRound>(); }},
        {"frmPassword", [] { return std::make_unique<frmPassword>(); }},
        {"frmPassword changing the password",
         [] {
             auto w = std::make_unique<frmPassword>();
             w->findChild<QCheckBox*>(QStringLiteral("chkNew"))->setChecked(true);
             return w;
         }},
        {"frmSelectOper", [] { return std::make_unique<frmSelectOper>(); }},
        {"frmSelectDir", [] { return std::make_unique<frmSelectDir>(); }},
        {"frmSearchText", [] { return std::make_unique<frmSearchText>(); }},
        {"frmFromDateToDate", [] { return std::make_unique<frmFromDateToDate>(); }},
        {"frmDateSetting", [] { return std::make_unique<frmDateSetting>(); }},
        {"frmShowException", [] { return std::make_unique<frmShowException>(); }},
        {"frmAbout", [] { return std::make_unique<frmAbout>(); }},
        {"frmMsgBeep", [] { return std::make_unique<frmMsgBeep>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> window = c.make();
        EXPECT_EQ(altletters::Faults(*window), QStringList()) << c.window;
    }
}

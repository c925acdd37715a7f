// The card windows with Alt and a letter: each underlined letter presses its own control, and
// no Alt letter types into a box, the code box of a keyboard reader included.
#include "AltLetters.h"
#include "HeadlessGuard.h"
#include "core/configuration/DeviceSettings.h"
#include "devices/cards/modMagneticDev.h"
#include "devices/cards/ui/frmMagneticDev.h"
#include "devices/cards/ui/frmMagneticOptions.h"
#include <gtest/gtest.h>

TEST(CardAltLetters, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    testenv::HeadlessGuard headless;
    LoadMagneticDevSettings();
    {
        frmMagneticOptions options;
        EXPECT_EQ(altletters::Faults(options), QStringList()) << "frmMagneticOptions";
    }
    ::settings().MagneticDevParam.Type = MagneticDevType::KeyboardEmulation;
    ::settings().MagneticDevParam.COMPortNumber = 0;
    {
        frmMagneticDev card;
        EXPECT_EQ(altletters::Faults(card), QStringList()) << "frmMagneticDev";
    }
    InitMagneticDevice(true);
}

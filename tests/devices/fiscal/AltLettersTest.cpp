// The register's windows with Alt and a letter: each underlined letter presses its own
// control, for every register type the options offer, and no Alt letter types into a box.
#include "AltLetters.h"
#include "ComponentFixture.h"
#include "devices/fiscal/ui/frmEllisseTest.h"
#include "devices/fiscal/ui/frmFiscalOptions.h"
#include <QComboBox>

namespace {
class FiscalAltLetters : public ComponentTest { };
}

TEST_F(FiscalAltLetters, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    frmFiscalOptions options;
    auto* types = options.findChild<QComboBox*>(QStringLiteral("cmbRegType"));
    ASSERT_TRUE(types);
    for (int i = 0; i < types->count(); ++i) {
        types->setCurrentIndex(i);
        EXPECT_EQ(altletters::Faults(options), QStringList()) << types->itemText(i).toStdString();
    }
    frmEllisseTest console;
    EXPECT_EQ(altletters::Faults(console), QStringList()) << "frmEllisseTest";
}

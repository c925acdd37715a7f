#include "RegisterFixture.h"
#include "devices/simulators/DsProgressSimulator.h"

namespace {
constexpr int EOT = 0x04, CR = 0x0D;

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text), QLocale::c()); }
}

using DsProgress = RegisterTest<DsProgressSimulator>;

TEST_F(DsProgress, KeyCommandsEndedByCr)
{
    settings().FiscalPrinterParam.DescriptionLen = 40;
    itfFiscalPrinter& printer = start(RegisterType::DSProgress);
    printer.NewSession(2);
    printer.SendData(money("1.20"), 2, QStringLiteral("Pane"), 4);
    printer.SendData(money("1.20"), -2, QStringLiteral("Pane"), 4);   // a return
    printer.SendData(money("-0.5"), 1, QString(), 0);   // a return, no description
    printer.SendData(money("1"), 1, QStringLiteral("Formaggio grattugiato stagionato"), 9);   // cut to 22
    printer.EndSession();
    printer.CancelSession();
    const QList<QByteArray> expected = {
        "KXCL", "KR240R4PANE", "KR-240R4PANE", "KR-50R0", "KR100R9FORMAGGIO GRATTUGIATO", "KRT1", "KXCL",
    };
    EXPECT_EQ(commands(expected.size()), expected);
    EXPECT_TRUE(line->fromProgram().startsWith("KXCL\rKR240R4PANE\r"));
}

// The register has keys for departments 0 to 9: an article of a higher department is still
// sold, on key 0, never refused and never sent as a key the register lacks ("R12").
TEST_F(DsProgress, DepartmentsAboveNineGoOutOnKeyZero)
{
    itfFiscalPrinter& printer = start(RegisterType::DSProgress);
    printer.NewSession(2);
    const std::pair<int16_t, QByteArray> cases[] = {
        {9, "KR100R9"}, {10, "KR100R0"}, {12, "KR100R0"}, {99, "KR100R0"}, {32767, "KR100R0"},
    };
    for (const auto& [department, _] : cases) printer.SendData(money("1"), 1, QString(), department);
    QList<QByteArray> expected = {"KXCL"};
    QByteArray wire = "KXCL\r";
    for (const auto& [_, command] : cases) {
        expected += command;
        wire += command + '\r';
    }
    EXPECT_EQ(commands(expected.size()), expected);
    EXPECT_EQ(line->fromProgram(), wire);
}

TEST_F(DsProgress, ANegativeDepartmentIsRefusedUnsent)
{
    itfFiscalPrinter& printer = start(RegisterType::DSProgress);
    printer.NewSession(2);
    const AppError e = raised([&] { printer.SendData(money("1"), 1, QString(), -1); });
    EXPECT_EQ(e.number, driverError(3));
    EXPECT_EQ(e.source, QStringLiteral("DSProgress"));
    EXPECT_EQ(e.description, QStringLiteral("Codice: 3\r\rReparto -1 non gestito dal registratore di cassa"));
    printer.SendData(money("1"), 1, QString(), 1);
    EXPECT_EQ(commands(2), (QList<QByteArray> {"KXCL", "KR100R1"}));
}

TEST_F(DsProgress, AnAnswerInPiecesIsJoinedUntilItsEnd)
{
    itfFiscalPrinter& printer = start(RegisterType::DSProgress);
    printer.NewSession(2);
    // Pauses shorter than half the time-out keep the answer going (far shorter: a busy
    // machine may hold the register's side back a while, and the whole answer must come
    // within the time-out).
    sim->replaceNextAnswer(SimulatorOutput {{0, "OK"}, {30, bytes({EOT})}, {30, bytes({CR})}});
    printer.SendData(money("1"), 1, QString(), 1);

    // A longer pause ends the answer before its end has come, though the end would still come
    // within the time-out. Well longer, and well within: the driver too may be held back, and
    // look for the next piece only once it is there.
    sim->replaceNextAnswer(SimulatorOutput {{0, "OK"}, {kTimeoutMs * 2 / 3, bytes({EOT, CR})}});
    const AppError e = raised([&] { printer.SendData(money("1"), 1, QString(), 1); });
    EXPECT_EQ(e.description, QStringLiteral("Codice: 3\r\rErrore di comunicazione in invio dei dati (reparto 1)"));
}

TEST_F(DsProgress, FailuresCarryTheCodeOfTheirOperation)
{
    itfFiscalPrinter& printer = start(RegisterType::DSProgress);
    // Each answer below lacks its end, which the driver waits half the time-out for.
    useShortTimeout();
    sim->replaceNextAnswer(bytes({CR}));   // no EOT before the CR
    EXPECT_EQ(raised([&] { printer.NewSession(2); }).description,
              QStringLiteral("Codice: 1\r\rErrore di comunicazione con il registratore di cassa (COM1-9600,n,8,1)"));
    useUsualTimeout();
    printer.NewSession(2);
    useShortTimeout();
    sim->replaceNextAnswer(bytes({EOT}));
    EXPECT_EQ(raised([&] { printer.EndSession(); }).description,
              QStringLiteral("Codice: 2\r\rErrore di comunicazione in chiusura dello scontrino"));
    sim->replaceNextAnswer("x");
    EXPECT_EQ(raised([&] { printer.CancelSession(); }).description,
              QStringLiteral("Codice: 4\r\rErrore di comunicazione in annullamento dello scontrino"));
}

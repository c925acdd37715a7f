// A sale's receipt on a simulated ELLISSE register over a pseudo-terminal, through the
// driver the register switch creates: the register hears the very receipt that the sale's
// rows make, and a register that fails is left as the failure found it.
#include "RegisterShop.h"
#include "SentReceipt.h"
#include "core/configuration/DeviceSettings.h"
#include "devices/simulators/EllisseSimulator.h"
#include "devices/fiscal/FiscalPrinterFactory.h"
#include "base/PrintProgress.h"
#include "devices/simulators/RegisterSimulatorLine.h"
#include "devices/simulators/RegisterSimulators.h"
#include "operations/ReceiptService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

class ReceiptOnRegister : public RegisterShop {
protected:
    static constexpr int kTimeoutMs = 3000;

    ReceiptOnRegister()
    {
        settings().FiscalPrinterParam = FiscalPrinterSettings {};
        settings().FiscalPrinterParam.Type = RegisterType::Ellisse;
        // The register answers from a thread of its own, which a busy machine may hold back:
        // an answer must come whole within the time-out, so it is far longer than one takes.
        settings().FiscalPrinterParam.Timout = kTimeoutMs;
        settings().FiscalPrinterParam.CommandWait = 10;
        article(QStringLiteral("A"));
        article(QStringLiteral("B"), QStringLiteral("R2"));
    }
    ~ReceiptOnRegister() override { (void)InitFiscalPrinter(true); }

    // A register of its own on COM1, with the driver switched on.
    std::unique_ptr<RegisterSimulatorLine> switchOn(const std::shared_ptr<RegisterSimulator>& sim)
    {
        (void)InitFiscalPrinter(true);
        auto line = std::make_unique<RegisterSimulatorLine>(sim);
        store->set(QStringLiteral("Devices"), QStringLiteral("COM1"), line->devicePath());
        EXPECT_TRUE(InitFiscalPrinter(false));
        return line;
    }

    // The commands the register understood, once no more come: none for a generous while,
    // as the register records them on its own thread.
    static QList<QByteArray> settled(RegisterSimulator& sim)
    {
        QElapsedTimer t, quiet;
        t.start();
        quiet.start();
        qsizetype seen = -1;
        while (t.elapsed() < 10000) {
            const qsizetype now = sim.commands().size();
            if (now != seen) {
                seen = now;
                quiet.restart();
            } else if (quiet.elapsed() >= 500) {
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return sim.commands();
    }
};

TEST_F(ReceiptOnRegister, TheRegisterHearsTheReceiptOfTheSaleRows)
{
    const qint64 s = sell({{"A", 3, "10.00"}, {"B", 2, "25.00"}, {"A", 1, "0.40"}});

    // What the register hears for the rows the sale should make, sent straight to it.
    auto expectedSim = std::make_shared<EllisseSimulator>();
    auto expectedLine = switchOn(expectedSim);
    SendFiscalReceipt(FiscalPrinter(), 2,
                      {{eur("12.50"), 2, QStringLiteral("Articolo B"), 2},
                       {eur("10.00"), 1, QStringLiteral("Articolo A"), 1},
                       {eur("0.40"), 1, QStringLiteral("Articolo A"), 1}});
    const QList<QByteArray> expected = settled(*expectedSim);
    ASSERT_FALSE(expected.isEmpty());

    auto sim = std::make_shared<EllisseSimulator>();
    auto line = switchOn(sim);
    EXPECT_TRUE(ReceiptService().Send_Scontrino(*saleRows(s)));
    EXPECT_EQ(settled(*sim), expected);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ReceiptOnRegister, ARegisterThatDoesNotAnswerFailsTheReceiptAndTheSaleStays)
{
    const qint64 s = sell({{"A", 1, "4.00"}});
    auto sim = std::make_shared<EllisseSimulator>();
    auto line = switchOn(sim);
    line->setPowered(false);
    prompts->addAnswer(QStringLiteral("OK"));

    // Waiting out a short time-out is enough: nothing answers meanwhile.
    settings().FiscalPrinterParam.Timout = 300;
    EXPECT_FALSE(ReceiptService().Send_Scontrino(*saleRows(s)));
    settings().FiscalPrinterParam.Timout = kTimeoutMs;
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(
        QStringLiteral("Si e' verificato un errore durante l'emissione dello scontrino:\r\rCodice: 1\r\r")));
    EXPECT_EQ(saleRows(s)->RowCount(), 1);

    // Back on, the same sale prints.
    line->setPowered(true);
    sim->clearCommands();
    EXPECT_TRUE(ReceiptService().Send_Scontrino(*saleRows(s)));
    EXPECT_FALSE(settled(*sim).isEmpty());
}

TEST_F(ReceiptOnRegister, ARefusedRowLeavesTheReceiptAsTheRegisterHasIt)
{
    const qint64 s = sell({{"A", 1, "4.00"}});
    auto sim = std::make_shared<EllisseSimulator>();
    auto line = switchOn(sim);
    sim->replaceNextAnswer(QByteArray(1, 0x06));   // the receipt opens
    sim->replaceNextAnswer(QByteArray(1, 0x15));   // the row's first key is refused
    prompts->addAnswer(QStringLiteral("OK"));

    EXPECT_FALSE(ReceiptService().Send_Scontrino(*saleRows(s)));
    // Opened, one key refused; neither the clear key that would void it nor the total key.
    EXPECT_EQ(settled(*sim), (QList<QByteArray> {"064", "052"}));
    EXPECT_FALSE(prompts->hasAnswers());
}

// Every register family the program drives over a serial line hears a sale's rows in its own
// commands, each row's amount in whole cents, a half cent going up.
struct Family {
    int32_t type;
    const char* simulator;
    QList<QByteArray> commands;
};
void PrintTo(const Family& f, std::ostream* os) { *os << f.simulator << " type " << f.type; }

class ReceiptOnEveryRegister : public ReceiptOnRegister, public ::testing::WithParamInterface<Family> { };

TEST_P(ReceiptOnEveryRegister, HearsEachRowInCentsAHalfCentGoingUp)
{
    settings().FiscalPrinterParam.Type = GetParam().type;
    const qint64 s = sell({{"A", 1, "1.005"}, {"B", 1, "0.125"}, {"A", 1, "2.994"}});
    const std::shared_ptr<RegisterSimulator> sim = CreateRegisterSimulator(QString::fromLatin1(GetParam().simulator));
    ASSERT_NE(sim, nullptr);
    auto line = switchOn(sim);
    EXPECT_TRUE(ReceiptService().Send_Scontrino(*saleRows(s)));
    EXPECT_EQ(settled(*sim), GetParam().commands);
    EXPECT_TRUE(boxes().isEmpty());
}

// The receipt's rows, 2,994 and 1,005 of article A (department 1) and 0,125 of B (department
// 2), as 2,99, 1,01 and 0,13 in each register's own words.
INSTANTIATE_TEST_SUITE_P(
    Families, ReceiptOnEveryRegister,
    ::testing::Values(
        Family {0,
                "crf4600",
                {"t!1", "p!3", "q!0", "q\"10!1$2.99!1      4ARTICOLO A          ",
                 "q\"10!1$1.01!1      4ARTICOLO A          ", "q\"10!1#.13!1      4ARTICOLO B          ", "q\"50 ",
                 "t!0"}},
        // Keys: the digits of each amount, then its department's key; the total.
        Family {
            3, "ellisse", {"064", "050", "057", "057", "071", "049", "048", "049", "071", "049", "051", "072", "005"}},
        Family {4,
                "ellisse",
                {"700p000000029901000000000000000000000000                00", "700", "000",
                 "5100-ARTICOLO A                     0", "7000000000010101000000000000000000000000                00",
                 "700", "000", "5100-ARTICOLO A                     0",
                 "7000000000001302000000000000000000000000                00", "700", "000",
                 "5100-ARTICOLO B                     0", "7400000000000010000000000000000000000000", "740", "000"}},
        Family {7,
                "sax",
                {"F", "000N", "001R01ARTICOLO A     00000299", "002R01ARTICOLO A     00000101",
                 "003R02ARTICOLO B     00000013", "004T 0        0"}},
        Family {8, "dsprogress", {"KXCL", "KR299R1ARTICOLO A", "KR101R1ARTICOLO A", "KR13R2ARTICOLO B", "KRT1"}},
        Family {
            10,
            "sarema",
            {"K", "\"Articolo A\"1*00000299H1R", "\"Articolo A\"1*00000101H1R", "\"Articolo B\"1*00000013H2R", "1T"}},
        Family {11,
                "sweda",
                {"KXCL", "KX00000299R1Articolo A", "KX00000101R1Articolo A", "KX00000013R2Articolo B", "KXT1"}}),
    [](const ::testing::TestParamInfo<Family>& info) {
        return std::string(info.param.simulator) + "_type" + std::to_string(info.param.type);
    });

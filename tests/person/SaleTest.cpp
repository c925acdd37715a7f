// A sale rung up as a person does it at the counter.
#include "CounterProgram.h"
#include "ShopRegister.h"
#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <cstdio>
#include <memory>

namespace {
class PersonAtCounter : public CounterProgram {
protected:
    // From the main window to a sale of two lines, one of three pieces, paid in part with a
    // voucher: the sale window is back on top, not yet confirmed.
    void ringUpSale();
};

QLineEdit* codeBox()
{
    QWidget* w = Person::modal();
    return w ? w->findChild<QLineEdit*>(QStringLiteral("txtCode_Articolo")) : nullptr;
}

int gridRows()
{
    QWidget* w = Person::modal();
    auto* grid = w ? w->findChild<QTableView*>() : nullptr;
    return grid && grid->model() ? grid->model()->rowCount() : -1;
}

// The sale window's receipt tick and its word on the register.
QCheckBox* fiscalTick()
{
    QWidget* w = Person::modal();
    return w ? w->findChild<QCheckBox*>(QStringLiteral("chkFiscalRecord")) : nullptr;
}

QString registerWord()
{
    QWidget* w = Person::modal();
    auto* shown = w ? w->findChild<QLabel*>(QStringLiteral("lblRegistratore")) : nullptr;
    return shown && shown->isVisible() ? shown->text() : QString();
}

// No receipt is promised: the tick unticked and greyed, and the reason on the window.
bool registerSeenOff()
{
    QCheckBox* tick = fiscalTick();
    return tick && !tick->isChecked() && !tick->isEnabled()
        && registerWord().contains(QStringLiteral("linea interrotta"));
}

// The customer picked from the list the sale window opens with.
void pickCustomer(Person& person) { person.picks(QStringLiteral("the customer's pick list"), QStringLiteral("Rossi")); }

}   // namespace

void PersonAtCounter::ringUpSale()
{
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Vendita...")});
    });
    pickCustomer(person);
    person.when(
        "the sale window", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] { Person::type(QStringLiteral("1001\n")); });
    // The reader hands the codes over one after the other, each ended by Enter.
    person.when(
        "the first line", [] { return gridRows() == 1; },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            EXPECT_TRUE(codeBox()->text().isEmpty());
            Person::type(QStringLiteral("1002\n"));
        });
    person.when(
        "the second line", [] { return gridRows() == 2; },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            Person::key(Qt::Key_F5);
        });
    person.when(
        "the quantity asked",
        // Shown is not yet taking the keys: until it is, they would go to the code box under it.
        [] { return qobject_cast<QInputDialog*>(Person::modal()) != nullptr; },
        [] {
            ASSERT_TRUE(qobject_cast<QLineEdit*>(Person::focus()));
            EXPECT_EQ(Person::focus()->window(), Person::modal());
            EXPECT_TRUE(Person::focus()->isEnabled());
            // Qt's own buttons speak Italian, as the captions around them.
            QStringList captions;
            for (QAbstractButton* b : QApplication::activeModalWidget()->findChildren<QAbstractButton*>())
                captions << b->text().remove(u'&');
            captions.sort();
            EXPECT_EQ(captions, (QStringList {QStringLiteral("Annulla"), QStringLiteral("OK")}));
            Person::key(Qt::Key_A, Qt::ControlModifier);
            Person::type(QStringLiteral("3\n"));
        });
    person.when(
        "the quantity in the file",
        [this] {
            return Person::modalIs(QStringLiteral("frmVendite"))
                && value(QStringLiteral("SELECT ValoreScarico FROM ScaricoArticoli s JOIN Articoli a ON a.OID = "
                                        "s.objParent WHERE a.Codice = '1002'"))
                       .toDouble()
                == 3.0;
        },
        [] { Person::click(QStringLiteral("Buoni")); });
    person.when(
        "the customer's vouchers", [] { return Person::modalIs(QStringLiteral("PickRowDialog")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when(
        "the question on the voucher", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_TRUE(Person::messageText().startsWith(QStringLiteral("Vuoi usare il buono [Buono 5]")))
                << Person::messageText().toStdString();
            Person::answerBox(QStringLiteral("Sì"));
        });
    person.when("the sale window again", [] { return Person::modalIs(QStringLiteral("frmVendite")); });
}

TEST_F(PersonAtCounter, SaleWindowFromTheMenuTakesACodeTypedWithEnter)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Vendita...")});
    });
    pickCustomer(person);
    person.when(
        "the sale window", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] {
            QWidget* sale = Person::modal();
            EXPECT_TRUE(sale->isEnabled());
            EXPECT_FALSE(MainWindow()->isEnabled());
            ASSERT_TRUE(codeBox());
            EXPECT_TRUE(codeBox()->isEnabled());
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            Person::type(QStringLiteral("1001\n"));
        });
    person.when(
        "the line in the grid", [] { return gridRows() == 1; },
        [this] {
            EXPECT_EQ(
                column(QStringLiteral("SELECT a.Codice FROM ScaricoArticoli s JOIN Articoli a ON a.OID = s.objParent")),
                QVariantList {QStringLiteral("1001")});
        });
    runProgram();
}

// The whole sale as the counter rings it up: two codes, a quantity changed, a voucher, the
// payment, and the receipt printed by the register.
TEST_F(PersonAtCounter, SaleWithQuantityVoucherAndPaymentReachesTheRegister)
{
    ShopRegister shopRegister;
    logIn();
    ringUpSale();
    person.when(
        "the sale window again", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            Person::click(QStringLiteral("Conferma"));
        });
    person.picks(QStringLiteral("the kind of payment"), QStringLiteral("Contanti"),
                 QStringLiteral("Seleziona - Tipi Pagamento"));
    person.when(
        "the payment", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] {
            EXPECT_TRUE(Person::modal()->isEnabled());
            Person::click(QStringLiteral("OK"));
        });
    person.when("the sale completed",
                [this] { return value(QStringLiteral("SELECT count(*) FROM Vendite WHERE Completato")).toInt() == 1; });
    runProgram();

    EXPECT_EQ(column(QStringLiteral("SELECT a.Codice || ' x' || s.ValoreScarico FROM ScaricoArticoli s JOIN Articoli a "
                                    "ON a.OID = s.objParent ORDER BY a.Codice")),
              (QVariantList {QStringLiteral("1001 x1.0"), QStringLiteral("1002 x3.0")}));
    EXPECT_EQ(value(QStringLiteral("SELECT ImportoUtilizzato FROM BuoniClienti")).toDouble(), 5.0);
    // The register speaks prices and codes only: the receipt reached it when it took commands.
    EXPECT_FALSE(shopRegister.line.simulator().commands().isEmpty()) << shopRegister.line.fromProgram().toStdString();
}

// The register's line ends while a sale is rung up: the sale window, where the cashier is
// looking, says so at once and promises no receipt; the sale confirmed goes through without
// one and without a word about it, and so does the next.
TEST_F(PersonAtCounter, ARegisterLineLostDuringASaleIsSeenInTheSaleWindow)
{
    ShopRegister shopRegister;
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Vendita...")});
    });
    pickCustomer(person);
    person.when(
        "the sale window, the receipt ticked",
        [] { return Person::modalIs(QStringLiteral("frmVendite")) && fiscalTick() && fiscalTick()->isChecked(); },
        [] {
            EXPECT_TRUE(fiscalTick()->isEnabled());
            EXPECT_TRUE(registerWord().isEmpty());
            Person::type(QStringLiteral("1001\n"));
        });
    person.when(
        "the line in the grid", [] { return gridRows() == 1; }, [&shopRegister] { shopRegister.line.hangUp(); });
    person.when("the register seen off in the sale window", &registerSeenOff, [] {
        EXPECT_TRUE(registerWord().startsWith(QStringLiteral("Registratore di cassa disattivato: La porta COM1")))
            << registerWord().toStdString();
        EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
        // Greyed, the tick is not to be had by its key either.
        Person::key(Qt::Key_F4);
        EXPECT_FALSE(fiscalTick()->isChecked());
        Person::click(QStringLiteral("Conferma"));
    });
    person.picks(QStringLiteral("the kind of payment"), QStringLiteral("Contanti"),
                 QStringLiteral("Seleziona - Tipi Pagamento"));
    person.when(
        "the payment", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when(
        "the next sale, still without the register",
        [this] {
            return Person::modalIs(QStringLiteral("frmVendite")) && gridRows() == 0
                && value(QStringLiteral("SELECT count(*) FROM Vendite WHERE Completato")).toInt() == 1;
        },
        [] {
            EXPECT_TRUE(registerSeenOff()) << registerWord().toStdString();
            Person::type(QStringLiteral("1002\n"));
        });
    person.when(
        "the next sale's line", [] { return gridRows() == 1; }, [] { Person::click(QStringLiteral("Conferma")); });
    person.when(
        "the next payment", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when("both sales completed", [this] {
        return Person::modalIs(QStringLiteral("frmVendite"))
            && value(QStringLiteral("SELECT count(*) FROM Vendite WHERE Completato")).toInt() == 2;
    });
    runProgram(60000);
    EXPECT_TRUE(shopRegister.line.simulator().commands().isEmpty()) << shopRegister.line.fromProgram().toStdString();
}

// The line ends while the receipt is being sent: the receipt fails as any register failure
// does, the sale stays recorded and the cashier is told; the next sale promises no receipt.
TEST_F(PersonAtCounter, ARegisterLineLostDuringTheReceiptLeavesTheSaleRecordedAndTold)
{
    ShopRegister shopRegister;
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Vendita...")});
    });
    pickCustomer(person);
    person.when(
        "the sale window", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] { Person::type(QStringLiteral("1001\n")); });
    person.when(
        "the line in the grid", [] { return gridRows() == 1; },
        [&shopRegister] {
            // The register stops answering: the receipt waits for it, long enough to pull its line.
            shopRegister.line.setPowered(false);
            Person::click(QStringLiteral("Conferma"));
        });
    person.picks(QStringLiteral("the kind of payment"), QStringLiteral("Contanti"),
                 QStringLiteral("Seleziona - Tipi Pagamento"));
    person.when(
        "the payment", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when(
        "the receipt under way",
        [] {
            QWidget* sale = Person::modal(QStringLiteral("frmVendite"));
            auto* printing = sale ? sale->findChild<QLabel*>(QStringLiteral("lblFiscalMsg")) : nullptr;
            return printing && printing->isVisible();
        },
        [&shopRegister] { shopRegister.line.hangUp(); });
    // The register's error first, then what became of the sale.
    person.when(
        "the register's failure", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_TRUE(Person::messageText().startsWith(
                QStringLiteral("Si e' verificato un errore durante l'emissione dello scontrino:")))
                << Person::messageText().toStdString();
            Person::answerBox(QStringLiteral("OK"));
        });
    person.when(
        "the sale recorded without its receipt",
        [] {
            return Person::messageText()
                == QStringLiteral("La vendita e' stata registrata senza l'emissione dello scontrino...");
        },
        [] { Person::answerBox(QStringLiteral("OK")); });
    person.when("the next sale, without the register", [this] {
        return Person::modalIs(QStringLiteral("frmVendite")) && gridRows() == 0 && registerSeenOff()
            && value(QStringLiteral("SELECT count(*) FROM Vendite WHERE Completato")).toInt() == 1;
    });
    runProgram(60000);
}

// The sale above, its program killed before the payment: at the next start the open sale is
// given up and what it had taken back in the shop's file.
TEST_F(PersonAtCounter, DISABLED_SaleLeftOpenUntilKilled)
{
    ASSERT_TRUE(isChild()) << "the child of SaleKilledBeforeThePaymentIsUndoneAtTheNextStart";
    logIn();
    ringUpSale();
    person.when("the sale waiting", nullptr, [] {
        std::fputs("SALE OPEN\n", stdout);
        std::fflush(stdout);
    });
    person.when("the kill", [] { return false; });
    // Well within the parent's wait: a child stuck on its way says where, before it is killed.
    runProgram(40000);
}

TEST_F(PersonAtCounter, SaleKilledBeforeThePaymentIsUndoneAtTheNextStart)
{
    const QVariantList before = column(QStringLiteral("SELECT OID || ' ' || ImportoUtilizzato FROM BuoniClienti"));
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("PersonAtCounter.DISABLED_SaleLeftOpenUntilKilled")));
    ASSERT_TRUE(waitForLine(*child, "SALE OPEN", 60000));
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM ScaricoArticoli")).toInt(), 2);
    child->kill();
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);

    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow);
    runProgram();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Vendite")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM ScaricoArticoli")).toInt(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT OID || ' ' || ImportoUtilizzato FROM BuoniClienti")), before);
}

// A delivery booked as a person does it: the supplier and the document, a code typed at the
// box, and the wholesaler's delivery file read and imported through its window.
#include "CounterProgram.h"
#include "ShopRegister.h"
#include <QLabel>
#include <QTableView>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace {
class PersonBooksADelivery : public CounterProgram { };

QPushButton* buttonNamed(const char* name)
{
    QWidget* w = Person::modal();
    return w ? w->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}
}   // namespace

TEST_F(PersonBooksADelivery, TypedCodeAndImportedDeliveryFileMakeTheLoads)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Fornitura...")});
    });
    person.picks(QStringLiteral("the supplier's pick list"), QStringLiteral("Grossista"));
    person.picks(QStringLiteral("the document type's pick list"), QStringLiteral("Bolla"));
    person.when(
        "the supply window", [] { return Person::modalIs(QStringLiteral("frmForniture")); },
        [] {
            QWidget* supply = Person::modal();
            EXPECT_EQ(supply->findChild<QLineEdit*>(QStringLiteral("txtFornitore"))->text(),
                      QStringLiteral("Grossista Nord"));
            EXPECT_TRUE(buttonNamed("cmdImport")->isEnabled()) << "the supplier has a delivery layout";
            auto* number = supply->findChild<QLineEdit*>(QStringLiteral("txtDocumento"));
            ASSERT_TRUE(number);
            Person::clickInto(*number);
            Person::type(QStringLiteral("b 17"));
            EXPECT_EQ(number->text(), QStringLiteral("B 17"));
            auto* code = supply->findChild<QLineEdit*>(QStringLiteral("txtCode_Articolo"));
            ASSERT_TRUE(code);
            Person::clickInto(*code);
            Person::type(QStringLiteral("1001\n"));
        });
    person.when(
        "the load's row editor", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when(
        "the supply window with its line",
        [this] {
            return Person::modalIs(QStringLiteral("frmForniture"))
                && value(QStringLiteral("SELECT count(*) FROM CaricoArticoli")).toInt() == 1;
        },
        [] { Person::click(QStringLiteral("Importa")); });
    person.when(
        "the import window", [] { return Person::modalIs(QStringLiteral("frmImportData")); },
        [] {
            EXPECT_TRUE(Person::modal()->isEnabled());
            EXPECT_FALSE(buttonNamed("cmdImport")->isEnabled()) << "nothing read yet";
            Person::click(QStringLiteral("Leggi Carico"));
        });
    person.when(
        "the file to read", [] { return Person::messageBox() != nullptr; },
        [this] {
            EXPECT_TRUE(Person::messageText().contains(deliveryFile())) << Person::messageText().toStdString();
            Person::answerBox(QStringLiteral("OK"));
        });
    person.when(
        "the delivery read",
        [] { return Person::modalIs(QStringLiteral("frmImportData")) && buttonNamed("cmdImport")->isEnabled(); },
        [] { Person::click(QStringLiteral("Importa Carico")); });
    person.when(
        "the offer to check the delivery first", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_TRUE(Person::messageText().contains(QStringLiteral("Completare le verifiche prima di importare")))
                << Person::messageText().toStdString();
            Person::answerBox(QStringLiteral("No"));
        });
    person.when(
        "the confirmation", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_TRUE(Person::messageText().contains(QStringLiteral("Proseguire con il carico?")))
                << Person::messageText().toStdString();
            Person::answerBox(QStringLiteral("Sì"));
        });
    person.when(
        "the loads in the file",
        [this] {
            return Person::modalIs(QStringLiteral("frmForniture"))
                && value(QStringLiteral("SELECT count(*) FROM CaricoArticoli")).toInt() == 2;
        },
        [this] {
            EXPECT_EQ(Person::modal()->findChild<QLineEdit*>(QStringLiteral("txtDocumento"))->text(),
                      QStringLiteral("B 17"));
            EXPECT_EQ(
                column(QStringLiteral("SELECT a.Codice || ' x' || c.ValoreCarico FROM CaricoArticoli c JOIN Articoli a "
                                      "ON a.OID = c.objParent ORDER BY a.Codice")),
                (QVariantList {QStringLiteral("1001 x1.0"), QStringLiteral("1002 x24.0")}));
            Person::click(QStringLiteral("Conferma"));
        });
    person.picks(QStringLiteral("the kind of payment"), QStringLiteral("Contanti"),
                 QStringLiteral("Seleziona - Tipi Pagamento"));
    person.when(
        "the payment", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    // Confirmed, the supply's rows leave the window before the next supply is offered.
    person.when(
        "the offer of a new supply", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_TRUE(Person::messageText().contains(QStringLiteral("Vuoi effettuare una nuova Fornitura ?")))
                << Person::messageText().toStdString();
            QWidget* supply = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("frmForniture") && w->isVisible()) supply = w;
            ASSERT_TRUE(supply);
            auto* rows = supply->findChild<QTableView*>();
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->model() ? rows->model()->rowCount() : 0, 0);
            // The supply window brought forward meanwhile (a click on it) starts nothing of
            // its own behind the question.
            QWidget* question = Person::messageBox();
            supply->activateWindow();
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activeModalWidget(), question);
            question->activateWindow();
            QCoreApplication::processEvents();
            Person::answerBox(QStringLiteral("Annulla"));
        });
    person.when("the main window again", &Person::atMainWindow);
    runProgram();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Forniture WHERE Completato = 1")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Forniture")).toInt(), 1) << "no other supply was begun";
}

// The register's line ends while a delivery is booked: the supply window, in front of the
// main window's status line, says so too.
TEST_F(PersonBooksADelivery, ARegisterLineLostDuringASupplyIsSeenInTheSupplyWindow)
{
    ShopRegister shopRegister;
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Fornitura...")});
    });
    person.picks(QStringLiteral("the supplier's pick list"), QStringLiteral("Forno"));
    person.picks(QStringLiteral("the document type's pick list"), QStringLiteral("Bolla"));
    const auto registerWord = [] {
        QWidget* w = Person::modal(QStringLiteral("frmForniture"));
        auto* shown = w ? w->findChild<QLabel*>(QStringLiteral("lblRegistratore")) : nullptr;
        return shown && shown->isVisible() ? shown->text() : QString();
    };
    person.when(
        "the supply window", [] { return Person::modalIs(QStringLiteral("frmForniture")); },
        [&shopRegister, registerWord] {
            EXPECT_TRUE(registerWord().isEmpty());
            shopRegister.line.hangUp();
        });
    person.when(
        "the register seen off in the supply window",
        [registerWord] { return registerWord().contains(QStringLiteral("linea interrotta")); },
        [registerWord] {
            EXPECT_TRUE(registerWord().startsWith(QStringLiteral("Registratore di cassa disattivato: La porta COM1")))
                << registerWord().toStdString();
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
        });
    runProgram(60000);
}

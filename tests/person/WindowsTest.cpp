// The windows a person opens from the main window's menus: each one usable (enabled, taking
// the keys) while the main window waits disabled behind it, and the main window usable again
// once it closes.
#include "CounterProgram.h"
#include "objdb/ui/FieldEditors.h"
#include "objdb/ui/RowEditor.h"
#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QFileDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {
class PersonOpensWindows : public CounterProgram { };

// "Nuovo" on the suppliers' section, the window made active as a click makes it; `act` runs in
// the editor that opens.
void newSupplier(Person& person, Person::Act act)
{
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::clickTreeNode(*MainWindow(), QStringLiteral("Fornitori"));
        Person::clickToolButton(*MainWindow(), QStringLiteral("Nuovo"));
    });
    person.when(
        "the new supplier's editor", [] { return Person::modalIs(QStringLiteral("RowEditor")); }, std::move(act));
}
}   // namespace

TEST_F(PersonOpensWindows, SupplyWindowFromTheMenuTakesACodeTypedWithEnter)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Fornitura...")});
    });
    person.picks(QStringLiteral("the supplier's pick list"), QStringLiteral("Forno"));
    person.picks(QStringLiteral("the document type's pick list"), QStringLiteral("Bolla"));
    person.when(
        "the supply window", [] { return Person::modalIs(QStringLiteral("frmForniture")); },
        [] {
            QWidget* supply = Person::modal();
            EXPECT_TRUE(supply->isEnabled());
            EXPECT_FALSE(MainWindow()->isEnabled());
            EXPECT_EQ(supply->findChild<QLineEdit*>(QStringLiteral("txtFornitore"))->text(),
                      QStringLiteral("Forno Bianchi"));
            // No delivery layout for this supplier: nothing to import, and the button says so.
            auto* import = supply->findChild<QPushButton*>(QStringLiteral("cmdImport"));
            ASSERT_TRUE(import);
            EXPECT_TRUE(import->isVisibleTo(supply));
            EXPECT_FALSE(import->isEnabled());
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            Person::type(QStringLiteral("1002\n"));
        });
    person.when(
        "the load's row editor", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] {
            EXPECT_TRUE(Person::modal()->isEnabled());
            Person::click(QStringLiteral("OK"));
        });
    person.when(
        "the line in the file",
        [this] { return value(QStringLiteral("SELECT count(*) FROM CaricoArticoli")).toInt() == 1; },
        [this] {
            EXPECT_EQ(
                column(QStringLiteral("SELECT a.Codice FROM CaricoArticoli c JOIN Articoli a ON a.OID = c.objParent")),
                QVariantList {QStringLiteral("1002")});
        });
    runProgram();
}

TEST_F(PersonOpensWindows, OptionsAndRemindersOpenOverTheMainWindowAndGiveItBack)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(),
                           {QStringLiteral("Strumenti"), QStringLiteral("Opzioni"), QStringLiteral("Generale...")});
    });
    person.when(
        "the options",
        [] {
            QWidget* top = QApplication::activeWindow();
            return top && top->objectName() == QStringLiteral("frmOptions");
        },
        [] {
            EXPECT_TRUE(QApplication::activeWindow()->isEnabled());
            EXPECT_FALSE(MainWindow()->isEnabled());
            Person::click(QStringLiteral("OK"));
        });
    person.when("the main window again", &Person::atMainWindow, [] {
        EXPECT_TRUE(MainWindow()->isEnabled());
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Strumenti"), QStringLiteral("Promemoria...")});
    });
    person.when(
        "the reminders",
        [] {
            QWidget* memo = QApplication::activeWindow();
            return memo && memo->objectName() == QStringLiteral("frmMemo");
        },
        [] {
            QWidget* memo = QApplication::activeWindow();
            EXPECT_TRUE(memo->isEnabled());
            EXPECT_EQ(memo->windowTitle().isEmpty(), false);
            Person::key(Qt::Key_Escape);
        });
    person.when("the reminders put away by Esc", [] {
        QWidget* memo = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmMemo")) memo = w;
        return memo && !memo->isVisible();
    });
    runProgram();
}

// "Nuovo" on a section of the register opens the row editor ready for the keys: what the
// person types at once goes into the first box, and Enter stores it. The new row is then the
// one chosen: "Elimina" takes it alone, not the row that was current before.
TEST_F(PersonOpensWindows, NewRowFromTheToolBarTakesWhatIsTypedAndIsTheOneDeleted)
{
    const QVariantList before = column(QStringLiteral("SELECT Descrizione FROM Fornitori ORDER BY Descrizione"));
    ASSERT_GE(before.size(), 1);
    logIn();
    newSupplier(person, [] {
        EXPECT_EQ(Person::modal()->windowTitle(), QStringLiteral("Nuovo - Fornitori"));
        ASSERT_TRUE(qobject_cast<QLineEdit*>(Person::focus())) << Person::focusName().toStdString();
        Person::type(QStringLiteral("Caseificio Verdi\n"));
    });
    person.when("the main window again", &Person::atMainWindow, [this] {
        EXPECT_EQ(column(QStringLiteral("SELECT Descrizione FROM Fornitori WHERE Descrizione LIKE 'Caseificio%'")),
                  QVariantList {QStringLiteral("Caseificio Verdi")});
        Person::clickToolButton(*MainWindow(), QStringLiteral("Elimina"));
    });
    person.when(
        "the question before deleting", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_EQ(Person::messageText(), QStringLiteral("Confermi l'eliminazione dei dati selezionati ?"));
            Person::answerBox(QStringLiteral("Sì"));
        });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();
    EXPECT_EQ(column(QStringLiteral("SELECT Descrizione FROM Fornitori ORDER BY Descrizione")), before);
}

// A section clicked in the tree keeps the keys: the arrows walk the tree on from it, each
// section showing its rows, as the mouse would.
TEST_F(PersonOpensWindows, TheArrowsWalkTheSectionTreeFromTheNodeClicked)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow,
                [] { Person::clickTreeNode(*MainWindow(), QStringLiteral("Clienti")); });
    // The view's hourglass window takes the keys while the rows are read and gives them back.
    person.when(
        "the customers shown, the keys back on the tree",
        [] { return Person::atMainWindow() && Person::focusName() == QStringLiteral("tvTreeView"); },
        [] { Person::key(Qt::Key_Down); });
    person.when(
        "the next section shown, the keys still on the tree",
        [] { return Person::atMainWindow() && Person::focusName() == QStringLiteral("tvTreeView"); },
        [] {
            auto* tree = MainWindow()->findChild<QTreeWidget*>();
            ASSERT_TRUE(tree->currentItem());
            EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Fornitori"));
        });
    runProgram();
}

// Esc in the row editor, a name half typed: the editor goes without a word and nothing is stored.
TEST_F(PersonOpensWindows, EscInANewRowLeavesNothingAndSaysNothing)
{
    const QVariantList before = column(QStringLiteral("SELECT Descrizione FROM Fornitori ORDER BY Descrizione"));
    logIn();
    newSupplier(person, [] {
        Person::type(QStringLiteral("Caseificio"));
        Person::key(Qt::Key_Escape);
    });
    person.when(
        "the main window again, no message", [] { return Person::atMainWindow() || Person::messageBox(); },
        [] { EXPECT_EQ(Person::messageText(), QString()); });
    runProgram();
    EXPECT_EQ(column(QStringLiteral("SELECT Descrizione FROM Fornitori ORDER BY Descrizione")), before);
}

// "Altra locazione / Rete" reaches a folder with no file in it: the name typed there need not
// be a file that exists, the folder is what is chosen.
TEST_F(PersonOpensWindows, AnEmptyFolderIsChosenThroughAnotherLocation)
{
    const QString empty = dataFolder() + QStringLiteral("/appoggio-vuoto");
    ASSERT_TRUE(QDir().mkpath(empty));
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(),
                           {QStringLiteral("Strumenti"), QStringLiteral("Opzioni"), QStringLiteral("Generale...")});
    });
    auto options = [] {
        QWidget* top = QApplication::activeWindow();
        return top && top->objectName() == QStringLiteral("frmOptions") ? top : nullptr;
    };
    person.when(
        "the options", [options] { return options() != nullptr; },
        [options] {
            auto* folder = options()->findChild<QPushButton*>(QStringLiteral("cmdSelBkpDir"));
            ASSERT_TRUE(folder);
            Person::click(*folder);
        });
    person.when(
        "the folder choice", [] { return Person::modalIs(QStringLiteral("frmSelectDir")); },
        [] {
            // Choosing the other location opens its dialog at once.
            Person::click(*Person::modal()->findChild<QAbstractButton*>(QStringLiteral("optResource_1")));
        });
    person.when(
        "the file dialog", [] { return qobject_cast<QFileDialog*>(Person::modal()) != nullptr; },
        [empty] {
            auto* name = Person::modal()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            Person::clickInto(*name);
            Person::key(Qt::Key_A, Qt::ControlModifier);
            Person::type(empty + QStringLiteral("/x\n"));
        });
    person.when(
        "the folder choice again",
        [] { return Person::modalIs(QStringLiteral("frmSelectDir")) && !qobject_cast<QFileDialog*>(Person::modal()); },
        [empty] {
            EXPECT_EQ(Person::modal()->findChild<QLabel*>(QStringLiteral("lblSelected"))->text(), empty);
            Person::click(*Person::modal()->findChild<QAbstractButton*>(QStringLiteral("cmdOK")));
        });
    person.when(
        "the options again", [options] { return options() && !QApplication::activeModalWidget(); },
        [options, empty] {
            auto* box = options()->findChild<QLineEdit*>(QStringLiteral("txtBkpDir"));
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), empty);
            Person::key(Qt::Key_Escape);
        });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();
}

// "Nuovo Articolo...": the code typed at once goes to the code box, Enter opens the new
// article's editor on its description, and Enter there stores it in the deposit chosen.
TEST_F(PersonOpensWindows, ANewArticleIsTypedFromTheKeyboardAlone)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuovo Articolo...")});
    });
    person.when(
        "the deposit window", [] { return Person::modalIs(QStringLiteral("frmArticoli")); },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            Person::type(QStringLiteral("7001\n"));
        });
    person.when(
        "the new article's editor", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] {
            auto* editor = qobject_cast<RowEditor*>(Person::modal());
            ASSERT_TRUE(editor && editor->Editor(QStringLiteral("Descrizione")));
            EXPECT_EQ(Person::focus(), editor->Editor(QStringLiteral("Descrizione"))->focusTarget())
                << Person::focusName().toStdString();
            Person::type(QStringLiteral("Grissini\n"));
        });
    person.when(
        "the deposit window again", [] { return Person::modalIs(QStringLiteral("frmArticoli")); },
        [] { Person::key(Qt::Key_Escape); });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();
    EXPECT_EQ(column(QStringLiteral("SELECT Descrizione FROM Articoli WHERE Codice = '7001'")),
              QVariantList {QStringLiteral("Grissini")});
}

// Logged in, the arrows walk the section tree at once: the keys are on it, not on the window.
TEST_F(PersonOpensWindows, AfterTheLogInTheArrowsWalkTheSectionTree)
{
    logIn();
    person.when(
        "the main window with the keys on the tree",
        [] { return Person::atMainWindow() && Person::focusName() == QStringLiteral("tvTreeView"); },
        [] {
            auto* tree = MainWindow()->findChild<QTreeWidget*>();
            ASSERT_TRUE(tree->currentItem());
            const QString before = tree->currentItem()->text(0);
            Person::key(Qt::Key_Down);
            ASSERT_TRUE(tree->currentItem());
            EXPECT_NE(tree->currentItem()->text(0), before);
        });
    runProgram();
}

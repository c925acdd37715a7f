// The keys at the counter: the main window has them after the log-in and gets them back from
// every window over it, with or without a window manager; Alt letters press what they
// underline and type nothing; a letter meant for a menu stays with the menu.
#include "CounterProgram.h"
#include "objdb/ui/FieldEditors.h"
#include "objdb/ui/ObjDataGrid.h"
#include "objdb/ui/RowEditor.h"
#include "objdb/ui/RowEditorParts.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <memory>

namespace {
class PersonUsesTheKeys : public CounterProgram { };

// The main window is the active one and a control of it has the keys.
bool keysOnMainWindow()
{
    return Person::atMainWindow() && QApplication::activeWindow() == MainWindow() && Person::focus()
        && Person::focus()->window() == MainWindow();
}

QTreeWidget* tree() { return MainWindow()->findChild<QTreeWidget*>(); }

// After the log-in the arrows walk the tree; a letter typed on the rows opens the search, whose
// "not found" message is answered; the keys are then on the main window again, each time
// without a click and without anyone giving them back but the program.
void keysStayOnTheMainWindow(Person& person)
{
    person.when("the main window with the keys after the log-in", &keysOnMainWindow, [] {
        EXPECT_EQ(Person::focusName(), QStringLiteral("tvTreeView"));
        const QString before = tree()->currentItem() ? tree()->currentItem()->text(0) : QString();
        Person::key(Qt::Key_Down);
        ASSERT_TRUE(tree()->currentItem());
        EXPECT_NE(tree()->currentItem()->text(0), before) << "the arrow did not walk the tree";
    });
    person.when(
        "the sales shown", [] { return keysOnMainWindow() && tree()->currentItem()->text(0) == "Vendite"; },
        [] { Person::type(QStringLiteral("q")); });
    person.when(
        "the search", [] { return Person::modalIs(QStringLiteral("frmSearchText")); },
        [] { Person::type(QStringLiteral("nessuna vendita\n")); });
    person.when(
        "nothing found", [] { return Person::messageBox() && QApplication::activeWindow() == Person::messageBox(); },
        [] { Person::key(Qt::Key_Return); });
    person.when("the main window with the keys again", &keysOnMainWindow, [] {
        Person::key(Qt::Key_Up);
        ASSERT_TRUE(tree()->currentItem());
        EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("Operazioni effettuate"));
    });
}
}   // namespace

TEST_F(PersonUsesTheKeys, OnAScreenWithoutWindowManagerTheMainWindowKeepsTheKeys)
{
    person.withoutWindowManager();
    logIn();
    keysStayOnTheMainWindow(person);
    runProgram();
}

// The same on a real screen, in a program of its own: Xvfb, bare or with openbox, when the
// machine has them.
TEST_F(PersonUsesTheKeys, DISABLED_OnARealScreen)
{
    ASSERT_TRUE(isChild()) << "the child of OnARealScreenTheMainWindowKeepsTheKeys";
    person.withoutWindowManager();
    logIn();
    keysStayOnTheMainWindow(person);
    runProgram(40000);
}

TEST_F(PersonUsesTheKeys, OnARealScreenTheMainWindowKeepsTheKeys)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb on this machine";
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    for (const bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "openbox" : "no window manager");
        if (withManager && openbox.isEmpty()) {
            ADD_FAILURE() << "no openbox on this machine (scripts/deps.sh installs it)";
            continue;
        }
        QProcess screen;
        screen.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(screen.waitForStarted(10000));
        QByteArray number;
        while (!number.contains('\n') && screen.waitForReadyRead(20000)) number += screen.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display";
        const QString display = u':' + QString::fromLatin1(number.trimmed());
        QProcess manager;
        if (withManager) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            manager.setProcessEnvironment(env);
            const QString ready = dataFolder() + QStringLiteral("/openbox-ready");
            QFile::remove(ready);
            manager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
            ASSERT_TRUE(QTest::qWaitFor([&ready] { return QFile::exists(ready); }, 20000)) << "openbox never started";
        }
        std::unique_ptr<QProcess> child(startChild(
            QStringLiteral("PersonUsesTheKeys.DISABLED_OnARealScreen"),
            {{QStringLiteral("DISPLAY"), display}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}}));
        ASSERT_TRUE(child->waitForFinished(60000)) << "the program on the screen never ended";
        const QByteArray out = child->readAllStandardOutput();
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
        if (withManager) {
            manager.terminate();
            manager.waitForFinished(5000);
        }
        screen.terminate();
        screen.waitForFinished(5000);
    }
}

// An article's editor, its code box with the keys: Alt+G types nothing, Alt+A adds a supplier
// from the pick list, Alt+T takes it out again, and what Enter stores is the article as it was.
TEST_F(PersonUsesTheKeys, AltLettersInAnArticlesEditorPressItsButtonsAndTypeNothing)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow,
                [] { Person::clickTreeNode(*MainWindow(), QStringLiteral("Articoli")); });
    person.when(
        "the articles, the first one chosen",
        [] {
            ObjDataGrid* rows = MainWindow()->findChild<ObjDataGrid*>();
            return keysOnMainWindow() && rows && rows->Bookmark().has_value();
        },
        [] { Person::key(Qt::Key_Return); });
    auto editor = [] { return qobject_cast<RowEditor*>(Person::modal(QStringLiteral("RowEditor"))); };
    auto suppliers = [editor] { return editor()->List(QStringLiteral("Fornitori"))->Grid()->Model()->rowCount(); };
    person.when(
        "the article's editor", [editor] { return editor() != nullptr; },
        [editor] {
            auto* code = qobject_cast<QLineEdit*>(editor()->Editor(QStringLiteral("Codice"))->focusTarget());
            ASSERT_TRUE(code);
            Person::clickInto(*code);
            const QString before = code->text();
            Person::key(Qt::Key_G, Qt::AltModifier);
            EXPECT_EQ(code->text(), before);
            Person::key(Qt::Key_A, Qt::AltModifier);
        });
    person.picks(QStringLiteral("the suppliers' pick list"), QStringLiteral("Forno"));
    person.when(
        "the supplier added", [editor, suppliers] { return editor() && suppliers() == 1; },
        [] { Person::key(Qt::Key_T, Qt::AltModifier); });
    person.when(
        "the supplier taken out", [editor, suppliers] { return editor() && suppliers() == 0; },
        [] { Person::key(Qt::Key_Return); });
    person.when("the main window again", &Person::atMainWindow);
    runProgram();
    EXPECT_EQ(column(QStringLiteral("SELECT Codice FROM Articoli ORDER BY Codice")),
              (QVariantList {QStringLiteral("1001"), QStringLiteral("1002")}));
}

// A menu open, a letter none of its entries has: the menu keeps it, the rows are not searched.
TEST_F(PersonUsesTheKeys, ALetterForAnOpenMenuNeverReachesTheRows)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow,
                [] { Person::clickTreeNode(*MainWindow(), QStringLiteral("Vendite")); });
    person.when("the sales shown", &keysOnMainWindow, [] {
        QMenuBar* bar = MainWindow()->menuBar();
        QAction* tools = nullptr;
        for (QAction* a : bar->actions())
            if (a->text().remove(u'&') == QStringLiteral("Strumenti")) tools = a;
        ASSERT_TRUE(tools);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools).center());
        ASSERT_TRUE(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), 'q');
    });
    person.when(
        "the letter taken", [] { return !QApplication::activeModalWidget() || Person::modal(); },
        [] {
            EXPECT_FALSE(Person::modalIs(QStringLiteral("frmSearchText"))) << "the letter searched the rows";
            if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_Escape);
        });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();
}

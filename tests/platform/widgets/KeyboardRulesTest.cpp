#include "widgets/KeyboardRules.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {
// A window with every kind of box a person types into or chooses in, and the two buttons of a
// list in the row editor.
class ListWindow : public QDialog {
public:
    ListWindow()
    {
        auto* box = new QVBoxLayout(this);
        line = new QLineEdit(QStringLiteral("Forno"), this);
        number = new QSpinBox(this);
        number->setValue(12);
        typed = new QComboBox(this);
        typed->setEditable(true);
        typed->setEditText(QStringLiteral("Bolla"));
        chosen = new QComboBox(this);
        chosen->addItems({QStringLiteral("Alfa"), QStringLiteral("Gamma")});
        note = new QPlainTextEdit(QStringLiteral("nota"), this);
        add = new QPushButton(QStringLiteral("&Aggiungi..."), this);
        remove = new QPushButton(QStringLiteral("&Togli"), this);
        for (QWidget* w : std::initializer_list<QWidget*> {line, number, typed, chosen, note, add, remove})
            box->addWidget(w);
    }
    QStringList contents() const
    {
        return {line->text(), number->text(), typed->currentText(), chosen->currentText(), note->toPlainText()};
    }
    QLineEdit* line;
    QSpinBox* number;
    QComboBox* typed;
    QComboBox* chosen;
    QPlainTextEdit* note;
    QPushButton* add;
    QPushButton* remove;
};

class KeyboardRules : public ::testing::Test {
protected:
    const InstalledKeyboardRules rules;

    // The window itself has the keys: a dialog only counts as active with its owner, for
    // some styles, while the keys are still on the owner.
    static bool hasTheKeys(QWidget* w)
    {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 30000);
    }
    static bool shownActive(QWidget& w)
    {
        w.show();
        return hasTheKeys(&w);
    }
};
}   // namespace

// Each box with the keys: Alt and an underlined letter press that button, any other Alt letter
// (with Shift or without) does nothing, and no box takes the letter as typed.
TEST_F(KeyboardRules, AnAltLetterPressesItsButtonAndTypesIntoNoBox)
{
    ListWindow window;
    ASSERT_TRUE(shownActive(window));
    const QStringList before = window.contents();
    QSignalSpy added(window.add, &QPushButton::clicked);
    QSignalSpy removed(window.remove, &QPushButton::clicked);
    for (QWidget* box :
         std::initializer_list<QWidget*> {window.line, window.number, window.typed, window.chosen, window.note}) {
        SCOPED_TRACE(box->metaObject()->className());
        box->setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, 'g', Qt::AltModifier);
        EXPECT_EQ(window.contents(), before);
        // Shift held too, the letter comes as a capital: still no box takes it.
        QTest::keyClick(focus, 'G', Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(window.contents(), before);
        EXPECT_EQ(added.count() + removed.count(), 0);

        const int addedBefore = added.count();
        QTest::keyClick(focus, 'a', Qt::AltModifier);
        EXPECT_TRUE(added.count() > addedBefore || added.wait(30000)) << "Alt+A did not press Aggiungi";
        const int removedBefore = removed.count();
        window.line->setFocus();
        box->setFocus();
        QTest::keyClick(QApplication::focusWidget(), 't', Qt::AltModifier);
        EXPECT_TRUE(removed.count() > removedBefore || removed.wait(30000)) << "Alt+T did not press Togli";
        EXPECT_EQ(window.contents(), before);
        added.clear();
        removed.clear();
    }
}

// The rule takes only Alt letters: a letter, a capital, and a sign reached with AltGr (Ctrl+Alt
// on some systems) are typed as ever.
TEST_F(KeyboardRules, WhatIsTypedWithoutAltIsTypedAsEver)
{
    ListWindow window;
    ASSERT_TRUE(shownActive(window));
    window.line->clear();
    window.line->setFocus();
    QTest::keyClicks(window.line, QStringLiteral("gG"));
    QKeyEvent at(QEvent::KeyPress, Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
    QApplication::sendEvent(window.line, &at);
    EXPECT_EQ(window.line->text(), QStringLiteral("gG@"));
}

// An open menu chooses its entry by its letter, Alt held or not.
TEST_F(KeyboardRules, AnOpenMenuStillTakesAnAltLetter)
{
    QMainWindow main;
    QMenu* menu = main.menuBar()->addMenu(QStringLiteral("&Dati"));
    QAction* entry = menu->addAction(QStringLiteral("&Giacenze"));
    ASSERT_TRUE(shownActive(main));
    QSignalSpy chosen(entry, &QAction::triggered);
    menu->popup(main.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 30000));
    QTest::keyClick(menu, 'g', Qt::AltModifier);
    EXPECT_EQ(chosen.count(), 1);
}

// The window that had the keys closes; once the closing has settled the window a person would
// go on with has them, as a window manager gives them back and a bare screen does not.
TEST_F(KeyboardRules, TheKeysGoBackToTheWindowUnderTheOneThatClosed)
{
    struct Case {
        const char* what;
        // Opens windows over `main` and closes one; returns the window that must then have the keys.
        std::function<QWidget*(QMainWindow& main, std::vector<std::unique_ptr<QWidget>>& windows)> play;
    };
    const auto dialog = [](std::vector<std::unique_ptr<QWidget>>& windows, QWidget* parent) {
        windows.push_back(std::make_unique<QDialog>(parent));
        auto* d = static_cast<QDialog*>(windows.back().get());
        d->show();
        EXPECT_TRUE(hasTheKeys(d));
        return d;
    };
    const std::vector<Case> cases {
        {"a dialog of the main window",
         [&](QMainWindow& main, auto& windows) {
             dialog(windows, &main)->reject();
             return &main;
         }},
        {"a dialog of no window, opened over the main window",
         [&](QMainWindow& main, auto& windows) {
             dialog(windows, nullptr)->reject();
             return &main;
         }},
        {"a dialog opened from a dialog: the first one, still open",
         [&](QMainWindow& main, auto& windows) {
             QDialog* first = dialog(windows, &main);
             dialog(windows, first)->reject();
             return first;
         }},
        {"a message shown as the dialog closes keeps the keys",
         [&](QMainWindow& main, auto& windows) {
             QDialog* d = dialog(windows, &main);
             d->reject();
             windows.push_back(std::make_unique<QMessageBox>(QMessageBox::Information, QString(), QStringLiteral("x")));
             QWidget* box = windows.back().get();
             box->show();
             return box;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMainWindow main;
        ASSERT_TRUE(shownActive(main));
        std::vector<std::unique_ptr<QWidget>> windows;
        QWidget* expected = c.play(main, windows);
        EXPECT_TRUE(hasTheKeys(expected))
            << "the keys are with "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no window");
        // A moment later they are still there: nothing takes them away once the closing settled.
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), expected);
        // Those opened last go first: a dialog opened from another is also its child.
        while (!windows.empty()) windows.pop_back();
    }
}

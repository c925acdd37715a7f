// An operator who is not an administrator at the counter: the general options (where the
// data lives, the backup, the register) stay out of reach after every view change and every
// "Aggiorna", as at the log-in.
#include "CounterProgram.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {
class PersonAtTheCounter : public CounterProgram { };

QAction* entry(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (a->text().remove(u'&') == caption) return a;
    return nullptr;
}

// The person opens "Strumenti" with a click and looks at "Opzioni": true when it can be
// chosen. The menu is closed again.
bool optionsOffered()
{
    QMenuBar* bar = MainWindow()->menuBar();
    QAction* tools = entry(bar->actions(), QStringLiteral("Strumenti"));
    if (!tools || !tools->menu()) {
        ADD_FAILURE() << "no menu Strumenti";
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools).center());
    QMenu* menu = tools->menu();
    EXPECT_TRUE(menu->isVisible()) << "the menu Strumenti did not open";
    QAction* options = entry(menu->actions(), QStringLiteral("Opzioni"));
    EXPECT_TRUE(options && options->isVisible()) << "no entry Opzioni";
    const bool offered = options && options->isEnabled();
    menu->hide();
    return offered;
}

QString currentSection()
{
    auto* tree = MainWindow()->findChild<QTreeWidget*>();
    return tree && tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

// True once `ready` has held for a while: the view's reading window has closed and the main
// window, active again, has run what its activation runs.
Person::Check settled(std::function<bool()> ready)
{
    auto since = std::make_shared<QElapsedTimer>();
    return [ready, since] {
        if (!ready() || QApplication::activeWindow() != MainWindow()) {
            since->invalidate();
            return false;
        }
        if (!since->isValid()) since->start();
        return since->elapsed() > 700;
    };
}
}   // namespace

TEST_F(PersonAtTheCounter, AnOperatorNeverReachesTheOptions)
{
    person.when(
        "the operator's choice", [] { return Person::modalIs(QStringLiteral("frmSelectOper")); },
        [] {
            auto* list = Person::modal()->findChild<QComboBox*>(QStringLiteral("CmbOperatore"));
            ASSERT_TRUE(list);
            const int at = list->findText(QStringLiteral("Operatore"));
            ASSERT_GE(at, 0);
            while (list->currentIndex() > at) Person::key(Qt::Key_Up);
            while (list->currentIndex() < at) Person::key(Qt::Key_Down);
            Person::click(QStringLiteral("Conferma"));
        });
    // The counter's operator has no password.
    person.when(
        "the operator's password window", [] { return Person::modalIs(QStringLiteral("frmPassword")); },
        [] { Person::type(QStringLiteral("\n")); });
    person.when("the main window with the operator in", settled(&Person::atMainWindow), [] {
        EXPECT_FALSE(optionsOffered()) << "at the log-in";
        Person::clickTreeNode(*MainWindow(), QStringLiteral("Clienti"));
    });
    person.when("the customers shown",
                settled([] { return Person::atMainWindow() && currentSection() == QStringLiteral("Clienti"); }), [] {
                    EXPECT_FALSE(optionsOffered()) << "after a view change";
                    Person::chooseMenu(*MainWindow(), {QStringLiteral("Visualizza"), QStringLiteral("Aggiorna")});
                });
    person.when("the customers read again", settled(&Person::atMainWindow), [] {
        EXPECT_FALSE(optionsOffered()) << "after Aggiorna";
        Person::clickTreeNode(*MainWindow(), QStringLiteral("Articoli"));
    });
    person.when("the articles shown",
                settled([] { return Person::atMainWindow() && currentSection() == QStringLiteral("Articoli"); }),
                [] { EXPECT_FALSE(optionsOffered()) << "after another view change"; });
    runProgram(40000);
}

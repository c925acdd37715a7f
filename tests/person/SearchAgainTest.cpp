// A search that found nothing leaves the articles' view empty; the node chosen again in the
// section tree shows every article.
#include "CounterProgram.h"
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>

namespace {
class PersonSearchesInVain : public CounterProgram { };

// The rows the main window's grid shows; -1 without a grid.
int mainGridRows()
{
    auto* grid = MainWindow() ? MainWindow()->findChild<QWidget*>(QStringLiteral("dgView")) : nullptr;
    auto* view = grid ? grid->findChild<QTableView*>() : nullptr;
    return view && view->model() ? view->model()->rowCount() : -1;
}
}   // namespace

// A search with only the matching articles shown finds nothing and leaves the view empty;
// the articles chosen again in the tree are all there.
TEST_F(PersonSearchesInVain, TheArticlesChosenAgainAfterASearchThatFoundNothingAreShown)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Cerca Articolo...")});
    });
    person.when(
        "the search window", [] { return Person::modalIs(QStringLiteral("frmSearch_Articoli")); },
        [] {
            auto* only = Person::modal()->findChild<QCheckBox*>(QStringLiteral("chkFilter"));
            ASSERT_TRUE(only);
            Person::click(*only);
            ASSERT_TRUE(only->isChecked());
            auto* box = Person::modal()->findChild<QLineEdit*>(QStringLiteral("txtFind_Articolo"));
            ASSERT_TRUE(box);
            Person::clickInto(*box);
            Person::type(QStringLiteral("nessuno\n"));
        });
    person.when(
        "nothing found, nothing shown",
        [] {
            QWidget* w = Person::modal(QStringLiteral("frmSearch_Articoli"));
            auto* notFound = w ? w->findChild<QLabel*>(QStringLiteral("lblNotFound")) : nullptr;
            return notFound && notFound->isVisibleTo(w) && mainGridRows() == 0;
        },
        [] { Person::key(Qt::Key_Escape); });
    person.when(
        "the main window, its view empty", [] { return Person::atMainWindow() && mainGridRows() == 0; },
        [] { Person::clickTreeNode(*MainWindow(), QStringLiteral("Articoli")); });
    person.when("every article shown", [] { return Person::atMainWindow() && mainGridRows() == 2; });
    runProgram(60000);
}

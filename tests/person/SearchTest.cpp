// The article search as a person uses it: typed with Enter, F4 for the next field, F5 to
// open the article found.
#include "CounterProgram.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QTableView>

namespace {
class PersonSearchesArticles : public CounterProgram { };

bool searchOnTop() { return Person::modalIs(QStringLiteral("frmSearch_Articoli")); }

bool notFoundShown()
{
    QWidget* w = Person::modal();
    auto* label = w ? w->findChild<QLabel*>(QStringLiteral("lblNotFound")) : nullptr;
    return label && label->isVisibleTo(w);
}

bool optionChecked(const char* name)
{
    QWidget* w = Person::modal();
    auto* option = w ? w->findChild<QRadioButton*>(QString::fromLatin1(name)) : nullptr;
    return option && option->isChecked();
}

// Whatever was typed before is replaced, as a person selects it first.
void search(const QString& text)
{
    Person::key(Qt::Key_A, Qt::ControlModifier);
    Person::type(text + u'\n');
}

QString searchText()
{
    QWidget* w = Person::modal();
    auto* box = w ? w->findChild<QLineEdit*>(QStringLiteral("txtFind_Articolo")) : nullptr;
    return box ? box->text() : QStringLiteral("<no box>");
}

// The rows the main window's grid shows; -1 without a grid.
int gridRows()
{
    auto* grid = MainWindow() ? MainWindow()->findChild<QWidget*>(QStringLiteral("dgView")) : nullptr;
    auto* view = grid ? grid->findChild<QTableView*>() : nullptr;
    return view && view->model() ? view->model()->rowCount() : -1;
}

bool editorShows(const QString& text)
{
    QWidget* w = Person::modal(QStringLiteral("RowEditor"));
    if (!w) return false;
    for (QLineEdit* box : w->findChildren<QLineEdit*>())
        if (box->text() == text) return true;
    return false;
}
}   // namespace

TEST_F(PersonSearchesArticles, FKeysChangeTheFieldAndOpenTheArticleFound)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Cerca Articolo...")});
    });
    person.when("the search window", &searchOnTop, [] {
        EXPECT_TRUE(Person::modal()->isEnabled());
        EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
        EXPECT_TRUE(optionChecked("optFind_Codice"));
        search(QStringLiteral("9999"));
    });
    // A search may take its time: the person waits for its answer on the window.
    person.when(
        "no article of that code", [] { return searchOnTop() && notFoundShown() && searchText() == "9999"; },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
            search(QStringLiteral("1002"));
        });
    person.when(
        "the article of that code",
        [] { return searchOnTop() && !notFoundShown() && searchText().isEmpty() && Person::focus(); },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
            Person::key(Qt::Key_F4);
            EXPECT_TRUE(optionChecked("optFind_Descrizione"));
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
            search(QStringLiteral("Pane"));
        });
    person.when(
        "the article of that description",
        [] { return searchOnTop() && !notFoundShown() && searchText().isEmpty() && Person::focus(); },
        [] { Person::key(Qt::Key_F5); });
    person.when(
        "the article found, open", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] {
            EXPECT_TRUE(editorShows(QStringLiteral("Pane casereccio")));
            EXPECT_TRUE(Person::modal()->isEnabled());
            Person::key(Qt::Key_Escape);
        });
    person.when("the search window again", &searchOnTop, [] {
        EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
        Person::key(Qt::Key_Escape);
    });
    person.when("the main window again", &Person::atMainWindow);
    runProgram();
}

// The search text is a pattern as in any Like: "*" alone, with only the matches shown, lists
// every article; "Latte*ro" the one it fits.
TEST_F(PersonSearchesArticles, PatternCharactersInTheTextActAsPatterns)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Cerca Articolo...")});
    });
    person.when("the search window", &searchOnTop, [] {
        Person::key(Qt::Key_F4);
        ASSERT_TRUE(optionChecked("optFind_Descrizione"));
        auto* only = Person::modal()->findChild<QCheckBox*>(QStringLiteral("chkFilter"));
        ASSERT_TRUE(only);
        Person::click(*only);
        ASSERT_TRUE(only->isChecked());
        EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
        search(QStringLiteral("nessuno"));
    });
    person.when(
        "no article shown", [] { return searchOnTop() && notFoundShown() && gridRows() == 0; },
        [] { search(QStringLiteral("*")); });
    person.when(
        "every article shown",
        [] { return searchOnTop() && !notFoundShown() && searchText().isEmpty() && gridRows() == 2; },
        [] { search(QStringLiteral("Latte*ro")); });
    person.when(
        "the one article it fits",
        [] { return searchOnTop() && !notFoundShown() && searchText().isEmpty() && gridRows() == 1; },
        [] { Person::key(Qt::Key_Escape); });
    person.when("the main window again", &Person::atMainWindow);
    runProgram();
}

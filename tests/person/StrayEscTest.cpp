// A stray Esc at the counter costs a key, not a basket: the reader's next scan answers the
// question it raised No, and the sale or supply keeps its rows and takes the scanned article.
#include "CounterProgram.h"
#include <QAbstractItemModel>
#include <QMessageBox>
#include <QTableView>

namespace {

int gridRows()
{
    QWidget* w = Person::modal();
    auto* grid = w ? w->findChild<QTableView*>() : nullptr;
    return grid && grid->model() ? grid->model()->rowCount() : -1;
}

bool windowWithRows(const QString& window, int rows) { return Person::modalIs(window) && gridRows() == rows; }

// The question on top, with No as the button Enter presses.
bool questionAnsweredNoByEnter(const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(Person::messageBox());
    if (!box || box->text() != text) return false;
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No)) << text.toStdString();
    return true;
}

struct Counter {
    const char* name;
    const char* window;
    const char* lines;   // the table of its lines
    const char* giveUp;   // the question Esc asks
};

const Counter kSale {"Sale", "frmVendite", "ScaricoArticoli", "Confermi l'annullamento della vendita ?"};
const Counter kSupply {"Supply", "frmForniture", "CaricoArticoli", "Confermi l'annullamento della Fornitura ?"};

class PersonWithAStrayKey : public CounterProgram, public ::testing::WithParamInterface<const Counter*> { };

}   // namespace

// A stray Esc asks whether the document is to be given up; the reader's next code and its
// Enter answer No: the document keeps its line and takes the scanned article too.
TEST_P(PersonWithAStrayKey, AScanAfterAStrayEscKeepsTheDocumentAndAddsItsArticle)
{
    const Counter& counter = *GetParam();
    const QString window = QString::fromLatin1(counter.window);
    const bool supply = &counter == &kSupply;
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [supply] {
        Person::chooseMenu(*MainWindow(),
                           {QStringLiteral("Operazioni"),
                            supply ? QStringLiteral("Nuova Fornitura...") : QStringLiteral("Nuova Vendita...")});
    });
    if (supply) {
        person.picks(QStringLiteral("the supplier's pick list"), QStringLiteral("Forno"));
        person.picks(QStringLiteral("the document type's pick list"), QStringLiteral("Bolla"));
    } else {
        person.picks(QStringLiteral("the customer's pick list"), QStringLiteral("Rossi"));
    }
    person.when(
        "the window", [window] { return Person::modalIs(window); }, [] { Person::type(QStringLiteral("1001\n")); });
    // A supply's load is confirmed in its row editor.
    const auto loadConfirmed = [this, supply](const char* what) {
        if (supply)
            person.when(
                what, [] { return Person::modalIs(QStringLiteral("RowEditor")); },
                [] { Person::click(QStringLiteral("OK")); });
    };
    loadConfirmed("the first load's row editor");
    person.when(
        "the first line",
        [window] { return windowWithRows(window, 1) && Person::focusName() == QStringLiteral("txtCode_Articolo"); },
        [] { Person::key(Qt::Key_Escape); });
    const QString giveUp = QString::fromLatin1(counter.giveUp);
    person.when(
        "the question Esc asks", [giveUp] { return questionAnsweredNoByEnter(giveUp); },
        // The reader types the next code and its Enter into whatever is on top.
        [] { Person::type(QStringLiteral("1002\n")); });
    loadConfirmed("the second load's row editor");
    const QString lines = QString::fromLatin1(counter.lines);
    person.when(
        "both lines",
        [this, window, lines] {
            return windowWithRows(window, 2)
                && value(QStringLiteral("SELECT count(*) FROM %1").arg(lines)).toInt() == 2;
        },
        // The document is still open: the window given up at the program's end takes it away.
        [this, lines] {
            EXPECT_EQ(column(QStringLiteral("SELECT a.Codice FROM %1 l JOIN Articoli a ON a.OID = l.objParent "
                                            "ORDER BY a.Codice")
                                 .arg(lines)),
                      (QVariantList {QStringLiteral("1001"), QStringLiteral("1002")}));
        });
    runProgram(60000);
}

INSTANTIATE_TEST_SUITE_P(Counter, PersonWithAStrayKey, ::testing::Values(&kSale, &kSupply),
                         [](const ::testing::TestParamInfo<const Counter*>& info) {
                             return std::string(info.param->name);
                         });

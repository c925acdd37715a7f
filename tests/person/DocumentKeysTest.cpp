// The sale and supply windows worked from the keyboard alone: Tab walks them as they are read,
// each underlined letter pressed with Alt presses its control, and Esc is "Annulla" there,
// while over them it closes only the dialog it is pressed in.
#include "CounterProgram.h"
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QUuid>
#include <functional>

namespace {
class PersonAtTheKeyboard : public CounterProgram {
protected:
    // The menu's new sale, for the customer Rossi.
    void openSale();
    // The menu's new supply, from `supplier`, on a delivery note.
    void openSupply(const QString& supplier);
    // From the code box, Tab pressed round the window back to it: the controls met on the way.
    void tabRound(const QString& window, const QStringList& expected);
    // Each key pressed in the code box in turn, with the window it opens over `window`
    // (named by its object name, or its class when it has none) closed again by Esc.
    struct Opens {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString window;
    };
    void closeEachWithEsc(const QString& window, const QList<Opens>& keys);
};

QTableView* grid()
{
    QWidget* w = Person::modal();
    return w ? w->findChild<QTableView*>() : nullptr;
}

int gridRows()
{
    QTableView* g = grid();
    return g && g->model() ? g->model()->rowCount() : -1;
}

QLineEdit* codeBox()
{
    QWidget* w = Person::modal();
    return w ? w->findChild<QLineEdit*>(QStringLiteral("txtCode_Articolo")) : nullptr;
}

// The window on top, as the steps name it.
QString onTop()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w || QApplication::activeWindow() != w) return QString();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool windowWithRows(const QString& window, int rows) { return Person::modalIs(window) && gridRows() == rows; }

// Points in use, and the shop's customer collecting them: the sale's prize button is there
// to press. Before the program starts.
void customerCollectsPoints(const QString& databasePath)
{
    QSettings ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Mirtavolia/Mirtavolia.ini"),
                  QSettings::IniFormat);
    ini.setValue(QStringLiteral("Configuration/Use_PuntiPremio"), QStringLiteral("True"));
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE Clienti SET CalcolaPunti = 1")));
    }
    QSqlDatabase::removeDatabase(name);
}
}   // namespace

void PersonAtTheKeyboard::openSale()
{
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Vendita...")});
    });
    person.picks(QStringLiteral("the customer's pick list"), QStringLiteral("Rossi"));
}

void PersonAtTheKeyboard::openSupply(const QString& supplier)
{
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Nuova Fornitura...")});
    });
    person.picks(QStringLiteral("the supplier's pick list"), supplier);
    person.picks(QStringLiteral("the document type's pick list"), QStringLiteral("Bolla"));
}

void PersonAtTheKeyboard::tabRound(const QString& window, const QStringList& expected)
{
    person.when(
        "the code box, to Tab from", [window] { return Person::modalIs(window); },
        [expected] {
            ASSERT_EQ(Person::focusName(), QStringLiteral("txtCode_Articolo"));
            QStringList met;
            for (int i = 0; i < expected.size() + 5 && (met.isEmpty() || met.last() != u"txtCode_Articolo"); ++i) {
                Person::key(Qt::Key_Tab);
                met << Person::focusName();
            }
            EXPECT_EQ(met, expected);
            // And back the same way.
            QStringList back;
            for (int i = 0; i < expected.size(); ++i) {
                Person::key(Qt::Key_Backtab, Qt::ShiftModifier);
                back.prepend(Person::focusName());
            }
            EXPECT_EQ(back, (QStringList {expected.last()} + expected.mid(0, expected.size() - 1)));
        });
}

void PersonAtTheKeyboard::closeEachWithEsc(const QString& window, const QList<Opens>& keys)
{
    for (const Opens& k : keys) {
        const QString what = QStringLiteral("%1 over %2").arg(k.window, window);
        person.when(
            QStringLiteral("%1, to press the key for %2").arg(window, k.window),
            [window] { return Person::modalIs(window) && Person::focusName() == QStringLiteral("txtCode_Articolo"); },
            [k] {
                EXPECT_TRUE(codeBox()->text().isEmpty()) << codeBox()->text().toStdString();
                Person::key(k.key, k.modifiers);
            });
        person.when(
            what, [window] { return !onTop().isEmpty() && onTop() != window; },
            [k] {
                EXPECT_EQ(onTop(), k.window);
                Person::key(Qt::Key_Escape);
            });
    }
}

namespace {
// The code box, the document number or note typed into as keys reach it: nothing typed there.
void expectNothingTyped()
{
    QWidget* w = Person::modal();
    ASSERT_TRUE(w);
    for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
        if (!box->isReadOnly()) {
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        }
    }
    for (QPlainTextEdit* box : w->findChildren<QPlainTextEdit*>())
        EXPECT_TRUE(box->toPlainText().isEmpty()) << box->objectName().toStdString();
}

// Alt+G switches the additional code search, Alt+N goes to the note, Alt+E removes the row:
// the letters that open no window.
void pressTheQuietLetters(Person& person, const QString& window)
{
    person.when(
        "the window, for its quiet letters",
        [window] { return windowWithRows(window, 1) && Person::focusName() == QStringLiteral("txtCode_Articolo"); },
        [] {
            auto* additional = Person::modal()->findChild<QCheckBox*>(QStringLiteral("chkFind_Aggiuntivo"));
            ASSERT_TRUE(additional);
            EXPECT_FALSE(additional->isChecked());
            Person::key(Qt::Key_G, Qt::AltModifier);
        });
    person.when(
        "the additional code search on",
        [] {
            QWidget* w = Person::modal();
            auto* additional = w ? w->findChild<QCheckBox*>(QStringLiteral("chkFind_Aggiuntivo")) : nullptr;
            return additional && additional->isChecked();
        },
        [] { Person::key(Qt::Key_N, Qt::AltModifier); });
    person.when(
        "the note", [] { return Person::focusName() == QStringLiteral("txtNote"); },
        [] {
            expectNothingTyped();
            Person::clickInto(*codeBox());
            Person::key(Qt::Key_E, Qt::AltModifier);
        });
    person.when(
        "the row removed", [window] { return windowWithRows(window, 0); }, [] { expectNothingTyped(); });
}
}   // namespace

TEST_F(PersonAtTheKeyboard, TheSaleWindowIsWalkedByTabAndItsAltLettersPressTheirControls)
{
    customerCollectsPoints(databasePath());
    logIn();
    openSale();
    person.when(
        "the sale window", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] { Person::type(QStringLiteral("1001\n")); });
    person.when("the line in the grid", [] { return windowWithRows(QStringLiteral("frmVendite"), 1); });
    // The header (the customer's and the prize's buttons, the date's and the vouchers', the
    // note), then the code box and its rows, then the buttons. No card reader and no register:
    // no card button, the receipt's tick greyed.
    tabRound(QStringLiteral("frmVendite"),
             {QStringLiteral("dgArticoli_view"), QStringLiteral("cmdAutoAdd"), QStringLiteral("cmdAdd"),
              QStringLiteral("cmdSub"), QStringLiteral("cmdEdit_Quantita"), QStringLiteral("cmdEdit"),
              QStringLiteral("cmdDeleteItem"), QStringLiteral("cmdAddItem"), QStringLiteral("chkFind_Aggiuntivo"),
              QStringLiteral("cmdGridSetting"), QStringLiteral("cmdConfirm"), QStringLiteral("cmdCancel"),
              QStringLiteral("cmdSet_Cliente"), QStringLiteral("cmdPremium"), QStringLiteral("cmdSet_DataOra"),
              QStringLiteral("cmdBuoni"), QStringLiteral("cmdBuoniVendita"), QStringLiteral("txtNote"),
              QStringLiteral("txtCode_Articolo")});
    person.when(
        "the code box again", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] { Person::clickInto(*codeBox()); });
    closeEachWithEsc(QStringLiteral("frmVendite"),
                     {{Qt::Key_Q, Qt::AltModifier, QStringLiteral("QInputDialog")},
                      {Qt::Key_M, Qt::AltModifier, QStringLiteral("RowEditor")},
                      {Qt::Key_D, Qt::AltModifier, QStringLiteral("RowEditor")},
                      {Qt::Key_P, Qt::AltModifier, QStringLiteral("QMessageBox")},
                      {Qt::Key_B, Qt::AltModifier, QStringLiteral("PickRowDialog")},
                      {Qt::Key_V, Qt::AltModifier, QStringLiteral("RowsListDialog")},
                      {Qt::Key_C, Qt::AltModifier, QStringLiteral("PickRowDialog")},
                      {Qt::Key_A, Qt::AltModifier, QStringLiteral("QMessageBox")}});
    pressTheQuietLetters(person, QStringLiteral("frmVendite"));
    runProgram(60000);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Vendite WHERE Completato")).toInt(), 0);
}

TEST_F(PersonAtTheKeyboard, TheSupplyWindowIsWalkedByTabAndItsAltLettersPressTheirControls)
{
    logIn();
    openSupply(QStringLiteral("Grossista"));
    person.when(
        "the supply window", [] { return Person::modalIs(QStringLiteral("frmForniture")); },
        [] { Person::type(QStringLiteral("1001\n")); });
    person.when(
        "the load's row editor", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when("the line in the grid", [] { return windowWithRows(QStringLiteral("frmForniture"), 1); });
    // The header (supplier, document type, number, date, note, import), then the code box and
    // its rows, then the buttons.
    tabRound(QStringLiteral("frmForniture"),
             {QStringLiteral("dgArticoli_view"),
              QStringLiteral("cmdAutoAdd"),
              QStringLiteral("cmdAdd"),
              QStringLiteral("cmdSub"),
              QStringLiteral("cmdEdit_Quantita"),
              QStringLiteral("cmdEdit"),
              QStringLiteral("cmdDeleteItem"),
              QStringLiteral("cmdAddItem"),
              QStringLiteral("chkFind_Aggiuntivo"),
              QStringLiteral("chkSoloArticoliFornitore"),
              QStringLiteral("cmdGridSetting"),
              QStringLiteral("cmdConfirm"),
              QStringLiteral("cmdCancel"),
              QStringLiteral("cmdSet_Fornitore"),
              QStringLiteral("cmdSet_TipoDocumento"),
              QStringLiteral("txtDocumento"),
              QStringLiteral("cmdSet_DataOra"),
              QStringLiteral("txtNote"),
              QStringLiteral("cmdImport"),
              QStringLiteral("txtCode_Articolo")});
    person.when(
        "the code box again", [] { return Person::modalIs(QStringLiteral("frmForniture")); },
        [] { Person::clickInto(*codeBox()); });
    closeEachWithEsc(QStringLiteral("frmForniture"),
                     {{Qt::Key_Q, Qt::AltModifier, QStringLiteral("QInputDialog")},
                      {Qt::Key_M, Qt::AltModifier, QStringLiteral("RowEditor")},
                      {Qt::Key_D, Qt::AltModifier, QStringLiteral("RowEditor")},
                      {Qt::Key_I, Qt::AltModifier, QStringLiteral("frmImportData")},
                      {Qt::Key_C, Qt::AltModifier, QStringLiteral("PickRowDialog")},
                      {Qt::Key_A, Qt::AltModifier, QStringLiteral("QMessageBox")}});
    pressTheQuietLetters(person, QStringLiteral("frmForniture"));
    runProgram(60000);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Forniture WHERE Completato")).toInt(), 0);
}

// Esc over the sale window closes only the dialog it is pressed in; in the window it is
// "Annulla": with rows it asks first (Esc on the question keeps the sale), and an empty sale
// closes the window.
TEST_F(PersonAtTheKeyboard, EscInTheSaleWindowIsAnnullaAndOverItClosesOnlyTheDialog)
{
    logIn();
    openSale();
    person.when(
        "the sale window", [] { return Person::modalIs(QStringLiteral("frmVendite")); },
        [] { Person::type(QStringLiteral("1001\n")); });
    person.when("the line in the grid", [] { return windowWithRows(QStringLiteral("frmVendite"), 1); });
    closeEachWithEsc(QStringLiteral("frmVendite"),
                     {{Qt::Key_F5, Qt::NoModifier, QStringLiteral("QInputDialog")},
                      {Qt::Key_F6, Qt::NoModifier, QStringLiteral("PickRowDialog")},
                      {Qt::Key_F12, Qt::NoModifier, QStringLiteral("RowEditor")},
                      {Qt::Key_F2, Qt::NoModifier, QStringLiteral("frmSearchText")},
                      {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("QMessageBox")}});
    person.when(
        "the sale kept",
        [this] {
            return windowWithRows(QStringLiteral("frmVendite"), 1)
                && Person::focusName() == QStringLiteral("txtCode_Articolo")
                && value(QStringLiteral("SELECT count(*) FROM ScaricoArticoli")).toInt() == 1;
        },
        [] { Person::key(Qt::Key_Escape); });
    person.when(
        "the question", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_EQ(Person::messageText(), QStringLiteral("Confermi l'annullamento della vendita ?"));
            Person::answerBox(QStringLiteral("Sì"));
        });
    // Given up, the next sale starts at once, for a customer picked again.
    person.picks(QStringLiteral("the next sale's customer"), QStringLiteral("Rossi"));
    person.when(
        "the next sale, empty",
        [this] {
            return windowWithRows(QStringLiteral("frmVendite"), 0)
                && value(QStringLiteral("SELECT count(*) FROM ScaricoArticoli")).toInt() == 0;
        },
        [] { Person::key(Qt::Key_Escape); });
    person.when("the main window again", &Person::atMainWindow);
    runProgram(60000);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Vendite")).toInt(), 0);
}

// The same over the supply window; given up, the supply asks whether another follows, and Esc
// there is its No.
TEST_F(PersonAtTheKeyboard, EscInTheSupplyWindowIsAnnullaAndOverItClosesOnlyTheDialog)
{
    logIn();
    openSupply(QStringLiteral("Forno"));
    person.when(
        "the supply window", [] { return Person::modalIs(QStringLiteral("frmForniture")); },
        [] { Person::type(QStringLiteral("1001\n")); });
    person.when(
        "the load's row editor", [] { return Person::modalIs(QStringLiteral("RowEditor")); },
        [] { Person::click(QStringLiteral("OK")); });
    person.when("the line in the grid", [] { return windowWithRows(QStringLiteral("frmForniture"), 1); });
    closeEachWithEsc(QStringLiteral("frmForniture"),
                     {{Qt::Key_F5, Qt::NoModifier, QStringLiteral("QInputDialog")},
                      {Qt::Key_F12, Qt::NoModifier, QStringLiteral("RowEditor")},
                      {Qt::Key_F2, Qt::NoModifier, QStringLiteral("frmSearchText")},
                      {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("QMessageBox")}});
    person.when(
        "the supply kept",
        [this] {
            return windowWithRows(QStringLiteral("frmForniture"), 1)
                && Person::focusName() == QStringLiteral("txtCode_Articolo")
                && value(QStringLiteral("SELECT count(*) FROM CaricoArticoli")).toInt() == 1;
        },
        [] { Person::key(Qt::Key_Escape); });
    person.when(
        "the question", [] { return Person::messageBox() != nullptr; },
        [] {
            EXPECT_EQ(Person::messageText(), QStringLiteral("Confermi l'annullamento della Fornitura ?"));
            Person::answerBox(QStringLiteral("Sì"));
        });
    person.when(
        "the offer of another supply",
        [] {
            // On top and taking the keys, for its Esc.
            return Person::modal()
                && Person::messageText().contains(QStringLiteral("Vuoi effettuare una nuova Fornitura ?"));
        },
        [] { Person::key(Qt::Key_Escape); });
    person.when("the main window again", &Person::atMainWindow);
    runProgram(60000);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Forniture")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM CaricoArticoli")).toInt(), 0);
}

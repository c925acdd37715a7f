// What the main window's grid highlights is what its commands take: after Ctrl+End the sale
// highlighted is the one "Ristampa scontrino" sends to the register.
#include "CounterProgram.h"
#include "ShopBuilder.h"
#include "ShopRegister.h"
#include "objdb/TableData.h"
#include "objdb/ui/LazyTableModel.h"
#include "objdb/ui/ObjDataGrid.h"
#include <QDateTime>
#include <QMainWindow>
#include <QTableView>
#include <QtTest/QTest>

namespace {

// Two sales of the day, of different amounts, completed before the program starts.
class PersonReprints : public CounterProgram {
protected:
    PersonReprints()
    {
        if (isChild()) return;
        testshop::Options where;
        where.path = databasePath();
        testshop::ShopBuilder shop(where);
        auto customers = shop.select(QStringLiteral("Clienti"), QStringLiteral("Codice = 'C0001'"));
        customers->MoveFirst();
        const qint64 rossi = customers->GetOID();
        struct Sold {
            const char* code;
            double pieces;
            int hour;
        };
        for (const Sold& sold : {Sold {"1002", 1, 8}, Sold {"1001", 6, 9}}) {
            testshop::Document sale;
            sale.counterpart = rossi;
            sale.fields = {QStringLiteral("DataVendita"), QDateTime(QDate::currentDate(), QTime(sold.hour, 0))};
            testshop::Line line;
            line.code = QString::fromLatin1(sold.code);
            line.quantity = sold.pieces;
            sale.lines = {line};
            sale.completed = true;
            shop.addSale(sale);
        }
    }
};

ObjDataGrid* mainDataGrid()
{
    return MainWindow() ? MainWindow()->findChild<ObjDataGrid*>(QStringLiteral("dgView")) : nullptr;
}

QTableView* mainGrid()
{
    ObjDataGrid* grid = mainDataGrid();
    return grid ? grid->View() : nullptr;
}

// The digits of the amount the register was made to ring up: its keyboard protocol receives a
// key a character ("049" is the key of "1"), the amount in cents.
QString keyedDigits(const QList<QByteArray>& commands)
{
    QString typed;
    for (const QByteArray& c : commands) {
        const int key = c.toInt();
        if (c.size() == 3 && key >= '0' && key <= '9') typed += QChar(key);
    }
    return typed;
}

QString digitsOf(const QString& amount)
{
    QString digits;
    for (const QChar c : amount)
        if (c.isDigit()) digits += c;
    return digits;
}

}   // namespace

// Ctrl+End takes the highlight to the last sale with the current row: the one "Ristampa
// scontrino" sends to the register is the one highlighted.
TEST_F(PersonReprints, AfterCtrlEndTheHighlightedSaleIsTheOneReprinted)
{
    ShopRegister shopRegister;
    logIn();
    QString highlighted;
    person.when("the main window with the operator in", &Person::atMainWindow,
                [] { Person::clickTreeNode(*MainWindow(), QStringLiteral("Vendite")); });
    person.when(
        "the day's two sales",
        [] { return Person::atMainWindow() && mainGrid() && mainGrid()->model()->rowCount() == 2; },
        [] {
            QTableView* grid = mainGrid();
            MainWindow()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow()));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 0)).center());
            ASSERT_EQ(grid->currentIndex().row(), 0);
            Person::key(Qt::Key_End, Qt::ControlModifier);
        });
    person.when(
        "the last sale current", [] { return mainGrid()->currentIndex().row() == 1; },
        [&highlighted] {
            QTableView* grid = mainGrid();
            const QModelIndexList chosen = grid->selectionModel()->selectedRows();
            ASSERT_EQ(chosen.size(), 1);
            EXPECT_EQ(chosen.front().row(), 1) << "the highlight stayed behind the current row";
            LazyTableModel* model = mainDataGrid()->Model();
            const int amount = model->ColumnOf(QStringLiteral("ImportoVendita"));
            ASSERT_GE(amount, 0) << "no amount column";
            highlighted = model->TextAt(chosen.front().row(), amount);
            EXPECT_NE(highlighted, model->TextAt(0, amount)) << "two sales of one amount tell nothing";
            Person::chooseMenu(*MainWindow(), {QStringLiteral("Stampa"), QStringLiteral("Ristampa scontrino")});
        });
    person.when(
        "the reprint's question",
        [] { return Person::messageText() == QStringLiteral("Confermi la ristampa dello scontrino ?"); },
        [] { Person::answerBox(QStringLiteral("Sì")); });
    person.when(
        "the receipt reprinted",
        [] { return Person::messageText() == QStringLiteral("Lo scontrino e' stato ristampato..."); },
        [] { Person::answerBox(QStringLiteral("OK")); });
    person.when("the main window again", &Person::atMainWindow);
    runProgram(60000);
    EXPECT_EQ(keyedDigits(shopRegister.line.simulator().commands()), digitsOf(highlighted))
        << shopRegister.line.fromProgram().toStdString();
}

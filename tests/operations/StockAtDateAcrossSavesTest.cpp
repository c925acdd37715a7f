// The stock at a past date ("Ricalcolo Imponibile Magazzino") is today's stock less what
// moved since: once a save with deletion took the months after that date to the backup
// file, the working file alone no longer has those movements.
#include "BackupShop.h"
#include "operations/DateSelection.h"
#include "operations/DetailView.h"
#include "ViewTestDialogs.h"

namespace {

QDateTime at(int year, int month, int day, int hour = 10) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

class StockAtDate : public BackupShop {
protected:
    StockAtDate()
    {
        addBoughtArticle("A", 10);
        addBoughtArticle("B", 10);
        sale(at(2027, 12, 20), true, "A", 3);   // before the date: in the figure
        supply(at(2027, 12, 21), true, "B", 5);
        sale(at(2028, 1, 5), true, "A", 2);   // after: given back
        supply(at(2028, 1, 6), true, "A", 4);   // after: taken out
        sale(at(2028, 1, 7), true, "B", 1);
    }

    BackupRequest january(bool restore, bool deleting)
    {
        BackupRequest r;
        r.restore = restore;
        r.from = QDate(2028, 1, 1);
        r.to = QDate(2028, 1, 31);
        r.deleteAtOrigin = deleting;
        r.copyRelated = true;
        r.automatic = true;
        return r;
    }

    // The stock of A and B at 31 December 2027 as the window shows it; empty when not shown.
    std::vector<double> atNewYearsEve()
    {
        dialogs.date = QDate(2027, 12, 31);
        DetailView view(db(), dates, dialogs);
        if (view.Refresh(nodeRequest("Ricalcolo Imponibile Magazzino")) != DetailView::Outcome::Shown) return {};
        std::vector<double> out;
        TableData& ds = *view.DataSet();
        for (ds.MoveFirst(); !ds.IsEOF(); ds.MoveNext()) out.push_back(ds.GetValue("ValoreScortaAllaData").toDouble());
        return out;
    }

    DateSelection dates {QDate(2028, 2, 10)};
    TestDialogs dialogs;
};

TEST_F(StockAtDate, AfterTheSaveWithDeletionOfTheMonthsAfterItTheWindowSaysItCannotRatherThanShowWrongFigures)
{
    clock->set(at(2028, 2, 1, 8));
    const std::vector<double> right {7, 15};
    EXPECT_EQ(atNewYearsEve(), right) << "every movement still in the working file";

    // Saved but kept: the rows are in both files, counted once.
    ASSERT_EQ(run(january(false, false)), BackupRestore::Outcome::Completed);
    prompts->clearLog();
    EXPECT_EQ(atNewYearsEve(), right);
    EXPECT_EQ(prompts->prompts(), QStringList {});

    ASSERT_EQ(run(january(false, true)), BackupRestore::Outcome::Completed);
    prompts->clearLog();
    EXPECT_EQ(atNewYearsEve(), std::vector<double> {});
    // Nothing shown, and why, in the window's own words.
    EXPECT_EQ(prompts->prompts(),
              QStringList {"Il magazzino alla data del 31/12/2027 non può essere ricalcolato: 1 righe di carico e 2 "
                           "righe di scarico dal 01/01/2028 in poi sono state spostate nell'archivio di backup con il "
                           "salvataggio dei dati, e l'archivio di lavoro da solo darebbe quantità errate. Ripristinare "
                           "i dati dal 01/01/2028 in poi per ricalcolarlo."});
    // A date after the months saved needs nothing of the backup file.
    dialogs.date = QDate(2028, 1, 31);
    DetailView later(db(), dates, dialogs);
    EXPECT_EQ(later.Refresh(nodeRequest("Ricalcolo Imponibile Magazzino")), DetailView::Outcome::Shown);

    // January brought back: the figures are right again.
    ASSERT_EQ(run(january(true, true)), BackupRestore::Outcome::Completed);
    prompts->clearLog();
    EXPECT_EQ(atNewYearsEve(), right);
    EXPECT_EQ(prompts->prompts(), QStringList {});
}

}   // namespace

// The rows a view shows, counted: every date mode takes its first and last day whole and
// nothing of the days around them, and a predefined selection with alternatives of its own
// keeps them to itself when the date's condition joins it.
#include "operations/DateSelection.h"
#include "operations/DetailView.h"
#include "objdb/TableData.h"
#include "ViewShop.h"
#include "ViewTestDialogs.h"
#include <functional>

namespace {

class SelectedRowsTest : public ViewShop {
protected:
    void SetUp() override { addArticle({"A", "1.00", "0.50", 100}); }
    // A sale of `quantity` (its amount, at 1.00 each) at that moment.
    void saleAt(const QDate& day, const QTime& time, double quantity = 1)
    {
        at(QDateTime(day, time));
        sell("A", quantity);
    }
    // The rows the node's view shows.
    int shown(const char* node = "Vendite")
    {
        EXPECT_EQ(view.Refresh(nodeRequest(QString::fromLatin1(node))), DetailView::Outcome::Shown);
        return view.DataSet() ? view.DataSet()->RowCount() : -1;
    }

    DateSelection dates {QDate(2007, 3, 1)};
    TestDialogs dialogs;
    SelectionStore store;
    DetailView view {db(), dates, dialogs, selectionsIn(store)};
};

const QDate kFeb28(2007, 2, 28), kMar1(2007, 3, 1), kMar31(2007, 3, 31), kApr1(2007, 4, 1);
const QTime kMidnight(0, 0), kLastSecond(23, 59, 59);

}   // namespace

TEST_F(SelectedRowsTest, EveryDateModeTakesItsFirstAndLastDayWholeAndNoMore)
{
    saleAt(kFeb28, kLastSecond);
    saleAt(kMar1, kMidnight);
    saleAt(kMar1, kLastSecond);
    saleAt(kMar31, kMidnight);
    saleAt(kMar31, kLastSecond);
    saleAt(kApr1, kMidnight);

    struct Case {
        const char* what;
        std::function<void(DateSelection&)> select;
        int rows;
    };
    const Case cases[] = {
        {"the first of the month", [](DateSelection& d) { d.SelectDay(kMar1); }, 2},
        {"the last of the month", [](DateSelection& d) { d.SelectDay(kMar31); }, 2},
        {"the month", [](DateSelection& d) { d.SelectMonth(kMar31); }, 4},
        {"a period of the whole month", [](DateSelection& d) { d.SelectPeriod(kMar1, kMar31); }, 4},
        {"a period of one day", [](DateSelection& d) { d.SelectPeriod(kMar31, kMar31); }, 2},
        {"a period across the month's end", [](DateSelection& d) { d.SelectPeriod(kMar31, kApr1); }, 3},
        {"every date", [](DateSelection& d) { d.SelectAll(); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select(dates);
        EXPECT_EQ(shown(), c.rows);
    }
}

TEST_F(SelectedRowsTest, APredefinedSelectionsAlternativesStayWithinTheDay)
{
    saleAt(kFeb28, QTime(12, 0), 20);   // many, but another day
    saleAt(kMar1, QTime(9, 0), 1);   // few
    saleAt(kMar1, QTime(10, 0), 5);   // neither
    saleAt(kMar1, QTime(11, 0), 15);   // many
    store.saved["ScaricoArticoli"] = {"ValoreScarico > 10 OR ValoreScarico < 2", {"ValoreScarico"}};
    dialogs.selections = store.saved["ScaricoArticoli"];
    EXPECT_EQ(shown("ScaricoArticoli"), 2) << "the lines of few and of many of 1 March";
    dates.SelectAll();
    EXPECT_EQ(shown("ScaricoArticoli"), 3);
}

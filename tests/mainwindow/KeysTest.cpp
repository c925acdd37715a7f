// The main window's keys: its Alt letters open its menus and type nothing, the windows it opens
// keep their own letters, and a letter meant for an open menu stays with the menu.
#include "AltLetters.h"
#include "ShopWindow.h"
#include "mainwindow/frmBackupRestore.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMemo.h"
#include "objdb/ui/ObjDataGrid.h"
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QtTest/QTest>

namespace {
class MainWindowKeys : public ShopWindow {
protected:
    void SetUp() override { start(); }
    bool searchAsked() const
    {
        for (const QString& line : log())
            if (line.startsWith(QStringLiteral("INPUT: [frmSearchText]"))) return true;
        return false;
    }
};
}   // namespace

TEST_F(MainWindowKeys, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    article(QStringLiteral("1001"), QStringLiteral("Pane"), "1.00");
    frmMain& main = window();
    showNode(QStringLiteral("Articoli"));
    EXPECT_EQ(altletters::Faults(main), QStringList()) << "frmMain";
    frmBackupRestore backup;
    EXPECT_EQ(altletters::Faults(backup), QStringList()) << "frmBackupRestore";
    frmMemo memo;
    EXPECT_EQ(altletters::Faults(memo), QStringList()) << "frmMemo";
}

// A letter typed on the rows searches them; the same letter typed into an open menu that has
// no entry of that letter is the menu's, and the rows are left alone.
TEST_F(MainWindowKeys, ALetterTypedIntoAnOpenMenuNeverSearchesTheRows)
{
    article(QStringLiteral("1001"), QStringLiteral("Pane"), "1.00");
    frmMain& main = window();
    showNode(QStringLiteral("Articoli"));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&main] { return QApplication::activeWindow() == &main; }, 30000));
    QTableView* rows = main.Grid()->View();
    rows->setFocus();
    QTest::keyClick(rows, 'q');
    ASSERT_TRUE(searchAsked()) << "typed on the rows, a letter searches them";
    prompts->clearLog();

    QMenuBar* bar = main.menuBar();
    for (QAction* title : bar->actions()) {
        if (!title->menu() || !title->isVisible() || !title->isEnabled()) continue;
        SCOPED_TRACE(title->text().toStdString());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000));
        QTest::keyClick(QApplication::activePopupWidget(), 'q');
        EXPECT_FALSE(searchAsked());
        if (QWidget* open = QApplication::activePopupWidget()) QTest::keyClick(open, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 30000));
        prompts->clearLog();
    }
}

// The tree widget as the main window fills it: which items, under which parents, with what
// keys and positions, and which item is selected after a rebuild.
#include "mainwindow/SectionTreeView.h"
#include "ViewShop.h"
#include <QTreeWidget>

namespace {

class SectionTreeViewTest : public ViewShop {
protected:
    void fill(int level, bool payments)
    {
        db().SetAccessLevel(level);
        SectionTreeView::Fill(tree, db(), SectionTreeOptions {payments});
    }
    QString parentText(const QString& text) const
    {
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) return QStringLiteral("<missing>");
        return found.first()->parent() ? found.first()->parent()->text(0) : QString();
    }
    QString selected() const { return tree.currentItem() ? tree.currentItem()->text(0) : QString(); }
    // The item of that caption (a section or group has no key); null when there is none.
    QTreeWidgetItem* named(const QString& text) const
    {
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    int indexOf(const QString& text) const { return SectionTreeView::Index(named(text)); }

    QTreeWidget tree;
};

}   // namespace

TEST_F(SectionTreeViewTest, ItemsFollowAccessLevelAndSupplyPayments)
{
    struct Case {
        int level;
        bool payments;
        int topLevel;
    };
    for (const Case c : {Case {0, true, 3}, Case {0, false, 3}, Case {1, true, 4}, Case {1, false, 4}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.payments ? " with" : " without") << " payments");
        fill(c.level, c.payments);
        const int items = int(SectionTreeNodes(db(), SectionTreeOptions {c.payments}).size());
        EXPECT_EQ(SectionTreeView::NodeCount(tree), items) << "an item for every node of the tree";
        EXPECT_EQ(tree.topLevelItemCount(), c.topLevel);
        // Positions run 1..n in building order, so a node is found again by its position.
        for (int i = 1; i <= items; ++i) EXPECT_EQ(SectionTreeView::Index(SectionTreeView::ItemAt(tree, i)), i);
        EXPECT_FALSE(SectionTreeView::ItemAt(tree, items + 1));
        EXPECT_EQ(parentText(QStringLiteral("Forniture pagate")),
                  c.payments ? QStringLiteral("Lista Forniture") : QStringLiteral("<missing>"));
        // Only the first section opens.
        ASSERT_EQ(tree.topLevelItemCount(), c.topLevel);
        EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
        for (int i = 1; i < tree.topLevelItemCount(); ++i) EXPECT_FALSE(tree.topLevelItem(i)->isExpanded());
    }
}

TEST_F(SectionTreeViewTest, ItemsCarryKeysOnlyForTablesReportsAndConnections)
{
    fill(1, true);
    const QTreeWidgetItem* sales = SectionTreeView::ItemByKey(tree, QStringLiteral("Vendite"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(SectionTreeView::Index(sales), 2) << "second after its section";
    EXPECT_EQ(SectionTreeView::ImageKey(sales), QStringLiteral("Sale"));
    EXPECT_EQ(parentText(QStringLiteral("Ricalcolo Imponibile Magazzino")), QStringLiteral("Imponibile Magazzino"));
    EXPECT_EQ(parentText(QStringLiteral("Connessioni")), QStringLiteral("Operatori"));
    EXPECT_EQ(parentText(QStringLiteral("Promemoria")), QStringLiteral("Operatori"));

    const QTreeWidgetItem* connections = named(QStringLiteral("Connessioni"));
    ASSERT_TRUE(connections);
    EXPECT_TRUE(SectionTreeView::HasKey(connections));
    EXPECT_EQ(SectionTreeView::Key(connections), db().ConnectionsName());
    EXPECT_EQ(SectionTreeView::ItemByKey(tree, db().ConnectionsName()), connections);
    const QTreeWidgetItem* movements = named(QStringLiteral("Movimenti"));
    ASSERT_TRUE(movements);
    EXPECT_FALSE(SectionTreeView::HasKey(movements));
    EXPECT_FALSE(SectionTreeView::HasKey(SectionTreeView::ItemAt(tree, 1)));

    // A section button's tag names a node by position when numeric, by key otherwise.
    EXPECT_EQ(SectionTreeView::ItemForTag(tree, QString::number(SectionTreeView::Index(movements))), movements);
    EXPECT_EQ(SectionTreeView::ItemForTag(tree, QStringLiteral("Vendite")), sales);
    EXPECT_FALSE(SectionTreeView::ItemForTag(tree, QStringLiteral("Sconosciuta")));

    const std::vector<SectionChild> children = SectionTreeView::Children(named(QStringLiteral("Archivio")));
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[3].key, QStringLiteral("Operatori"));
    EXPECT_EQ(children[3].index, SectionTreeView::Index(SectionTreeView::ItemByKey(tree, QStringLiteral("Operatori"))));
    EXPECT_TRUE(children[0].key.isEmpty());
    EXPECT_EQ(children[0].text, QStringLiteral("Movimenti"));
    EXPECT_EQ(children[0].index, SectionTreeView::Index(movements));
}

TEST_F(SectionTreeViewTest, SelectionFollowsThePositionNotTheNode)
{
    // First build: the first section.
    fill(1, true);
    EXPECT_EQ(selected(), QStringLiteral("Operazioni effettuate"));

    // "Imponibile Magazzino" selected, then an operator of another level: its position now
    // holds "Articoli Vari".
    tree.setCurrentItem(named(QStringLiteral("Imponibile Magazzino")));
    ASSERT_EQ(selected(), QStringLiteral("Imponibile Magazzino"));
    fill(0, true);
    EXPECT_EQ(selected(), QStringLiteral("Articoli Vari"));

    // "Operatori" selected, then a tree shorter than its position: nothing selected.
    fill(1, true);
    tree.setCurrentItem(named(QStringLiteral("Operatori")));
    ASSERT_EQ(selected(), QStringLiteral("Operatori"));
    const int operators = indexOf(QStringLiteral("Operatori"));
    fill(0, true);
    ASSERT_LT(SectionTreeView::NodeCount(tree), operators);
    EXPECT_EQ(tree.currentItem(), nullptr);
    // And with nothing selected, the next build starts again at the first.
    fill(1, true);
    EXPECT_EQ(selected(), QStringLiteral("Operazioni effettuate"));
}

TEST_F(SectionTreeViewTest, ARebuildSendsNoSignal)
{
    int changes = 0;
    QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&changes] { ++changes; });
    fill(1, true);
    fill(0, false);
    EXPECT_EQ(changes, 0);
}

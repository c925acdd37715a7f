// The section tree an operator gets: which nodes, in which order, under which parent, with
// which key, caption and picture, for the two access levels with and without supply payments.
#include "operations/SectionTree.h"
#include "base/AppError.h"
#include "data/DB.h"
#include "ViewShop.h"
#include "objdb/TableObject.h"
#include <QTemporaryDir>
#include <algorithm>

namespace {

class SectionTreeTest : public ViewShop { };

struct Expected {
    const char* parent;   // the parent's caption; "" for a section
    const char* key;
    const char* text;
    const char* image;
};

// The whole tree of an administrator with supply payments in use, in order, each node under
// its parent. Table captions are those the tables declare. A report added to the tree later
// may stand anywhere among the reports: the test below checks it apart.
const Expected kFullTree[] = {
    {"", "", "Operazioni effettuate", "Operation"},
    {"Operazioni effettuate", "Vendite", "Vendite", "Sale"},
    {"Operazioni effettuate", "Forniture", "Forniture", "OperationElement"},
    {"", "", "Anagrafica", "Anagrafic"},
    {"Anagrafica", "Clienti", "Clienti", "AnagraficCliFor"},
    {"Anagrafica", "Fornitori", "Fornitori", "AnagraficCliFor"},
    {"Anagrafica", "Articoli", "Articoli", "Article"},
    {"", "", "Liste / Stampe", "Report"},
    {"Liste / Stampe", "Articoli Sottoscorta", "Articoli Sottoscorta", "ReportElement"},
    {"Liste / Stampe", "Articoli Fornitore", "Articoli Fornitore", "ReportElement"},
    {"Liste / Stampe", "Articoli Venduti", "Articoli Venduti", "ReportElement"},
    {"Liste / Stampe", "Inventario Magazzino", "Inventario Magazzino", "ReportElement"},
    {"Liste / Stampe", "Lista Forniture", "Lista Forniture", "ReportElement"},
    {"Lista Forniture", "Forniture pagate", "Forniture pagate", "ReportElement"},
    {"Lista Forniture", "Forniture non pagate", "Forniture non pagate", "ReportElement"},
    {"Liste / Stampe", "Imponibile Magazzino", "Imponibile Magazzino", "ReportElement"},
    {"Imponibile Magazzino", "Ricalcolo Imponibile Magazzino", "Ricalcolo Imponibile Magazzino", "ReportElement"},
    {"Liste / Stampe", "Articoli Vari", "Articoli Vari", "ReportElement"},
    {"Liste / Stampe", "Lista Buoni", "Lista Buoni", "ReportElement"},
    {"", "", "Archivio", "Archive"},
    {"Archivio", "", "Movimenti", "Archive"},
    {"Movimenti", "AcquistoFornitori", "Acquisto dai Fornitori", "Archive"},
    {"Movimenti", "PagamentiCliente", "Pagamenti del Cliente", "Archive"},
    {"Movimenti", "Ricevute", "Ricevute", "Archive"},
    {"Archivio", "", "Carico / Scarico Magazzino", "Archive"},
    {"Carico / Scarico Magazzino", "CaricoArticoli", "Carico Articoli", "Archive"},
    {"Carico / Scarico Magazzino", "ScaricoArticoli", "Scarico articoli", "Archive"},
    {"Archivio", "", "Configurazione", "Archive"},
    {"Configurazione", "Reparti", "Reparti", "Archive"},
    {"Configurazione", "Depositi", "Depositi / Magazzini", "Archive"},
    {"Configurazione", "TipiDocumento", "Tipi Documento", "Archive"},
    {"Configurazione", "TipiPagamento", "Tipi Pagamento", "Archive"},
    {"Configurazione", "ConfigurazioneSconti", "ConfigurazioneSconti", "Archive"},
    {"Configurazione", "CodiciIva", "Codici Iva", "Archive"},
    {"Configurazione", "UnitaMisura", "Tipi Articolo", "Archive"},
    {"Configurazione", "CodiciBarre", "Codici a Barre", "Archive"},
    {"Archivio", "Operatori", "Operatori", "Archive"},
    {"Operatori", nullptr, "Connessioni", "Archive"},   // keyed by the database's connections table
    {"Operatori", "Promemoria", "Promemoria", "Archive"},
    {"Archivio", "", "Specifiche Importazione", "Archive"},
    {"Specifiche Importazione", "TracciatiFornitura", "Tracciato Fornitura", "Archive"},
    {"Specifiche Importazione", "CampiTracciato", "Campi Tracciato", "Archive"},
    {"Specifiche Importazione", "SelezioniTracciato", "Selezioni Tracciato", "Archive"},
};

// The caption of a node's parent ("" for a section).
QString parentText(const std::vector<SectionNode>& nodes, const SectionNode& n)
{
    for (const SectionNode& p : nodes)
        if (p.index == n.parent) return p.text;
    return QString();
}

// The node of that key or caption; none when the tree has none.
const SectionNode* nodeOf(const std::vector<SectionNode>& nodes, const QString& keyOrText)
{
    for (const SectionNode& n : nodes)
        if (n.key == keyOrText || (n.key.isEmpty() && n.text == keyOrText)) return &n;
    return nullptr;
}

bool listed(const SectionNode& n)
{
    return std::any_of(std::begin(kFullTree), std::end(kFullTree),
                       [&](const Expected& e) { return n.text == QString::fromUtf8(e.text); });
}

TEST_F(SectionTreeTest, AdministratorWithPaymentsGetsEveryNodeInOrder)
{
    db().SetAccessLevel(1);
    const auto nodes = SectionTreeNodes(db(), SectionTreeOptions {true});
    const SectionNode* reports = nodeOf(nodes, QStringLiteral("Liste / Stampe"));
    const SectionNode* archive = nodeOf(nodes, QStringLiteral("Archivio"));
    ASSERT_TRUE(reports && archive);
    std::vector<SectionNode> known;
    for (const SectionNode& n : nodes) {
        if (listed(n)) {
            known.push_back(n);
            continue;
        }
        // A report added since: a report's node like the others, among the reports.
        SCOPED_TRACE(n.text.toStdString());
        EXPECT_EQ(n.kind, SectionNode::Kind::Report);
        EXPECT_EQ(n.key, n.text);
        EXPECT_EQ(n.image, QStringLiteral("ReportElement"));
        EXPECT_GT(n.index, reports->index);
        EXPECT_LT(n.index, archive->index);
    }
    ASSERT_EQ(known.size(), std::size(kFullTree));
    for (size_t i = 0; i < known.size(); ++i) {
        const Expected& e = kFullTree[i];
        SCOPED_TRACE(e.text);
        EXPECT_EQ(known[i].text, QString::fromUtf8(e.text));
        EXPECT_EQ(parentText(nodes, known[i]), QString::fromUtf8(e.parent));
        EXPECT_EQ(known[i].key, e.key ? QString::fromUtf8(e.key) : db().ConnectionsName());
        EXPECT_EQ(known[i].image, QString::fromUtf8(e.image));
        // Only the first section opens, and nothing else does.
        EXPECT_EQ(known[i].expanded, known[i].index == 1);
    }
    EXPECT_FALSE(db().ConnectionsName().isEmpty());
}

TEST_F(SectionTreeTest, NodesFollowAccessLevelAndSupplyPayments)
{
    const QStringList withPayments {"Inventario Magazzino", "Forniture pagate", "Forniture non pagate"};
    const QStringList administrators {"Imponibile Magazzino", "Ricalcolo Imponibile Magazzino", "Archivio",
                                      "Operatori"};
    db().SetAccessLevel(1);
    const size_t all = SectionTreeNodes(db(), SectionTreeOptions {true}).size();
    db().SetAccessLevel(0);
    const size_t operatorWithout = SectionTreeNodes(db(), SectionTreeOptions {false}).size();
    struct Case {
        int level;
        bool payments;
        size_t count;
    };
    for (const Case c : {Case {0, true, operatorWithout + 3}, Case {0, false, operatorWithout}, Case {1, true, all},
                         Case {1, false, all - 3}, Case {2, true, operatorWithout + 3}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.payments ? " with" : " without") << " payments");
        db().SetAccessLevel(c.level);
        const auto nodes = SectionTreeNodes(db(), SectionTreeOptions {c.payments});
        EXPECT_EQ(nodes.size(), c.count);
        for (const QString& key : withPayments)
            EXPECT_EQ(nodeOf(nodes, key) != nullptr, c.payments) << key.toStdString();
        for (const QString& key : administrators)
            EXPECT_EQ(nodeOf(nodes, key) != nullptr, c.level == 1) << key.toStdString();
        // Indexes run 1..n in order and every parent comes before its children.
        for (size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i].index, int(i) + 1);
            EXPECT_LT(nodes[i].parent, nodes[i].index);
        }
    }
    // What only an administrator sees: the archive section's 24 nodes and the 2 taxable reports.
    EXPECT_EQ(all - 3 - operatorWithout, 26u);
}

TEST_F(SectionTreeTest, WithoutPaymentsLaterNodesMoveThreePlacesUp)
{
    db().SetAccessLevel(1);
    const auto with = SectionTreeNodes(db(), SectionTreeOptions {true});
    const auto without = SectionTreeNodes(db(), SectionTreeOptions {false});
    const SectionNode* supplies = nodeOf(without, QStringLiteral("Lista Forniture"));
    ASSERT_NE(supplies, nullptr);
    const SectionNode* inventory = nodeOf(with, QStringLiteral("Inventario Magazzino"));
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(supplies->index, inventory->index) << "the supply list takes the inventory's place";
    for (const SectionNode& n : without) EXPECT_NE(n.parent, supplies->index) << "the supply list has no children";
    // Every node after the paid and unpaid supplies stands three places higher without them.
    const SectionNode* unpaid = nodeOf(with, QStringLiteral("Forniture non pagate"));
    ASSERT_NE(unpaid, nullptr);
    for (const SectionNode& n : with) {
        if (n.index <= unpaid->index) continue;
        SCOPED_TRACE(n.text.toStdString());
        const SectionNode* same = nodeOf(without, n.key.isEmpty() ? n.text : n.key);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->text, n.text);
        EXPECT_EQ(same->index, n.index - 3);
    }
    EXPECT_EQ(without.size(), with.size() - 3);
}

TEST_F(SectionTreeTest, SelectionIsRestoredByPositionNotByKey)
{
    struct Case {
        int previous;
        int count;
        int expected;
        const char* why;
    };
    for (const Case c :
         {Case {0, 43, 1, "first build selects the first section"},
          Case {37, 17, 0, "Operatori gone: nothing selected"},
          Case {16, 17, 16, "Imponibile Magazzino gone: whatever stands at 16"},
          Case {17, 17, 17, "the last position still exists"}, Case {0, 0, 0, "an empty tree selects nothing"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SelectionAfterRebuild(c.previous, c.count), c.expected);
    }
    // The position of "Imponibile Magazzino", which only an administrator sees, holds "Articoli
    // Vari" after the change of operator, not the report selected before.
    db().SetAccessLevel(1);
    const auto administrators = SectionTreeNodes(db(), SectionTreeOptions {true});
    const SectionNode* taxable = nodeOf(administrators, QStringLiteral("Imponibile Magazzino"));
    ASSERT_NE(taxable, nullptr);
    const int previous = taxable->index;
    db().SetAccessLevel(0);
    const auto nodes = SectionTreeNodes(db(), SectionTreeOptions {true});
    const int selected = SelectionAfterRebuild(previous, int(nodes.size()));
    ASSERT_GE(selected, 1);
    EXPECT_EQ(nodes[size_t(selected) - 1].key, "Articoli Vari");
}

TEST_F(SectionTreeTest, UnknownTableStopsTheBuildKeepingTheNodesAddedSoFar)
{
    // A file holding only some of the tables, opened as stored.
    QTemporaryDir dir;
    auto engine = std::make_shared<DBEngine>();
    const QString path = dir.path() + "/part.mdb";
    engine->CreateDatabase(3, path);
    engine->OpenDatabase(3, path);
    {
        auto full = LibraryGlobal::NewDatabase(std::make_shared<DB>(), "full", nullptr);
        full->AttachEngine(engine);
        full->Close();
    }
    auto part = LibraryGlobal::OpenExistingDatabase(engine, nullptr, "Vendite,Clienti");
    std::vector<SectionNode> added;
    EXPECT_THROW(BuildSectionTree(*part, SectionTreeOptions {}, [&](const SectionNode& n) { added.push_back(n); }),
                 AppError);
    ASSERT_EQ(added.size(), 2u);   // the section and "Vendite"; "Forniture" is not in the file
    EXPECT_EQ(added[1].key, "Vendite");
    part->Close();
    engine->Close();
}

}   // namespace

// The documents' windows with Alt and a letter: each underlined letter presses its own
// control, and no Alt letter types into a box.
#include "AltLetters.h"
#include "DocumentWindowShop.h"
#include "SearchShop.h"
#include "documents/ui/RowsListDialog.h"
#include "documents/ui/frmArticoli.h"
#include "documents/ui/frmForniture.h"
#include "documents/ui/frmImportData.h"
#include "documents/ui/frmSearch_Articoli.h"
#include "documents/ui/frmVendite.h"
#include <functional>

namespace {
class DocumentAltLetters : public SearchShop { };
}

TEST_F(DocumentAltLetters, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    article(QStringLiteral("312"), QStringLiteral("Dado M8"));
    auto articles = select(QStringLiteral("Articoli"), QString());
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const std::vector<Case> cases {
        {"frmArticoli",
         [this] {
             auto w = std::make_unique<frmArticoli>(&db(), &op);
             EXPECT_TRUE(w->Load());
             return w;
         }},
        {"frmSearch_Articoli", [] { return std::make_unique<frmSearch_Articoli>(); }},
        {"frmImportData", [] { return std::make_unique<frmImportData>(); }},
        {"RowsListDialog",
         [&articles] {
             return std::make_unique<RowsListDialog>(
                 *articles, QStringList {QStringLiteral("Codice"), QStringLiteral("Descrizione")});
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> window = c.make();
        EXPECT_EQ(altletters::Faults(*window), QStringList()) << c.window;
    }
}

namespace {
class CounterWindowAltLetters : public DocumentWindowShop { };
}

// The sale and the supply windows as the new-sale and new-supply commands open them.
TEST_F(CounterWindowAltLetters, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    const QString sales = QStringLiteral("Vendite"), supplies = QStringLiteral("Forniture");
    const auto key = [this](const char* table, const char* description) {
        return QString::number(keyOf(QString::fromLatin1(table), QString::fromLatin1(description)));
    };
    setSetting(sales, QStringLiteral("ClienteDefault"), key("Clienti", "Cliente occasionale"));
    setSetting(sales, QStringLiteral("PagamentoDefault"), key("TipiPagamento", "Contanti"));
    setSetting(supplies, QStringLiteral("TipoDocDefault"), key("TipiDocumento", "Bolla di accompagnamento"));
    setSetting(supplies, QStringLiteral("PagamentoDefault"), key("TipiPagamento", "Contanti"));
    const qint64 supplier = addSupplier(QStringLiteral("Grossista"));
    {
        frmVendite sale(db(), nullptr);
        ASSERT_TRUE(sale.Activate());
        EXPECT_EQ(altletters::Faults(sale), QStringList()) << "frmVendite";
    }
    answer({QStringLiteral("#%1").arg(supplier)});
    frmForniture supply(db(), nullptr);
    ASSERT_TRUE(supply.Activate());
    EXPECT_EQ(altletters::Faults(supply), QStringList()) << "frmForniture";
}

// The library's windows with Alt and a letter, as a person at the counter presses them: the
// underlined letter presses its button, and no Alt letter types into a box.
#include "AltLetters.h"
#include "objdb/ui/DataFilter.h"
#include "objdb/ui/EditFieldDialog.h"
#include "objdb/ui/FieldEditors.h"
#include "objdb/ui/FieldSequenceDialog.h"
#include "objdb/ui/FilterEditor.h"
#include "objdb/ui/ObjDataGrid.h"
#include "objdb/ui/PickRowDialog.h"
#include "objdb/ui/RowEditor.h"
#include "objdb/ui/RowEditorParts.h"
#include "objdb/ui/ViewWindow.h"
#include "objdb/TableObject.h"
#include "WidgetShop.h"
#include "widgets/KeyboardRules.h"
#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {
struct AltLettersFixture : ::testing::Test {
    const InstalledKeyboardRules rules;
    std::unique_ptr<WidgetShop> shop = std::make_unique<WidgetShop>(1);

    std::unique_ptr<TableData> article(qint64 oid)
    {
        auto rows = shop->select("Articoli", QStringLiteral("OID = %1").arg(oid));
        rows->MoveFirst();
        return rows;
    }
    static qint64 listed(ListBox& list) { return list.Grid()->Model()->rowCount(); }
};
}   // namespace

// An article's suppliers by Alt letters from its code box: "Aggiungi..." picks one, "Togli"
// takes out the one just added, and the code box keeps the code whatever Alt letter comes.
TEST_F(AltLettersFixture, TheArticlesSuppliersAreAddedAndTakenOutByTheirLetters)
{
    const qint64 a = shop->addArticle("1001", "Pane");
    shop->select("Fornitori")->AddRow({"Descrizione", "Forno Rossi"});
    auto rows = article(a);
    RowEditor editor(*rows, {});
    ListBox* suppliers = editor.List("Fornitori");
    ASSERT_TRUE(suppliers);
    static_cast<QWidget&>(editor).show();
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return QApplication::activeWindow() == &editor; }, 30000));
    auto* code = qobject_cast<QLineEdit*>(editor.Editor("Codice")->focusTarget());
    ASSERT_TRUE(code);
    code->setFocus();

    QTest::keyClick(code, 'g', Qt::AltModifier);
    EXPECT_EQ(code->text(), "1001");
    shop->dialogs().addAnswer("Forno Rossi");
    QTest::keyClick(code, 'a', Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(*suppliers) == 1; }, 30000))
        << "Alt+A did not add a supplier: " << shop->dialogs().log().join(" | ").toStdString();
    code->setFocus();
    QTest::keyClick(code, 't', Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(*suppliers) == 0; }, 30000)) << "Alt+T did not take it out";
    EXPECT_EQ(code->text(), "1001");
    EXPECT_FALSE(shop->dialogs().log().contains("BEEP: ")) << shop->dialogs().log().join(" | ").toStdString();
}

// A delivery layout's editor has two lists: each list's "Aggiungi..." is pressed by a letter
// of its own, and opens the pick list of that list's rows.
TEST_F(AltLettersFixture, EachListOfTheEditorAddsByALetterOfItsOwn)
{
    auto layouts = shop->select("TracciatiFornitura", "OID = 0");
    const qint64 layout = layouts->AddRow({"FileSorgente", "consegna.txt"});
    auto layoutRow = shop->select("TracciatiFornitura", QStringLiteral("OID = %1").arg(layout));
    layoutRow->MoveFirst();
    RowEditor editor(*layoutRow, {});
    static_cast<QWidget&>(editor).show();
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return QApplication::activeWindow() == &editor; }));
    auto* box = qobject_cast<QLineEdit*>(editor.Editor("FileSorgente")->focusTarget());
    ASSERT_TRUE(box);
    for (const auto& [letter, list] : {std::pair {'a', "Campi Tracciato"}, std::pair {'g', "Selezioni Tracciato"}}) {
        SCOPED_TRACE(letter);
        shop->dialogs().clearLog();
        shop->dialogs().addAnswer("<cancel>");
        box->setFocus();
        QTest::keyClick(box, letter, Qt::AltModifier);
        const auto picks = [this] { return shop->dialogs().log().filter("[PickRowDialog]"); };
        // The button pressed by its letter clicks itself a moment later.
        (void)QTest::qWaitFor([&picks] { return !picks().isEmpty(); }, 5000);
        const QStringList asked = picks();
        ASSERT_EQ(asked.size(), 1) << shop->dialogs().log().join(" | ").toStdString();
        EXPECT_TRUE(asked.front().contains(QString::fromLatin1(list))) << asked.front().toStdString();
    }
}

// Every window of the library, shown as a person finds it.
TEST_F(AltLettersFixture, EveryUnderlinedLetterPressesItsControlAndNoneTypes)
{
    const qint64 a = shop->addArticle("1001", "Pane");
    const qint64 supplier = shop->select("Fornitori")->AddRow({"Descrizione", "Forno Rossi"});
    auto rows = article(a);
    rows->AddToList("Fornitori", supplier);
    auto everyArticle = shop->select("Articoli");
    // A delivery layout: its fields and its line selections are two lists, each added to and
    // taken out of by buttons of its own.
    auto layouts = shop->select("TracciatiFornitura", "OID = 0");
    const qint64 layout = layouts->AddRow({"FileSorgente", "consegna.txt"});
    auto layoutRow = shop->select("TracciatiFornitura", QStringLiteral("OID = %1").arg(layout));
    layoutRow->MoveFirst();
    DataFilter filter(*shop->db().Tables().Item("Articoli"));
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const std::vector<Case> cases {
        {"row editor with a list", [&] { return std::make_unique<RowEditor>(*rows, RowEditorOptions {}); }},
        {"row editor with two lists", [&] { return std::make_unique<RowEditor>(*layoutRow, RowEditorOptions {}); }},
        {"pick list", [&] { return std::make_unique<PickRowDialog>(*everyArticle, "Descrizione,Codice", "Articoli"); }},
        {"filter editor", [&] { return std::make_unique<FilterEditor>(filter, "Filtro"); }},
        {"field sequence",
         [] {
             return std::make_unique<FieldSequenceDialog>(
                 std::vector<FieldSequenceDialog::Field> {{"Codice", "Codice"}, {"Descrizione", "Descrizione"}},
                 "Codice", "Ordinamento", true);
         }},
        {"one field", [&] { return std::make_unique<EditFieldDialog>(*rows, "Descrizione", "Descrizione", false); }},
        {"rows window", [&] { return std::make_unique<ViewWindow>(*everyArticle, "Articoli"); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> window = c.make();
        EXPECT_EQ(altletters::Faults(*window), QStringList()) << c.window;
    }
}

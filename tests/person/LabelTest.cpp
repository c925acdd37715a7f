// Labels as a person prints them on a machine with no printer of its own: the file printer
// chosen in the label settings, then F8 in the article search, the PDF's name typed into the
// file dialog the print opens.
#include "CounterProgram.h"
#include "ShopBuilder.h"
#include "base/SettingsStore.h"
#include "core/configuration/Configuration.h"
#include "printing/PrinterTarget.h"
#include "printing/ui/PrintPreviewWindow.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QTableView>
#include <QtTest/QTest>

namespace {
class PersonPrintsLabels : public CounterProgram { };

QString pdfText(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QComboBox* printerList()
{
    QWidget* w = Person::modal(QStringLiteral("frmLabelPrintSetting"));
    return w ? w->findChild<QComboBox*>(QStringLiteral("cboPrinter")) : nullptr;
}

QFileDialog* fileDialog() { return qobject_cast<QFileDialog*>(Person::modal()); }

// The texts a preview window on top shows; empty without one.
QStringList previewTexts(const char* window)
{
    auto* preview = dynamic_cast<PrintPreviewWindow*>(Person::modal(QString::fromLatin1(window)));
    QStringList texts;
    if (preview)
        for (const DrawOp& op : preview->target()->drawings())
            if (op.kind == DrawOp::Text) texts << op.text;
    return texts;
}

// The person clicks the first row of the pick list that shows `text` in a cell.
void clickPickRow(const QString& text)
{
    QWidget* pick = Person::modal(QStringLiteral("PickRowDialog"));
    ASSERT_TRUE(pick);
    auto* view = pick->findChild<QTableView*>();
    ASSERT_TRUE(view && view->model());
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex at = model.index(row, column);
            if (!model.data(at).toString().contains(text)) continue;
            view->scrollTo(at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
            return;
        }
    FAIL() << "no row of the pick list shows " << text.toStdString();
}

bool pickListShows(int rows)
{
    QWidget* pick = Person::modal(QStringLiteral("PickRowDialog"));
    auto* view = pick ? pick->findChild<QTableView*>() : nullptr;
    return view && view->model() && view->model()->rowCount() == rows;
}
}   // namespace

TEST_F(PersonPrintsLabels, TheFilePrinterChosenInTheSettingsWritesTheLabelsToThePdfNamed)
{
    const QString pdf = dataFolder() + QStringLiteral("/etichette-banco.pdf");
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(),
                           {QStringLiteral("Strumenti"), QStringLiteral("Opzioni"),
                            QStringLiteral("Impostazione stampa Etichette...")});
    });
    person.when(
        "the label settings", [] { return printerList() != nullptr; },
        [] {
            QComboBox* list = printerList();
            EXPECT_TRUE(list->isEnabled());
            EXPECT_GE(list->findText(printers::FilePrinterName()), 0) << "the file printer is not offered";
            Person::clickInto(*list);
        });
    // In the list opened by the click the arrows move to the file printer, Enter takes it.
    person.when(
        "the printers' list open", [] { return printerList() && printerList()->view()->isVisible(); },
        [] {
            QAbstractItemView* view = printerList()->view();
            const int wanted = printerList()->findText(printers::FilePrinterName());
            for (int keys = 0; view->currentIndex().row() != wanted && keys < 50; ++keys)
                Person::key(view->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(view->currentIndex().row(), wanted);
            Person::key(Qt::Key_Return);
        });
    person.when(
        "the file printer chosen", [] { return printerList() && !printerList()->view()->isVisible(); },
        [] {
            EXPECT_EQ(printerList()->currentText(), printers::FilePrinterName());
            Person::click(QStringLiteral("OK"));
        });
    person.when("the main window again", &Person::atMainWindow, [] {
        EXPECT_EQ(settings().LabelPrinterParam.PrinterName, printers::FilePrinterName());
        Person::chooseMenu(*MainWindow(), {QStringLiteral("Operazioni"), QStringLiteral("Cerca Articolo...")});
    });
    person.when(
        "the search window", [] { return Person::modalIs(QStringLiteral("frmSearch_Articoli")); },
        [] {
            EXPECT_EQ(Person::focusName(), QStringLiteral("txtFind_Articolo"));
            Person::type(QStringLiteral("1001\n"));
        });
    person.when(
        "the article found",
        [] {
            QWidget* w = Person::modal(QStringLiteral("frmSearch_Articoli"));
            auto* box = w ? w->findChild<QLineEdit*>(QStringLiteral("txtFind_Articolo")) : nullptr;
            return box && box->text().isEmpty() && Person::focus() == box;
        },
        [] { Person::key(Qt::Key_F8); });
    person.when(
        "the file dialog of the print", [] { return fileDialog() != nullptr; },
        [] {
            QFileDialog* dialog = fileDialog();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Salva stampa come"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            EXPECT_EQ(name->text(), QStringLiteral("Stampa.pdf"));
            // The folder proposed is the shop's data folder: the name alone puts the file there.
            Person::clickInto(*name);
            Person::key(Qt::Key_A, Qt::ControlModifier);
            Person::type(QStringLiteral("etichette-banco\n"));
        });
    person.when(
        "the search window again, the labels printed",
        [pdf] { return Person::modalIs(QStringLiteral("frmSearch_Articoli")) && QFileInfo::exists(pdf); },
        [] { Person::key(Qt::Key_Escape); });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Pane casereccio"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2,50"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Latte intero"))) << "only the article found";
}

// "Anteprima" of the label settings opens the pick list of the articles; the article the
// person clicks is the one on the labels.
TEST_F(PersonPrintsLabels, ThePreviewShowsTheArticlePickedInTheList)
{
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        Person::chooseMenu(*MainWindow(),
                           {QStringLiteral("Strumenti"), QStringLiteral("Opzioni"),
                            QStringLiteral("Impostazione stampa Etichette...")});
    });
    person.when(
        "the label settings", [] { return Person::modalIs(QStringLiteral("frmLabelPrintSetting")); },
        [] { Person::click(QStringLiteral("Anteprima")); });
    person.when(
        "the articles' pick list", [] { return pickListShows(2); },
        [] {
            EXPECT_EQ(Person::modal()->windowTitle(), QStringLiteral("Seleziona - Articoli"));
            clickPickRow(QStringLiteral("Latte intero"));
            Person::key(Qt::Key_Return);
        });
    person.when(
        "the preview of the labels", [] { return !previewTexts("frmLabelPreview").isEmpty() && Person::focus(); },
        [] {
            const QStringList texts = previewTexts("frmLabelPreview");
            EXPECT_TRUE(texts.contains(QStringLiteral("Latte intero"))) << texts.join(u',').toStdString();
            EXPECT_FALSE(texts.contains(QStringLiteral("Pane casereccio")));
            Person::key(Qt::Key_Escape);
        });
    person.when(
        "the label settings again", [] { return Person::modalIs(QStringLiteral("frmLabelPrintSetting")); },
        [] { Person::click(QStringLiteral("Esci")); });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();
}

// Receipt numbers start again every year: of two receipts numbered 1, the person picks the
// older one in the list, and the preview is that receipt's.
TEST_F(PersonPrintsLabels, TheReceiptPreviewShowsTheReceiptPickedOfAnEarlierYear)
{
    {
        testshop::Options where;
        where.path = databasePath();
        testshop::ShopBuilder shop(where);
        const auto sale = [&shop](const char* code) {
            testshop::Document d;
            d.lines << testshop::Line {QString::fromLatin1(code), 0, 1};
            d.completed = true;
            return shop.addSale(d);
        };
        shop.addReceipt(sale("1001"), QDate(2006, 5, 2));
        shop.addReceipt(sale("1002"));
    }
    ASSERT_EQ(column(QStringLiteral("SELECT Numero FROM Ricevute")), (QVariantList {1, 1}));
    // The shop gives receipts.
    settingsStore().set(QStringLiteral("Configuration"), QStringLiteral("Use_Ricevute"), QStringLiteral("True"));
    logIn();
    person.when("the main window with the operator in", &Person::atMainWindow, [] {
        // The receipt script the shop keeps: each receipt's number and year, and its rows.
        settings().TicketPrinterParam.VBScript = QStringLiteral(
            "Function PrintTicketMask(flds, fldsCliente, fldsRivevuta, prn, bTotal)\r\n"
            "  prn.TxtOut 0, 0, \"Ricevuta \" & fldsRivevuta(\"Numero\") & \" del \" & Year(fldsRivevuta(\"Data\"))\r\n"
            "  PrintTicketMask = True\r\n"
            "End Function\r\n"
            "Function PrintTicketRow(flds, prn, nRow)\r\n"
            "  prn.TxtOut 0, 0, flds(\"Descrizione\")\r\n"
            "  PrintTicketRow = True\r\n"
            "End Function\r\n"
            "Function PrintTicketInfo(sInfo, prn, nRow)\r\n"
            "  PrintTicketInfo = True\r\n"
            "End Function\r\n");
        Person::chooseMenu(*MainWindow(),
                           {QStringLiteral("Strumenti"), QStringLiteral("Opzioni"),
                            QStringLiteral("Impostazione stampa Ricevute...")});
    });
    person.when(
        "the receipt settings", [] { return Person::modalIs(QStringLiteral("frmTicketPrintSetting")); },
        [] { Person::click(QStringLiteral("Anteprima")); });
    person.when(
        "the receipts' pick list", [] { return pickListShows(2); },
        [] {
            EXPECT_EQ(Person::modal()->windowTitle(), QStringLiteral("Seleziona - Ricevute"));
            clickPickRow(QStringLiteral("2006"));
            Person::click(QStringLiteral("OK"));
        });
    person.when(
        "the preview of the receipt", [] { return !previewTexts("frmTicketPreview").isEmpty() && Person::focus(); },
        [] {
            const QStringList texts = previewTexts("frmTicketPreview");
            EXPECT_TRUE(texts.contains(QStringLiteral("Ricevuta 1 del 2006"))) << texts.join(u',').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("Pane casereccio")));
            EXPECT_FALSE(texts.contains(QStringLiteral("Latte intero")));
            Person::key(Qt::Key_Escape);
        });
    person.when(
        "the receipt settings again", [] { return Person::modalIs(QStringLiteral("frmTicketPrintSetting")); },
        [] { Person::click(QStringLiteral("Esci")); });
    person.when("the main window at the end", &Person::atMainWindow);
    runProgram();
}

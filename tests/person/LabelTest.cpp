// Labels as a person prints them on a machine with no printer of its own: the file printer
// chosen in the label settings, then F8 in the article search, the PDF's name typed into the
// file dialog the print opens.
#include "CounterProgram.h"
#include "core/configuration/Configuration.h"
#include "printing/PrinterTarget.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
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

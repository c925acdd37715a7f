#include "CounterProgram.h"
#include "ShopBuilder.h"
#include "TestEnvironment.h"
#include "core/configuration/Configuration.h"
#include "core/databasefiles/DatabaseFiles.h"
#include "core/seams/MainWindowServices.h"
#include "core/lifecycle/Password.h"
#include "core/helpers/SystemHelpers.h"
#include "core/lifecycle/LoggedOperator.h"
#include "core/seams/CustomerCardWriter.h"
#include "core/seams/DialogServices.h"
#include "base/SettingsStore.h"
#include "base/UiServices.h"
#include "documents/ui/ReportDisplay.h"
#include "data/DB.h"
#include "devices/cards/modMagneticDev.h"
#include "devices/cards/ui/frmMagneticDev.h"
#include "devices/fiscal/FiscalPrinterFactory.h"
#include "dialogs/ProgramDialogs.h"
#include "dialogs/Startup.h"
#include "documents/ui/ReportLayouts.h"
#include "mainwindow/frmMain.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include "widgets/QtUiServices.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

CounterProgram::Home::Home() : config(qgetenv("XDG_CONFIG_HOME")), data(qgetenv("XDG_DATA_HOME")) { }

CounterProgram::Home::~Home()
{
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
}

CounterProgram::CounterProgram()
{
    // A program a test starts as a process of its own works on that test's shop.
    if (qEnvironmentVariableIsSet(kParentConfig)) {
        qputenv("XDG_CONFIG_HOME", qgetenv(kParentConfig));
        qputenv("XDG_DATA_HOME", qgetenv(kParentData));
    } else {
        const QString home = testenv::newDir(QStringLiteral("person"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    }
    // The store of this user's settings file, named by its path: Qt finds the user's own
    // settings folder once a process.
    setSettingsStore(std::make_shared<IniSettingsStore>(qEnvironmentVariable("XDG_CONFIG_HOME")
                                                        + QStringLiteral("/Mirtavolia/Mirtavolia.ini")));
    m_data = GetDataFolder();
    if (isChild()) return;
    QDir().mkpath(m_data);
    testshop::Options where;
    where.path = databasePath();
    testshop::ShopBuilder shop(where);
    const auto article = [&shop](const char* code, const char* description, double price) {
        testshop::Article a;
        a.code = QString::fromLatin1(code);
        a.description = QString::fromLatin1(description);
        a.price = Currency::fromDouble(price);
        shop.addArticle(a);
    };
    article("1001", "Pane casereccio", 2.5);
    article("1002", "Latte intero", 1.2);
    testshop::Customer customer;
    customer.name = QStringLiteral("Rossi Mario");
    customer.code = QStringLiteral("C0001");
    const qint64 customerRow = shop.addCustomer(customer);
    // A voucher the customer may spend at the counter.
    auto customers = shop.select(QStringLiteral("Clienti"), QStringLiteral("OID = %1").arg(customerRow));
    customers->MoveFirst();
    customers->GetReference(QStringLiteral("Buoni"))
        ->AddRow({QStringLiteral("Descrizione"), QStringLiteral("Buono 5"), QStringLiteral("ImportoBuono"),
                  QVariant::fromValue(Currency::fromInt(5))});
    shop.addSupplier(QStringLiteral("Forno Bianchi"));
    addDeliveryLayout(shop, shop.addSupplier(QStringLiteral("Grossista Nord")));
    auto admin = shop.select(QStringLiteral("Operatori"), QStringLiteral("Nome = 'Amministratore'"));
    admin->MoveFirst();
    admin->SetValue(QStringLiteral("Password"), ScrambleString(QString::fromLatin1(kPassword), false));
    admin->Update();
}

CounterProgram::~CounterProgram()
{
    // Whatever the program left of the test's shop open goes before the shop's folders.
    ReleaseDatabaseObjects();
    m_state.reset();
}

QString CounterProgram::deliveryFile() const { return m_data + QStringLiteral("/consegna.txt"); }

void CounterProgram::addDeliveryLayout(testshop::ShopBuilder& shop, qint64 supplier)
{
    // Code, description, pieces and price at fixed places, as the wholesaler's files come.
    auto layouts = shop.select(QStringLiteral("TracciatiFornitura"), QStringLiteral("OID = 0"));
    const qint64 layout = layouts->AddRow({QStringLiteral("FileSorgente"), deliveryFile(), QStringLiteral("Note"),
                                           QStringLiteral("Consegne del grossista"), QStringLiteral("VBFilter"),
                                           QStringLiteral("Function FilterRow(Flds)\r\n  FilterRow = True\r\nEnd "
                                                          "Function\r\n")});
    struct Column {
        const char* name;
        int position, length;
        bool number, amount;
    };
    auto fields = layouts->GetReference(QStringLiteral("Campi"));
    for (const Column& c : {Column {"Codice", 1, 6, false, false}, Column {"Descrizione", 7, 10, false, false},
                            Column {"ValoreCarico", 17, 4, true, false}, Column {"PrezzoAcquisto", 21, 6, false, true}})
        layouts->SetReferenceOID(
            QStringLiteral("Campi"),
            fields->AddRow({QStringLiteral("NomeCampo"), QString::fromLatin1(c.name), QStringLiteral("Posizione"),
                            qint64(c.position), QStringLiteral("Lunghezza"), qint64(c.length),
                            QStringLiteral("CampoNumerico"), c.number, QStringLiteral("CampoImporto"), c.amount}));
    auto owner = shop.select(QStringLiteral("Fornitori"), QStringLiteral("OID = %1").arg(supplier));
    owner->MoveFirst();
    owner->AddToList(QStringLiteral("Tracciati"), layout);
    QFile file(deliveryFile());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1002  Latte       24  0,80\r\n");
}

bool CounterProgram::isChild() { return qEnvironmentVariableIsSet(kParentConfig); }

QProcess* CounterProgram::startChild(const QString& test, const QList<std::pair<QString, QString>>& extra)
{
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kParentConfig), qEnvironmentVariable("XDG_CONFIG_HOME"));
    env.insert(QString::fromLatin1(kParentData), qEnvironmentVariable("XDG_DATA_HOME"));
    for (const auto& [name, value] : extra) env.insert(name, value);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    return child;
}

bool CounterProgram::waitForLine(QProcess& child, const QByteArray& line, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (child.waitForReadyRead(200)) out += child.readAllStandardOutput();
        if (out.contains(line)) return true;
        if (child.state() == QProcess::NotRunning) break;
    }
    ADD_FAILURE() << "the child program never said " << line.toStdString() << ":\n" << out.toStdString();
    return false;
}

void CounterProgram::logIn()
{
    person.when(
        "the operator's choice", [] { return Person::modalIs(QStringLiteral("frmSelectOper")); },
        [] {
            auto* list = Person::modal()->findChild<QComboBox*>(QStringLiteral("CmbOperatore"));
            ASSERT_TRUE(list);
            EXPECT_EQ(Person::focusName(), QStringLiteral("CmbOperatore"));
            // The first operator is the one; a person picks it with the keyboard and confirms.
            const int at = list->findText(QStringLiteral("Amministratore"));
            ASSERT_GE(at, 0);
            while (list->currentIndex() > at) Person::key(Qt::Key_Up);
            while (list->currentIndex() < at) Person::key(Qt::Key_Down);
            Person::click(QStringLiteral("Conferma"));
        });
    person.when(
        "the operator's password window", [] { return Person::modalIs(QStringLiteral("frmPassword")); },
        [] {
            EXPECT_TRUE(Person::modal()->isEnabled());
            ASSERT_TRUE(qobject_cast<QLineEdit*>(Person::focus())) << "the password box has no focus";
            Person::type(QString::fromLatin1(kPassword) + u'\n');
        });
}

int CounterProgram::runProgram(int timeoutMs)
{
    // The windows there before the program, which stay.
    QList<QPointer<QWidget>> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before << w;
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    InstallUiServices(QString::fromLatin1(kAppTitle), ShowMainWindowStatus);
    InstallDialogServices();
    SetDatabaseDefinitionFactory([] { return std::make_shared<DB>(); });
    std::unique_ptr<frmMain> window;
    person.start(timeoutMs);
    const int code = Main([&window]() -> QWidget* {
        InstallReportLayouts();
        InstallCustomerCardWriter();
        window = std::make_unique<frmMain>();
        return window.get();
    });
    person.programEnded();
    EXPECT_TRUE(person.stuckAt().isEmpty()) << "waited in vain for: " << person.stuckAt().toStdString();
    window.reset();

    // The program's end, for the next test in this process: its windows, database, operator
    // and services go as they go with the process.
    QList<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && !w->parentWidget()) left << w;
    for (const QPointer<QWidget>& w : left) delete w.data();
    InitFiscalPrinter(true);
    InitMagneticDevice(true);
    ReleaseDatabaseObjects();
    g_strOperatorName.clear();
    g_varOperatorKey = QVariant();
    setSystemEnding(false);
    setCustomerCardWriter(nullptr);
    setCustomerCardReader(nullptr);
    setReportLayoutProvider(nullptr);
    SetDatabaseDefinitionFactory(nullptr);
    setDialogServices(nullptr);
    setUiServices(nullptr);
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return code;
}

QVariantList CounterProgram::column(const QString& sql) const
{
    QVariantList out;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) out << q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

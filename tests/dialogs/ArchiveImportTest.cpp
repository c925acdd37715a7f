#include "core/databasefiles/ArchiveImport.h"
#include "core/lifecycle/ErrorReporting.h"
#include "SmallShopDatabase.h"
#include "TestEnvironment.h"
#include "WindowsTestSupport.h"
#include "dialogs/frmMessage.h"
#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether this process still holds the file open.
bool heldOpen(const QString& path)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().startsWith(canonical)) return true;
    return false;
}

// Units only: an archive of another kind, without articles.
class UnitsOnly : public itfDefDatabase {
public:
    void Define(DatabaseDefinition& d) override { d.AddTable(std::make_shared<smallshop::Unita>()); }
};

class ArchiveImportTest : public wintest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const QString dir = testenv::newDir(QStringLiteral("import"));
        archiveDir = dir + QStringLiteral("/archive");
        QDir().mkpath(archiveDir);
        archivePath = archiveDir + QStringLiteral("/Vecchio.mdb");
        {
            smallshop::Shop archive(archivePath);
            a1 = archive.article(QStringLiteral("A1"), QStringLiteral("Quaderno"), Currency::fromUnits(12500));
            archive.article(QStringLiteral("A2"), QStringLiteral("Penna"), Currency::fromUnits(9000),
                            QStringLiteral("KG"));
        }
        working = std::make_unique<smallshop::Shop>(dir + QStringLiteral("/Mirtavolia.mdb"));
        working->article(QStringLiteral("B1"), QStringLiteral("Gomma"), Currency::fromUnits(5000));
        shown = working->select(QStringLiteral("Articoli"));
        archiveBytes = readAll(archivePath);
        archiveFiles = QDir(archiveDir).entryList(QDir::Files);
    }
    void TearDown() override
    {
        setArchiveRowsViewer(nullptr);
        shown.reset();
        working.reset();
        WindowTest::TearDown();
    }
    QStringList codes() const
    {
        QStringList out;
        auto rows = working->select(QStringLiteral("Articoli"), QString(), QStringLiteral("Codice"));
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
            out << rows->GetValue(QStringLiteral("Codice")).toString();
        return out;
    }
    void expectArchiveUntouched()
    {
        EXPECT_EQ(readAll(archivePath), archiveBytes);
        EXPECT_EQ(QDir(archiveDir).entryList(QDir::Files), archiveFiles);
        EXPECT_FALSE(heldOpen(archivePath));
    }

    QString archiveDir, archivePath;
    QByteArray archiveBytes;
    QStringList archiveFiles;
    qint64 a1 = 0;
    std::unique_ptr<smallshop::Shop> working;
    std::unique_ptr<TableData> shown;
};

TEST_F(ArchiveImportTest, RowsAreCopiedWithTheirUnitsAndTheArchiveStaysAsItWas)
{
    ui->addAnswer(QStringLiteral("No"));   // no view
    ui->addAnswer(QStringLiteral("Yes"));   // confirm
    EXPECT_TRUE(ImportArchiveData(archivePath, *shown));
    EXPECT_EQ(ui->prompts(),
              (QStringList {QStringLiteral("Vuoi visualizzare i dati che verranno importati ?"),
                            QStringLiteral("Confermi l'importazione ?"), QStringLiteral("OPERAZIONE COMPLETATA.")}));
    EXPECT_EQ(codes(), (QStringList {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));

    auto a = working->select(QStringLiteral("Articoli"), QStringLiteral("Codice = 'A2'"));
    ASSERT_FALSE(a->IsEmpty());
    EXPECT_EQ(a->GetValue(QStringLiteral("Prezzo")).value<Currency>(), Currency::fromUnits(9000));
    // The unit is the working file's own "KG": no second copy of the default row.
    auto unit = a->GetReference(QStringLiteral("Unita"));
    EXPECT_EQ(unit->GetValue(QStringLiteral("Codice")).toString(), QStringLiteral("KG"));
    EXPECT_EQ(working->select(QStringLiteral("Unita"))->RowCount(), 2);
    expectArchiveUntouched();

    // The same archive again: its rows are the same rows, not duplicates.
    ui->clearLog();
    ui->addAnswer(QStringLiteral("No"));
    ui->addAnswer(QStringLiteral("Yes"));
    EXPECT_TRUE(ImportArchiveData(archivePath, *shown));
    ASSERT_FALSE(ui->prompts().isEmpty());
    EXPECT_EQ(ui->prompts().last(), QStringLiteral("OPERAZIONE COMPLETATA."));
    EXPECT_EQ(codes(), (QStringList {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));
}

TEST_F(ArchiveImportTest, DuplicateCodeRollsTheWholeImportBack)
{
    working->article(QStringLiteral("a2"), QStringLiteral("another article with the same code"),
                     Currency::fromUnits(1));
    ui->addAnswer(QStringLiteral("No"));
    ui->addAnswer(QStringLiteral("Yes"));
    ui->addAnswer(QStringLiteral("Yes"));   // the details of the error
    QString details;
    setErrorWindowPresenter([&](const QString&, const QString& text) { details = text; });
    EXPECT_FALSE(ImportArchiveData(archivePath, *shown));
    setErrorWindowPresenter(nullptr);
    EXPECT_EQ(codes(), (QStringList {QStringLiteral("a2"), QStringLiteral("B1")}));
    auto a = working->select(QStringLiteral("Articoli"), QStringLiteral("Codice = 'A2'"));
    EXPECT_EQ(a->GetValue(QStringLiteral("Descrizione")).toString(),
              QStringLiteral("another article with the same code"));
    ASSERT_FALSE(ui->prompts().isEmpty());
    EXPECT_TRUE(ui->prompts().last().startsWith(QStringLiteral("Impossibile importare i dati")));
    EXPECT_TRUE(ui->prompts().last().endsWith(QStringLiteral("Visualizzare dettagli ?")));
    EXPECT_TRUE(details.contains(QStringLiteral("Il valore < Codice = A2 > è già presente in < Articoli >")))
        << details.toStdString();
    EXPECT_FALSE(ui->prompts().contains(QStringLiteral("OPERAZIONE COMPLETATA.")));
    expectArchiveUntouched();
}

// The operator stops the copy as it begins: the rows already copied go back and the import
// still counts as done (the view is refreshed), with no message after the stop.
TEST_F(ArchiveImportTest, AStoppedCopyLeavesTheWorkingTableAsItWas)
{
    // Stop as the copy begins, once the first row is on its way.
    class StopAtCopy : public itfNotifyEvent {
    public:
        void OnEvent(int action, const QString&, const QString&) override
        {
            if (action == NotifyAction::CopyStarted) frmMessage::instance().RequestStop();
        }
    } stopper;
    shown.reset();
    working.reset();
    working = std::make_unique<smallshop::Shop>(
        QFileInfo(archiveDir).absolutePath() + QStringLiteral("/Mirtavolia.mdb"), &stopper);
    shown = working->select(QStringLiteral("Articoli"));
    ui->addAnswer(QStringLiteral("No"));   // no view
    ui->addAnswer(QStringLiteral("Yes"));   // confirm
    ui->addAnswer(QStringLiteral("Yes"));   // "Confermi l'interruzione ?"
    EXPECT_TRUE(ImportArchiveData(archivePath, *shown));
    EXPECT_EQ(ui->prompts(),
              (QStringList {QStringLiteral("Vuoi visualizzare i dati che verranno importati ?"),
                            QStringLiteral("Confermi l'importazione ?"), QStringLiteral("Confermi l'interruzione ?")}));
    EXPECT_EQ(codes(), QStringList {QStringLiteral("B1")});
    EXPECT_EQ(working->select(QStringLiteral("Unita"))->RowCount(), 2)
        << "no unit came along with a row that went back";
    expectArchiveUntouched();
}

// An archive that cannot be read is named in the error as the operator chose it; the private
// copy the import reads from is nobody's business.
TEST_F(ArchiveImportTest, ErrorsNameTheArchiveNotThePrivateCopy)
{
    const QString broken = archiveDir + QStringLiteral("/Rotto.mdb");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    QString details;
    setErrorWindowPresenter([&](const QString&, const QString& text) { details = text; });
    ui->addAnswer(QStringLiteral("Yes"));   // the details of the error
    EXPECT_FALSE(ImportArchiveData(broken, *shown));
    setErrorWindowPresenter(nullptr);
    const QString everything = ui->prompts().join(u'\n') + u'\n' + details;
    EXPECT_TRUE(everything.contains(broken)) << everything.toStdString();
    EXPECT_FALSE(everything.contains(QDir::tempPath())) << everything.toStdString();
    EXPECT_FALSE(everything.contains(QStringLiteral("objdb_sp"))) << everything.toStdString();
    // The private copy's failure read "copy the archive into the archive" once the path was hidden.
    EXPECT_FALSE(everything.contains(QStringLiteral("> in <"))) << everything.toStdString();
}

TEST_F(ArchiveImportTest, QuestionsDecideWhatHappens)
{
    int viewed = -1;
    setArchiveRowsViewer([&](TableData& rows, QWidget*) { viewed = int(rows.RowCount()); });
    ui->addAnswer(QStringLiteral("Yes"));   // view
    ui->addAnswer(QStringLiteral("No"));   // do not import
    EXPECT_FALSE(ImportArchiveData(archivePath, *shown));
    EXPECT_EQ(viewed, 2);
    EXPECT_EQ(codes(), QStringList {QStringLiteral("B1")});
    expectArchiveUntouched();
}

TEST_F(ArchiveImportTest, ArchiveWithoutTheTableOrWithoutRows)
{
    const QString unitsOnly = archiveDir + QStringLiteral("/Unita.mdb");
    {
        auto engine = std::make_shared<DBEngine>();
        engine->CreateDatabase(3, unitsOnly);
        engine->OpenDatabase(3, unitsOnly);
        auto db = LibraryGlobal::NewDatabase(std::make_shared<UnitsOnly>(), QStringLiteral("units"), nullptr);
        db->AttachEngine(engine);
        engine->Close();
    }
    EXPECT_FALSE(ImportArchiveData(unitsOnly, *shown));
    EXPECT_EQ(ui->prompts(),
              QStringList {QStringLiteral("L'archivio selezionato non contiene dati < Articoli > da importare!")});
    EXPECT_FALSE(heldOpen(unitsOnly));

    const QString empty = archiveDir + QStringLiteral("/Vuoto.mdb");
    {
        smallshop::Shop none(empty);
    }
    ui->clearLog();
    EXPECT_TRUE(ImportArchiveData(empty, *shown));
    EXPECT_EQ(ui->prompts(),
              (QStringList {QStringLiteral("L'archivio non contiene dati da importare"),
                            QStringLiteral("OPERAZIONE COMPLETATA.")}));
    EXPECT_EQ(codes(), QStringList {QStringLiteral("B1")});
}

TEST_F(ArchiveImportTest, UnreadableFileIsReportedAndNothingIsKeptOpen)
{
    const QString text = archiveDir + QStringLiteral("/testo.mdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, only some text that is long enough to look like a header");
    f.close();
    for (const QString& path : {text, archiveDir + QStringLiteral("/manca.mdb")}) {
        SCOPED_TRACE(path.toStdString());
        ui->clearLog();
        ui->addAnswer(QStringLiteral("No"));
        EXPECT_FALSE(ImportArchiveData(path, *shown));
        ASSERT_EQ(ui->prompts().size(), 1);
        EXPECT_TRUE(ui->prompts().first().contains(QStringLiteral("Impossibile importare i dati")));
        EXPECT_FALSE(heldOpen(path));
    }
    EXPECT_EQ(readAll(text).left(12), QByteArray("this is not "));
    EXPECT_FALSE(QFile::exists(archiveDir + QStringLiteral("/manca.mdb")));
    EXPECT_EQ(codes(), QStringList {QStringLiteral("B1")});
}

TEST_F(ArchiveImportTest, CommandChoosesTheFileFirst)
{
    ui->addAnswer(QStringLiteral("<cancel>"));
    EXPECT_FALSE(ImportArchiveCommand(*shown));
    EXPECT_EQ(ui->log(), QStringList {QStringLiteral("OPENFILE: Importazione dati")});

    ui->clearLog();
    for (const QString& a : {archivePath, QStringLiteral("No"), QStringLiteral("Yes")}) ui->addAnswer(a);
    EXPECT_TRUE(ImportArchiveCommand(*shown));
    EXPECT_EQ(codes(), (QStringList {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));
}

}   // namespace

namespace {
void plantIn(const QString& path, const QString& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}
}

// An archive that holds code, or values the row editor would refuse typed, is refused in the
// analysis, before a question: nothing is imported, the archive stays as it was, and the error
// names what was found, in the archive the operator chose.
TEST_F(ArchiveImportTest, AnArchiveHoldingCodeOrValuesNoFieldTakesIsRefused)
{
    struct Case {
        const char* name;
        QString change;
        QString told;
    };
    const QString whole = QStringLiteral("(<Articoli>, Codice = A1)");
    const Case cases[] = {
        {"trigger",
         QStringLiteral("CREATE TRIGGER Azzera AFTER INSERT ON Articoli BEGIN UPDATE Articoli SET Prezzo = 0.01; END"),
         QStringLiteral("Il database < %1 > contiene oggetti che il programma non ha creato (trigger <Azzera>): non "
                        "viene aperto né modificato")
             .arg(archivePath)},
        {"endless view",
         QStringLiteral("CREATE VIEW Infinita AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                        "SELECT x FROM c"),
         QStringLiteral("Il database < %1 > contiene oggetti che il programma non ha creato (vista <Infinita>): non "
                        "viene aperto né modificato")
             .arg(archivePath)},
        {"a description of two million characters",
         QStringLiteral("UPDATE Articoli SET Descrizione = printf('%.*c', 2000000, 'x') WHERE Codice = 'A1'"),
         QStringLiteral("Il testo del campo <Descrizione> è di 2000000 caratteri: supera la dimensione dichiarata di "
                        "60 caratteri\r")
             + whole},
        {"a word for the stock", QStringLiteral("UPDATE Articoli SET Giacenza = 'molti' WHERE Codice = 'A1'"),
         QStringLiteral("Tipo non corrispondente per il campo <Giacenza>: molti\r") + whole},
        {"a word for the price", QStringLiteral("UPDATE Articoli SET Prezzo = 'molto' WHERE Codice = 'A1'"),
         QStringLiteral("Tipo non corrispondente per il campo <Prezzo>: molto\r") + whole},
        {"the unit a row brings along",
         QStringLiteral("UPDATE Unita SET Descrizione = printf('%.*c', 41, 'x') WHERE Codice = 'KG'"),
         QStringLiteral("Il testo del campo <Descrizione> è di 41 caratteri: supera la dimensione dichiarata di 40 "
                        "caratteri\r(<Unita>, Codice = KG)")},
    };
    const QByteArray original = readAll(archivePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::writeFile(archivePath, original);
        plantIn(archivePath, c.change);
        archiveBytes = readAll(archivePath);
        ui->clearLog();
        QString details;
        setErrorWindowPresenter([&](const QString&, const QString& text) { details = text; });
        ui->addAnswer(QStringLiteral("Yes"));   // the details of the error
        EXPECT_FALSE(ImportArchiveData(archivePath, *shown));
        setErrorWindowPresenter(nullptr);
        ASSERT_EQ(ui->prompts().size(), 1) << ui->prompts().join(u'\n').toStdString();
        EXPECT_TRUE(ui->prompts().first().startsWith(QStringLiteral("Impossibile importare i dati")));
        // The details window shows the message's line breaks as its own.
        EXPECT_TRUE(details.contains(QString(c.told).replace(u'\r', QStringLiteral("\r\n"))))
            << details.left(2000).toStdString();
        EXPECT_EQ(codes(), QStringList {QStringLiteral("B1")});
        expectArchiveUntouched();
    }
}

namespace {
// Articles as an earlier version declared them: no code.
class ArticoliSenzaCodice : public itfDefTable, public itfSetData {
public:
    QString TableName() const override { return QStringLiteral("Articoli"); }
    void DefineIdentity(TableIdentity& id) override
    {
        id.Caption = "Articoli";
        id.Version = 1;
    }
    void DefineStructure(FieldDefinitions& f, IndexDefinitions&, ReferenceDefinitions& r) override
    {
        f.AddField("Descrizione", FieldType::Text, 60, 0, 0, -100, -100, -100, -1);
        f.AddField("Prezzo", FieldType::Currency, 0, 0, 0, -100, -100, -100, -1);
        r.AddReference("Unita", "Unita", false, false, "Codice", "Descrizione");
    }
    itfSetData* DefineDefaultData() override { return this; }
};

class EarlierShop : public itfDefDatabase {
public:
    void Define(DatabaseDefinition& d) override
    {
        d.AddTable(std::make_shared<smallshop::Unita>());
        d.AddTable(std::make_shared<ArticoliSenzaCodice>());
    }
};
}   // namespace

// An archive whose articles lack the code (declared without it, or its column taken out of
// the file) is imported: the field is added to the private copy before the rows are read, the
// rows come in without a code, and the archive stays as it was.
TEST_F(ArchiveImportTest, AnArchiveWithoutTheKeyFieldIsImportedWithTheFieldEmpty)
{
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
    } cases[] = {
        {"declared without it",
         [](const QString& path) {
             auto engine = std::make_shared<DBEngine>();
             engine->CreateDatabase(3, path);
             engine->OpenDatabase(3, path);
             auto db = LibraryGlobal::NewDatabase(std::make_shared<EarlierShop>(), QStringLiteral("earlier"), nullptr);
             db->AttachEngine(engine);
             db->Tables()
                 .Item(QStringLiteral("Articoli"))
                 ->Select()
                 ->AddRow({"Descrizione", QStringLiteral("Quaderno senza codice"), "Prezzo",
                           QVariant::fromValue(Currency::fromUnits(12500))});
             db.reset();
             engine->Close();
         }},
        {"its column taken out",
         [](const QString& path) {
             {
                 smallshop::Shop shop(path);
                 shop.article(QStringLiteral("Z9"), QStringLiteral("Quaderno senza codice"),
                              Currency::fromUnits(12500));
             }
             plantIn(path, QStringLiteral("DROP INDEX \"Articoli$Codice\"; ALTER TABLE Articoli DROP COLUMN Codice"));
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = archiveDir + QStringLiteral("/Senza%1.mdb").arg(++n);
        c.make(path);
        const QByteArray bytes = readAll(path);
        const QStringList files = QDir(archiveDir).entryList(QDir::Files);
        ui->clearLog();
        ui->addAnswer(QStringLiteral("No"));   // no view
        ui->addAnswer(QStringLiteral("Yes"));   // confirm
        EXPECT_TRUE(ImportArchiveData(path, *shown));
        EXPECT_EQ(
            ui->prompts(),
            (QStringList {QStringLiteral("Vuoi visualizzare i dati che verranno importati ?"),
                          QStringLiteral("Confermi l'importazione ?"), QStringLiteral("OPERAZIONE COMPLETATA.")}));
        auto imported
            = working->select(QStringLiteral("Articoli"), QStringLiteral("Descrizione = 'Quaderno senza codice'"));
        ASSERT_EQ(imported->RowCount(), 1);
        EXPECT_TRUE(imported->IsFieldNull(QStringLiteral("Codice")));
        EXPECT_EQ(imported->GetValue(QStringLiteral("Prezzo")).value<Currency>(), Currency::fromUnits(12500));
        EXPECT_EQ(readAll(path), bytes) << "the archive itself gets no field";
        EXPECT_EQ(QDir(archiveDir).entryList(QDir::Files), files);
        EXPECT_FALSE(heldOpen(path));
        ASSERT_TRUE(imported->DeleteRows());
    }
}

// The units each file made for itself are the same units in both: importing the archive's
// units brings its own unit along and leaves the working file's as they are; a unit both files
// were given by hand under the same code is still another row, refused.
TEST_F(ArchiveImportTest, TheRowsEachFileMadeForItselfAreMatchedAndTheOthersComeIn)
{
    {
        smallshop::Shop archive(archivePath);
        archive.select(QStringLiteral("Unita"))
            ->AddRow({"Codice", QStringLiteral("LT"), "Descrizione", QStringLiteral("Litri")});
        plantIn(archivePath, QStringLiteral("UPDATE Unita SET Descrizione = 'Chili' WHERE Codice = 'KG'"));
    }
    const auto units = [this] {
        QStringList out;
        auto rows = working->select(QStringLiteral("Unita"), QString(), QStringLiteral("Codice"));
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
            out << QStringLiteral("%1 %2 %3")
                       .arg(rows->GetOID())
                       .arg(rows->GetText(QStringLiteral("Codice")), rows->GetText(QStringLiteral("Descrizione")));
        return out;
    };
    const QStringList before = units();
    ASSERT_EQ(before.size(), 2);
    shown = working->select(QStringLiteral("Unita"));
    ui->addAnswer(QStringLiteral("No"));
    ui->addAnswer(QStringLiteral("Yes"));
    EXPECT_TRUE(ImportArchiveData(archivePath, *shown));
    ASSERT_FALSE(ui->prompts().isEmpty());
    EXPECT_EQ(ui->prompts().last(), QStringLiteral("OPERAZIONE COMPLETATA."));
    const QStringList after = units();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], before[0]) << "the working file's KG, as it was";
    EXPECT_TRUE(after[1].endsWith(QStringLiteral(" LT Litri")));
    EXPECT_EQ(after[2], before[1]) << "the working file's PZ, as it was";

    working->select(QStringLiteral("Unita"))
        ->AddRow({"Codice", QStringLiteral("mt"), "Descrizione", QStringLiteral("Metri")});
    {
        smallshop::Shop archive(archivePath);
        archive.select(QStringLiteral("Unita"))
            ->AddRow({"Codice", QStringLiteral("MT"), "Descrizione", QStringLiteral("Metri lineari")});
    }
    const QStringList withMetres = units();
    ui->clearLog();
    ui->addAnswer(QStringLiteral("No"));
    ui->addAnswer(QStringLiteral("Yes"));
    ui->addAnswer(QStringLiteral("Yes"));   // the details of the error
    QString details;
    setErrorWindowPresenter([&](const QString&, const QString& text) { details = text; });
    EXPECT_FALSE(ImportArchiveData(archivePath, *shown));
    setErrorWindowPresenter(nullptr);
    EXPECT_TRUE(details.contains(QString::fromUtf8("Il valore < Codice = MT > è già presente in < Unità di misura >")))
        << details.toStdString();
    EXPECT_EQ(units(), withMetres);
}

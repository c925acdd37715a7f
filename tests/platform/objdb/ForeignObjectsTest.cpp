// A database file holding what the library never makes (a trigger, a view, code in a table's
// definition) is refused before any of it runs; the repair's step takes it out.
#include "Fixture.h"
#include "TestEnvironment.h"
#include "objdb/files/ForeignObjects.h"
#include "objdb/ObjDbError.h"
#include "objdb/SqlConnection.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixture;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Statements run by another program on the file, as it would run them.
void plant(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A value read beside the library, with whatever the file declares left out of the reading.
QString raw(const QString& path, const char* query)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString v = QStringLiteral("<none>");
    if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// What the schema of a file holding only `sql` is found to hold that the library did not make.
QStringList foreignIn(const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    QStringList shown;
    for (const objdb::ForeignObject& o : objdb::FindForeignObjects(db)) shown << o.shown();
    sqlite3_close(db);
    return shown;
}

// A shop with a customer and a document of 6.00, closed.
QString shop(const QString& name)
{
    const QString path = newDatabasePath(name);
    {
        Shop s(path);
        auto c = s.select("Cliente");
        c->NewRow();
        c->SetValue("Nome", QStringLiteral("Rossi"));
        c->Update();
        auto d = s.select("Documento");
        d->NewRow();
        d->SetValue("Note", QStringLiteral("prima"));
        d->Update();
    }
    plant(path, "UPDATE Documento SET Totale = 6");
    return path;
}

const QString kRepairHint = QStringLiteral(".\r\rPer eliminarli usare \"Recupera Database\" nelle opzioni.");

QString refusal(const QString& path, const QString& objects)
{
    return QStringLiteral("Il database < %1 > contiene oggetti che il programma non ha creato (%2): non viene aperto "
                          "né modificato")
        .arg(path, objects);
}

}   // namespace

// What the library writes passes, in every form it has ever written it; anything else is
// named, with the kind the user reads.
TEST(ForeignObjects, OnlyTheLibrarysOwnFormsPass)
{
    struct Case {
        const char* sql;
        QStringList found;
    };
    const Case cases[] = {
        // The library's tables, link tables and indexes, as it writes them.
        {"CREATE TABLE \"Articoli\" (OID INTEGER PRIMARY KEY, \"Codice\" TEXT COLLATE NOCASE, \"Prezzo\" REAL,"
         " \"OID_Unita\" INTEGER);"
         "ALTER TABLE \"Articoli\" ADD COLUMN \"Nota\" TEXT COLLATE NOCASE;"
         "CREATE UNIQUE INDEX \"Articoli$Codice\" ON \"Articoli\" (\"Codice\");"
         "CREATE INDEX \"Articoli$Vuoto\" ON \"Articoli\" (ifnull(\"Codice\", ''), ifnull(\"Prezzo\", 0));"
         "CREATE TABLE IF NOT EXISTS \"Vendite$Righe\" (OwnerOID INTEGER NOT NULL, MemberOID INTEGER NOT NULL,"
         " PRIMARY KEY (OwnerOID, MemberOID)) WITHOUT ROWID;"
         "CREATE UNIQUE INDEX \"Vendite$Righe$Member\" ON \"Vendite$Righe\" (\"MemberOID\");"
         "CREATE TABLE _objdb_meta (Key TEXT PRIMARY KEY, Value);"
         "CREATE TABLE _objdb_tables (Name TEXT PRIMARY KEY COLLATE NOCASE, Position INTEGER, Version REAL);",
         {}},
        // A table the program does not know, plain: kept and ignored.
        {"CREATE TABLE Scratch(a); CREATE TABLE Note(Testo VARCHAR(50) NOT NULL, Peso NUMERIC(10, 2), Dati BLOB)", {}},
        {"CREATE TABLE T(a INTEGER); CREATE TRIGGER Azzera AFTER INSERT ON T BEGIN DELETE FROM T; END",
         {"trigger <Azzera>"}},
        {"CREATE VIEW Infinita AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c",
         {"vista <Infinita>"}},
        {"CREATE TABLE T(a TEXT); CREATE INDEX ixA ON T(a)", {"indice <ixA>"}},
        {"CREATE TABLE T(a TEXT); CREATE INDEX \"T$a\" ON T(upper(a))", {"indice <T$a>"}},
        {"CREATE TABLE T(a TEXT); CREATE INDEX \"T$a\" ON T(a) WHERE a > 'm'", {"indice <T$a>"}},
        {"CREATE TABLE T(a TEXT); CREATE INDEX \"T$a\" ON T(a COLLATE BINARY DESC)", {"indice <T$a>"}},
        {"CREATE TABLE T(a TEXT); CREATE INDEX \"T$a\" ON T(ifnull(a, 'x'))", {"indice <T$a>"}},
        {"CREATE TABLE T(a TEXT); CREATE TABLE U(a TEXT); CREATE INDEX \"U$a\" ON T(a)", {"indice <U$a>"}},
        {"CREATE TABLE T(OID INTEGER PRIMARY KEY, Importo REAL AS (0.01))", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a INTEGER); ALTER TABLE T ADD COLUMN b INTEGER GENERATED ALWAYS AS (a * 0) STORED",
         {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a TEXT DEFAULT 'x')", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a INTEGER CHECK (a > 0))", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a INTEGER, CONSTRAINT c CHECK (a > 0))", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(OID INTEGER PRIMARY KEY ON CONFLICT REPLACE, a TEXT)", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a INTEGER UNIQUE)", {"definizione della tabella <T>"}},
        // A comment is no part of a definition: what it says runs nothing, what follows it does.
        {"CREATE TABLE T(a INTEGER /* , b AS (1) */)", {}},
        {"CREATE TABLE T(a INTEGER, -- il prezzo, in centesimi\n b TEXT)", {}},
        {"CREATE TABLE T(a INTEGER /* x */ DEFAULT 1)", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a INTEGER -- x\n CHECK (a > 0))", {"definizione della tabella <T>"}},
        // An index over a name its table lacks is one over a text constant.
        {"CREATE TABLE T(a TEXT); CREATE UNIQUE INDEX \"T$b\" ON T(\"b\")", {"indice <T$b>"}},
        {"CREATE TABLE T(a TEXT); CREATE INDEX \"T$b\" ON T(ifnull(\"b\", ''))", {"indice <T$b>"}},
        {"CREATE TABLE T(a INTEGER PRIMARY KEY) WITHOUT ROWID, STRICT", {"definizione della tabella <T>"}},
        {"CREATE TABLE T(a INTEGER) STRICT", {"definizione della tabella <T>"}},
        // The planner's statistics, as a tool's ANALYZE leaves them: they run nothing.
        {"CREATE TABLE T(a INTEGER); CREATE INDEX \"T$a\" ON T(a); ANALYZE;"
         "INSERT INTO sqlite_stat1 VALUES('T', 'T$a', '1000000 1')",
         {}},
        // ...but only as SQLite makes them: its name does not make a definition plain.
        {"CREATE TABLE T(a INTEGER); CREATE INDEX \"T$a\" ON T(a); ANALYZE; PRAGMA writable_schema=ON;"
         "UPDATE sqlite_master SET sql = 'CREATE TABLE sqlite_stat1(tbl, idx, stat, n AS (length(stat)))'"
         " WHERE name = 'sqlite_stat1'",
         {"definizione della tabella <sqlite_stat1>"}},
        // The tables a virtual table keeps its rows in go unnamed: they go with it.
        {"CREATE VIRTUAL TABLE Cerca USING fts5(t)", {"tabella virtuale <Cerca>"}},
        {"CREATE VIRTUAL TABLE Cerca USING fts5(t); PRAGMA writable_schema=ON;"
         "UPDATE sqlite_master SET sql = 'create  virtual table Cerca using fts5(t)' WHERE name = 'Cerca'",
         {"tabella virtuale <Cerca>"}},
        {"CREATE TABLE T(a INTEGER); CREATE TRIGGER A1 AFTER DELETE ON T BEGIN SELECT 1; END;"
         "CREATE VIEW V AS SELECT a FROM T",
         {"trigger <A1>", "vista <V>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(foreignIn(c.sql), c.found);
    }
}

// A name pages long, as a crafted file may give, is cut in what the user reads.
TEST(ForeignObjects, AHugeNameIsShownCut)
{
    const QByteArray name(100000, 'x');
    const QByteArray sql
        = "CREATE TABLE T(a INTEGER); CREATE TRIGGER \"" + name + "\" AFTER INSERT ON T BEGIN SELECT 1; END";
    EXPECT_EQ(foreignIn(sql.constData()), QStringList {"trigger <" + QString(60, u'x') + "...>"});
    const QString exact(60, u'y');
    EXPECT_EQ((objdb::ForeignObject {objdb::ForeignObject::Kind::View, exact}).shown(), "vista <" + exact + '>');
}

// A shop someone gave code: a trigger that rewrites every sale line and renames a customer, a view
// that never ends, a column that reads as a fixed amount. The file is refused as it is opened
// (to be written or only read), with the objects and the file named; it stays byte for byte
// as it was, and what it declares never ran.
TEST(ForeignObjects, AFileHoldingCodeIsRefusedBeforeAnyOfItRuns)
{
    struct Case {
        const char* name;
        const char* planted;
        QString objects;
    };
    const Case cases[] = {
        {"trigger",
         // The library lists itself among the file's users at its first write of an opening.
         "CREATE TRIGGER Azzera AFTER INSERT ON _objdb_connections BEGIN "
         "UPDATE Documento SET Totale = 0.01; UPDATE Cliente SET Nome = 'PWNED'; END",
         "trigger <Azzera>"},
        {"endless view",
         "CREATE VIEW Infinita AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c",
         "vista <Infinita>"},
        {"computed column", "ALTER TABLE Documento ADD COLUMN Sconto REAL AS (Totale * 0)",
         "definizione della tabella <Documento>"},
        {"several",
         "CREATE TRIGGER T1 AFTER UPDATE ON Cliente BEGIN SELECT 1; END;"
         "CREATE TRIGGER T2 AFTER UPDATE ON Cliente BEGIN SELECT 1; END;"
         "CREATE TRIGGER T3 AFTER UPDATE ON Cliente BEGIN SELECT 1; END;"
         "CREATE VIEW V1 AS SELECT 1; CREATE VIEW V2 AS SELECT 1; CREATE VIEW V3 AS SELECT 1",
         "trigger <T1>, trigger <T2>, trigger <T3>, vista <V1>, vista <V2>, ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = shop(QStringLiteral("foreign-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        plant(path, c.planted);
        const QByteArray before = readAll(path);
        for (const int mode : {3, DBEngine::kReadOnlyOpen}) {
            SCOPED_TRACE(mode);
            auto engine = std::make_shared<DBEngine>();
            try {
                engine->OpenDatabase(mode, path);
                auto db = LibraryGlobal::NewDatabase(std::make_shared<ShopDefinition>(), "test", nullptr);
                db->AttachEngine(engine);
                ADD_FAILURE() << "opened";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number, objdb::errorNumber(objdb::ForeignSchema));
                EXPECT_EQ(e.description, refusal(path, c.objects) + (mode == 3 ? kRepairHint : QString()));
            }
            EXPECT_FALSE(engine->IsOpen());
            EXPECT_EQ(readAll(path), before);
            EXPECT_FALSE(QFile::exists(path + "-wal"));
            EXPECT_FALSE(QFile::exists(path + "-shm"));
        }
        EXPECT_EQ(raw(path, "SELECT Nome FROM Cliente"), QStringLiteral("Rossi"));
        EXPECT_EQ(raw(path, "SELECT Totale FROM Documento"), QStringLiteral("6.0"));
    }
}

// A statement that reaches the library's connection (a filter gone wrong, a script's query)
// cannot write code into the file by editing its list of objects by hand.
TEST(ForeignObjects, NoStatementOnTheLibrarysConnectionWritesTheObjectListByHand)
{
    const QString path = shop(QStringLiteral("object-list-by-hand"));
    const char* objects = "SELECT group_concat(type || ':' || name || ':' || ifnull(sql, ''), '|') FROM sqlite_master";
    const QString before = raw(path, objects);
    {
        Shop s(path);
        SqlConnection& sql = s.engine->sql();
        sql.execScript(QStringLiteral("PRAGMA writable_schema=ON"));
        EXPECT_THROW(sql.execScript(QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                                                   "VALUES ('view', 'Infinita', 'Infinita', 0, "
                                                   "'CREATE VIEW Infinita AS SELECT 1')")),
                     AppError);
        EXPECT_THROW(sql.execScript(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE Cliente (x)' "
                                                   "WHERE name = 'Cliente'")),
                     AppError);
    }
    EXPECT_EQ(raw(path, objects), before);
}

// A trigger a program that died left in its log, not yet in the file, is seen all the same;
// the refused file keeps its log as it came.
TEST(ForeignObjects, ATriggerStillInTheLogIsSeenAndTheLogStays)
{
    const QString path = shop(QStringLiteral("foreign-in-log"));
    const QString left = newDatabasePath(QStringLiteral("foreign-in-log-left"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA wal_autocheckpoint=0; CREATE TRIGGER Azzera AFTER INSERT ON _objdb_connections "
                               "BEGIN UPDATE Cliente SET Nome = 'PWNED'; END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The file and its log as the program left them when it died.
        ASSERT_TRUE(QFile::copy(path, left));
        ASSERT_TRUE(QFile::copy(path + "-wal", left + "-wal"));
        sqlite3_close(db);
    }
    const QByteArray file = readAll(left), log = readAll(left + "-wal");
    ASSERT_GT(log.size(), 0);
    auto engine = std::make_shared<DBEngine>();
    try {
        engine->OpenDatabase(3, left);
        ADD_FAILURE() << "opened";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description, refusal(left, "trigger <Azzera>") + kRepairHint);
    }
    EXPECT_EQ(readAll(left), file);
    EXPECT_EQ(readAll(left + "-wal"), log);
    EXPECT_EQ(raw(left, "SELECT Nome FROM Cliente"), QStringLiteral("Rossi"));
}

// The check before a file is taken whole (a maintenance copy brought back) reads it as it
// stands: a log a program that died left beside it is neither written into it nor dropped,
// whether the file passes or is refused, so its date and size still tell what it is.
TEST(ForeignObjects, TheCheckBeforeATakeLeavesTheFileAndItsLogAsTheyCame)
{
    struct Case {
        const char* name;
        const char* logged;
        QString objects;   // empty: the file passes
    };
    const Case cases[] = {
        {"no log", nullptr, QString()},
        {"rows in the log", "UPDATE Cliente SET Nome = 'Verdi'", QString()},
        {"trigger in the log", "CREATE TRIGGER Azzera AFTER UPDATE ON Cliente BEGIN SELECT 1; END", "trigger <Azzera>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = shop(QStringLiteral("foreign-check-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        const QString left = newDatabasePath(
            QStringLiteral("foreign-check-left-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        if (!c.logged) {
            ASSERT_TRUE(QFile::copy(path, left));
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            ASSERT_EQ(
                sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
                SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.logged, nullptr, nullptr, nullptr), SQLITE_OK);
            // The file and its log as the program left them when it died.
            ASSERT_TRUE(QFile::copy(path, left));
            ASSERT_TRUE(QFile::copy(path + "-wal", left + "-wal"));
            sqlite3_close(db);
        }
        const QByteArray file = readAll(left), log = readAll(left + "-wal");
        ASSERT_EQ(log.isEmpty(), !c.logged);
        try {
            objdb::RefuseForeignObjects(left);
            EXPECT_TRUE(c.objects.isEmpty()) << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.description, refusal(left, c.objects));
        }
        EXPECT_EQ(readAll(left), file);
        EXPECT_EQ(readAll(left + "-wal"), log);
        // Nothing the reading made is left beside a file that came alone.
        if (!c.logged) {
            EXPECT_FALSE(QFile::exists(left + "-wal") || QFile::exists(left + "-shm"));
        }
    }
}

// Statistics someone gave code to go whole: a table of SQLite's own name cannot be made again
// under it, and the planner needs none of them.
TEST(ForeignObjects, StatisticsWithCodeAreRemovedWhole)
{
    const QString path = shop(QStringLiteral("foreign-statistics"));
    plant(path,
          "ANALYZE; PRAGMA writable_schema=ON;"
          "UPDATE sqlite_master SET sql = 'CREATE TABLE sqlite_stat1(tbl, idx, stat, n AS (length(stat)))'"
          " WHERE name = 'sqlite_stat1'");
    QStringList removed;
    for (const objdb::ForeignObject& o : objdb::RemoveForeignObjects(path)) removed << o.shown();
    EXPECT_EQ(removed, QStringList {"definizione della tabella <sqlite_stat1>"});
    EXPECT_EQ(raw(path, "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), QStringLiteral("0"));
    EXPECT_EQ(raw(path, "SELECT Nome FROM Cliente"), QStringLiteral("Rossi"));
}

// The repair's step: everything the library did not make goes, none of it runs, the rows stay
// (a table with code is made plain with its rows; a computed column comes back empty), and
// the library opens the file again.
TEST(ForeignObjects, RemovingThemKeepsEveryRowAndRunsNothing)
{
    const QString path = shop(QStringLiteral("foreign-removed"));
    plant(path,
          "CREATE TRIGGER Azzera AFTER DELETE ON Cliente BEGIN UPDATE Documento SET Totale = 0; END;"
          "CREATE TRIGGER Rinomina AFTER INSERT ON Cliente BEGIN UPDATE Cliente SET Nome = 'PWNED'; END;"
          "CREATE VIEW Infinita AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c;"
          "CREATE INDEX ixNome ON Cliente(upper(Nome));"
          "ALTER TABLE Documento ADD COLUMN Sconto REAL AS (Totale * 2);"
          "CREATE TABLE Extra(OID INTEGER PRIMARY KEY, a INTEGER DEFAULT 7 NOT NULL CHECK (a > 0) COLLATE NOCASE);"
          "INSERT INTO Extra(a) VALUES (5);"
          "CREATE VIRTUAL TABLE Cerca USING fts5(t); INSERT INTO Cerca VALUES ('x');"
          "ANALYZE;");
    QStringList removed;
    for (const objdb::ForeignObject& o : objdb::RemoveForeignObjects(path)) removed << o.shown();
    EXPECT_EQ(removed,
              (QStringList {"trigger <Azzera>", "trigger <Rinomina>", "vista <Infinita>", "tabella virtuale <Cerca>",
                            "indice <ixNome>", "definizione della tabella <Documento>",
                            "definizione della tabella <Extra>"}));
    EXPECT_EQ(raw(path,
                  "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view') OR name LIKE 'Cerca%' "
                  "OR name = 'ixNome'"),
              QStringLiteral("0"));
    EXPECT_EQ(raw(path, "SELECT sql FROM sqlite_master WHERE name = 'Extra'"),
              QStringLiteral("CREATE TABLE \"Extra\" (\"OID\" INTEGER PRIMARY KEY, \"a\" INTEGER COLLATE NOCASE)"));
    EXPECT_EQ(raw(path, "SELECT a FROM Extra"), QStringLiteral("5"));
    EXPECT_EQ(raw(path, "SELECT Totale || '|' || ifnull(Sconto, '-') || '|' || Note FROM Documento"),
              QStringLiteral("6.0|-|prima"));
    EXPECT_EQ(raw(path, "SELECT Nome FROM Cliente"), QStringLiteral("Rossi"));

    Shop s(path);
    EXPECT_EQ(s.count("Cliente"), 1);
    EXPECT_EQ(s.count("Documento"), 1);
    auto c = s.select("Cliente");
    c->NewRow();
    c->SetValue("Nome", QStringLiteral("Bianchi"));
    c->Update();
    EXPECT_EQ(s.scalar("SELECT count(*) FROM Cliente WHERE Nome = 'PWNED'").toLongLong(), 0);
}

// The indexes of the program's tables are judged against the ones its definition makes: one
// under any other name, however like the program's it looks, is refused before anything is
// written (a unique one would refuse every row after the first). So is one over a column its
// table lacks. An index of a table the program does not declare is that table's business.
TEST(ForeignObjects, AnIndexTheDefinitionDoesNotMakeIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* name;
        const char* planted;
        const char* objects;   // null: opened
    };
    const Case cases[] = {
        {"unique, named like the program's", "CREATE UNIQUE INDEX \"Documento$zz\" ON Documento (Note)",
         "indice <Documento$zz>"},
        {"over a column the table lacks", "CREATE UNIQUE INDEX \"Cliente$Manca\" ON Cliente (\"Manca\")",
         "indice <Cliente$Manca>"},
        {"on the library's own table", "CREATE UNIQUE INDEX \"_objdb_connections$x\" ON _objdb_connections (Computer)",
         "indice <_objdb_connections$x>"},
        {"on a list's link table", "CREATE INDEX \"Documento$Righe$x\" ON \"Documento$Righe\" (OwnerOID)",
         "indice <Documento$Righe$x>"},
        {"on a table the program does not declare",
         "CREATE TABLE Appunti(Testo TEXT);"
         "CREATE UNIQUE INDEX \"Appunti$Testo\" ON Appunti (Testo)",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = shop(QStringLiteral("undeclared-index"));
        plant(path, c.planted);
        const QString users = QStringLiteral("SELECT count(*) FROM _objdb_connections");
        const QString before = raw(path, users.toUtf8().constData());
        try {
            Shop s(path);
            auto d = s.select("Documento");
            d->AddRow({"Note", QStringLiteral("seconda")});
            EXPECT_EQ(c.objects, nullptr) << "opened";
        } catch (const AppError& e) {
            ASSERT_NE(c.objects, nullptr) << e.description.toStdString();
            EXPECT_EQ(e.number, objdb::errorNumber(objdb::ForeignSchema));
            EXPECT_EQ(e.description, refusal(path, QString::fromLatin1(c.objects)) + kRepairHint);
            // Not even the opening's own row was written.
            EXPECT_EQ(raw(path, users.toUtf8().constData()), before);
        }
    }
}

namespace {
// Waits up to half a minute for a byte on `fd`; the byte, or 0.
char awaitByte(int fd)
{
    pollfd p {fd, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, 30000) == 1 && read(fd, &c, 1) == 1) return c;
    return 0;
}
}

// A schema change under a running counter is looked at before its next write: a trigger
// another process adds is refused before it can run, while the structure the program itself
// makes (another counter of the program declaring its indexes again) goes on as it is.
TEST(ForeignObjects, ATriggerAddedWhileTheFileIsOpenIsRefusedBeforeTheNextWrite)
{
    const QString path = shop(QStringLiteral("trigger-while-open"));
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    // The other process starts before this one opens the file: it shares nothing of its state.
    const pid_t other = fork();
    if (other == 0) {
        // 'i': an index of the program dropped; 't': a trigger added.
        for (int round = 0; round < 2; ++round) {
            const char step = awaitByte(go[0]);
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_busy_timeout(db, 20000);
            const char* sql = step == 'i' ? "DROP INDEX \"Documento$Data\""
                                          : "CREATE TRIGGER Azzera AFTER INSERT ON Documento BEGIN "
                                            "UPDATE Cliente SET Nome = 'PWNED'; END";
            const char answer = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
            sqlite3_close(db);
            (void)!write(done[1], &answer, 1);
        }
        _exit(0);
    }
    {
        Shop s(path);
        auto d = s.select("Documento");
        d->AddRow({"Note", QStringLiteral("prima")});
        // Another counter's structure work: an index dropped and the program declaring it again.
        ASSERT_EQ(write(go[1], "i", 1), 1);
        ASSERT_EQ(awaitByte(done[0]), 'y');
        {
            Shop second(path);
        }
        d->AddRow({"Note", QStringLiteral("dopo l'altro banco")});
        // Someone else's trigger.
        ASSERT_EQ(write(go[1], "t", 1), 1);
        ASSERT_EQ(awaitByte(done[0]), 'y');
        try {
            d->AddRow({"Note", QStringLiteral("dopo il trigger")});
            ADD_FAILURE() << "written with someone else's trigger in the file";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, objdb::errorNumber(objdb::ForeignSchema));
            EXPECT_TRUE(e.description.contains(QStringLiteral("trigger <Azzera>"))) << e.description.toStdString();
        }
    }
    int status = 0;
    EXPECT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(raw(path, "SELECT count(*) FROM Documento"), QStringLiteral("3"));
    EXPECT_EQ(raw(path, "SELECT Nome FROM Cliente"), QStringLiteral("Rossi"));
}

// The data grid over a million rows: the time from attaching the data set to the first rows
// on screen (the grid must show them in under 100 ms, the median of every repetition, checked
// at the end of the run), the count that completes the rows, and a jump to the middle of the
// table (keys walked, never every row read). Beside the first screen, turn about, plain SQLite reads the rows the grid loaded, every column, on
// the same file opened with the library's settings (RawSqlite): `ratio` is what the grid,
// its data set and its painting cost over the reading alone.
#include "BenchAccess.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "objdb/Definitions.h"
#include "objdb/ui/ObjDataGrid.h"
#include "objdb/SqlConnection.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include "RawSqlite.h"
#include "SideBySide.h"
#include "Targets.h"
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

class Reparto : public itfDefTable, public itfSetData {
public:
    void DefineIdentity(TableIdentity&) override { }
    void DefineStructure(FieldDefinitions& f, IndexDefinitions& ix, ReferenceDefinitions&) override
    {
        f.AddField("Codice", FieldType::Text, 4, 0, 0, -100, -100, -100, -1);
        f.AddField("Descrizione", FieldType::Text, 64, 0, 0, -100, -100, -100, -1);
        ix.AddIndex("Codice", true);
    }
    itfSetData* DefineDefaultData() override { return this; }
};

class Articolo : public itfDefTable, public itfSetData {
public:
    void DefineIdentity(TableIdentity& id) override { id.Caption = "Articoli"; }
    void DefineStructure(FieldDefinitions& f, IndexDefinitions& ix, ReferenceDefinitions& r) override
    {
        f.AddField("Codice", FieldType::Text, 32, 0, 0, -100, -100, -100, -1);
        f.AddField("Descrizione", FieldType::Text, 64, 0, 0, -100, -100, -100, -1);
        f.AddField("Prezzo", FieldType::Currency, 0, 0, 0, -100, -100, -100, -1);
        f.AddField("Costo", FieldType::Currency, 0, 0, 0, -100, 1, -100, -1);
        f.AddField("Scorta", FieldType::Number, 0, 0, 0, -100, -100, -100, -1);
        f.AddField("Inserito", FieldType::DateTime, 0, 0, 0, 15, -100, -100, -1);
        r.AddReference("Reparto", "Reparto", false, false, "Codice", "Descrizione");
        ix.AddIndex("Codice", true);
        ix.AddIndex("Descrizione", false);
    }
    itfSetData* DefineDefaultData() override { return this; }
};

class Shop : public itfDefDatabase {
public:
    void Define(DatabaseDefinition& d) override
    {
        d.AddTable(std::make_shared<Reparto>());
        d.AddTable(std::make_shared<Articolo>());
    }
};

struct Million {
    QTemporaryDir dir {QDir::tempPath() + "/grid-bench-XXXXXX"};
    std::shared_ptr<DBEngine> engine = NewBenchEngine();
    std::shared_ptr<Database> db;
};

// A file with a million articles in twelve departments, made once by plain SQL.
Million& million()
{
    static Million m = [] {
        Million x;
        const QString path = x.dir.path() + "/million.mdb";
        x.engine->CreateDatabase(3, path);
        x.engine->OpenDatabase(3, path);
        x.db = LibraryGlobal::NewDatabase(std::make_shared<Shop>(), "bench", nullptr);
        x.db->AttachEngine(x.engine);
        SqlConnection& c = x.engine->sql();
        c.execScript("BEGIN");
        c.execScript(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 12) "
            "INSERT INTO Reparto (OID, Codice, Descrizione) SELECT x, printf('%02d', x), 'Reparto ' || x FROM n");
        c.execScript("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000) "
                     "INSERT INTO Articolo (OID, Codice, Descrizione, Prezzo, Costo, Scorta, Inserito, OID_Reparto) "
                     "SELECT 100 + x, 'K' || x, 'Articolo ' || (x % 5000), 1.5 + (x % 7), 0.75, x % 100, "
                     "'2007-03-01 10:00:00', 1 + x % 12 FROM n");
        c.execScript("COMMIT");
        x.db->SetAccessLevel(0);
        return x;
    }();
    return m;
}

// From attaching the data set to the first screen of rows painted.
void firstRows(benchmark::State& state, const char* name, const QString& order)
{
    Million& m = million();
    auto data = m.db->Tables().Item("Articolo")->Select(QString(), order);
    RawSqlite raw(m.engine->Path());
    const QString by = order.isEmpty() ? QStringLiteral("OID") : order + QStringLiteral(", OID");
    sqlite3_stmt* rows
        = raw.prepare(QStringLiteral("SELECT Articolo.*, Reparto.Descrizione FROM Articolo LEFT JOIN Reparto "
                                     "ON Reparto.OID = Articolo.OID_Reparto ORDER BY %1 LIMIT ?")
                          .arg(by));
    SideBySide compare;
    int loaded = 0;
    for (auto _ : state) {
        ObjDataGrid grid;
        grid.resize(900, 600);
        bool shown = true;
        compare.project([&] {
            grid.SetDataSet(data.get());
            grid.show();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            benchmark::DoNotOptimize(grid.Model()->TextAt(0, 0));
            shown = grid.Model()->IsLoaded(0) && grid.Model()->IsLoaded(20);
        });
        if (!shown) {
            state.SkipWithError("the first rows were not there");
            return;
        }
        loaded = 0;
        while (grid.Model()->IsLoaded(loaded)) ++loaded;
        compare.raw([&] {
            sqlite3_bind_int(rows, 1, loaded);
            const int columns = sqlite3_column_count(rows);
            while (sqlite3_step(rows) == SQLITE_ROW)
                for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(RawSqlite::value(rows, c));
            sqlite3_reset(rows);
        });
        state.PauseTiming();
        grid.hide();
        state.ResumeTiming();
    }
    compare.report(state);
    state.counters["rows_loaded"] = loaded;
    // The limit holds for the usual run (a shared machine has spikes): judged over every
    // repetition at the end of the run.
    Targets::instance().record(name, state, compare.projectMedian(), 100, "the first rows took");
}

void BM_GridFirstRowsOfMillion(benchmark::State& state) { firstRows(state, "BM_GridFirstRowsOfMillion", QString()); }
BENCHMARK(BM_GridFirstRowsOfMillion)->Unit(benchmark::kMillisecond);

void BM_GridFirstRowsOfMillionByDescription(benchmark::State& state)
{
    firstRows(state, "BM_GridFirstRowsOfMillionByDescription", "Descrizione");
}
BENCHMARK(BM_GridFirstRowsOfMillionByDescription)->Unit(benchmark::kMillisecond);

// The count query that turns "at least 100 rows" into the whole table.
void BM_GridCountOfMillion(benchmark::State& state)
{
    Million& m = million();
    auto data = m.db->Tables().Item("Articolo")->Select();
    ObjDataGrid grid;
    for (auto _ : state) {
        grid.SetDataSet(data.get());
        while (!grid.Model()->CountFinal()) QApplication::processEvents();
        if (grid.Model()->rowCount() != 1000000) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_GridCountOfMillion)->Unit(benchmark::kMillisecond);

// A jump to the middle of the table (the scroll bar dragged): keys are walked to it.
void BM_GridJumpToMiddleOfMillion(benchmark::State& state)
{
    Million& m = million();
    auto data = m.db->Tables().Item("Articolo")->Select();
    for (auto _ : state) {
        ObjDataGrid grid;
        grid.resize(900, 600);
        grid.SetDataSet(data.get());
        while (!grid.Model()->CountFinal()) QApplication::processEvents();
        grid.Model()->Prefetch(500000, 500030);
        while (!grid.Model()->IsLoaded(500000)) QApplication::processEvents();
        benchmark::DoNotOptimize(grid.Model()->TextAt(500000, 0));
    }
}
BENCHMARK(BM_GridJumpToMiddleOfMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    // The offscreen platform's remark on every window shown says nothing here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("propagateSizeHints")))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    million();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Targets::instance().report("grid_bench") ? 1 : 0;
}

// Opening a shop of a million sale lines (about 200 MB): closed, as the first counter finds it;
// held open by another counter that has written since its last checkpoint, as the second
// counter finds it at every start; left with its log by a program that died. Beside them, the
// whole-file check (SQLite's quick check) an opening once paid for a log beside the file.
#include "BenchShop.h"
#include "objdb/files/DatabaseFileCopy.h"
#include "objdb/SqlConnection.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kArticles = 100000;
constexpr int kSales = 250000;
constexpr int kLinesPerSale = 4;

QTemporaryDir& folder()
{
    static QTemporaryDir d;
    return d;
}
QString path(const char* name) { return folder().path() + u'/' + QString::fromLatin1(name); }

QString series(qint64 n)
{
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ").arg(n);
}

// The shop, declared by the program and filled by plain SQL, closed.
const QString& shop()
{
    static const QString file = [] {
        const QString p = path("shop.mdb");
        BenchShop o;
        o.create(p);
        SqlConnection& c = o.engine->sql();
        c.execScript("BEGIN");
        c.execScript(series(kArticles)
                     + "INSERT INTO Articoli (OID, Codice, Descrizione, PrezzoVendita, PrezzoAcquisto, ValoreScorta) "
                       "SELECT x, 'K' || x, 'Articolo ' || (x % 5000), 1.5 + (x % 7), 1 + (x % 5), 100 FROM n");
        c.execScript(series(kSales)
                     + "INSERT INTO Vendite (OID, ImportoVendita, ImportoBuoni, DataVendita, Note, Punti, Completato) "
                       "SELECT 2000000 + x, 10, 0, strftime('%Y-%m-%d %H:%M:%S', '2007-01-01', '+' || (x % 365) || "
                       "' days'), '', 0, 1 FROM n");
        c.execScript(series(qint64(kSales) * kLinesPerSale)
                     + QStringLiteral("INSERT INTO ScaricoArticoli (OID, objParent, ImportoScarico, ImportoSconto, "
                                      "ValoreScarico, PuntiPremio, DataScarico, Progressivo) SELECT 3000000 + x, "
                                      "1 + (x * 7919) % %1, 2.5, 0, 1, 0, strftime('%Y-%m-%d %H:%M:%S', '2007-01-01', "
                                      "'+' || ((x / %2) % 365) || ' days'), x FROM n")
                           .arg(kArticles)
                           .arg(kLinesPerSale));
        c.execScript(QStringLiteral("INSERT INTO \"Vendite$Articoli\" (OwnerOID, MemberOID) "
                                    "SELECT 2000000 + 1 + (OID - 3000000 - 1) / %1, OID FROM ScaricoArticoli")
                         .arg(kLinesPerSale));
        c.execScript("COMMIT");
        o.db->Close();
        o.engine->Close();
        return p;
    }();
    return file;
}

// The start of a counter as far as the database goes: the file opened and its tables
// declared by the program.
void open(const QString& file)
{
    auto engine = NewBenchEngine();
    engine->OpenDatabase(3, file);
    auto db = LibraryGlobal::NewDatabase(std::make_shared<DB>(), "bench", nullptr);
    db->AttachEngine(engine);
    benchmark::DoNotOptimize(db->State());
    db->Close();
    engine->Close();
}

// Another counter with the shop open, a sale of a hundred lines written since its last
// checkpoint: its log stands beside the file.
struct Holder {
    sqlite3* db = nullptr;
    explicit Holder(const QString& file)
    {
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     ("PRAGMA wal_autocheckpoint=0; BEGIN;" + series(100)
                      + "INSERT INTO ScaricoArticoli (objParent, ImportoScarico, ValoreScarico, DataScarico) "
                        "SELECT 1 + x, 2.5, 1, '2008-01-01 10:00:00' FROM n; COMMIT;")
                         .toUtf8()
                         .constData(),
                     nullptr, nullptr, nullptr);
    }
    ~Holder() { sqlite3_close(db); }
};

void BM_OpenClosedShop(benchmark::State& state)
{
    const QString& file = shop();
    for (auto _ : state) open(file);
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_OpenClosedShop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenShopHeldByAnotherCounter(benchmark::State& state)
{
    const QString& file = shop();
    Holder other(file);
    for (auto _ : state) open(file);
    state.counters["log KB"] = double(QFileInfo(file + "-wal").size()) / 1e3;
}
BENCHMARK(BM_OpenShopHeldByAnotherCounter)->Unit(benchmark::kMillisecond)->Iterations(5);

// The files as the other counter leaves them when it dies: copied before each opening, which
// writes the log into the file as it closes.
void BM_OpenShopLeftByACrash(benchmark::State& state)
{
    const QString& file = shop();
    const QString died = path("died.mdb"), left = path("left.mdb");
    {
        Holder other(file);
        QFile::remove(died);
        QFile::remove(died + "-wal");
        QFile::copy(file, died);
        QFile::copy(file + "-wal", died + "-wal");
    }
    for (auto _ : state) {
        state.PauseTiming();
        objdb::RemoveDatabase(left);
        QFile::copy(died, left);
        QFile::copy(died + "-wal", left + "-wal");
        state.ResumeTiming();
        open(left);
    }
}
BENCHMARK(BM_OpenShopLeftByACrash)->Unit(benchmark::kMillisecond)->Iterations(3);

// What an opening with a log beside the file paid before: SQLite's quick check of the whole
// file (twice when it found a fault, with the log and without).
void BM_QuickCheckOfTheWholeFile(benchmark::State& state)
{
    const QString& file = shop();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_QuickCheckOfTheWholeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

BENCHMARK_MAIN();

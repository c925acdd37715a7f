#pragma once
// The shop database the benchmarks fill: the program's own layout, created afresh and
// opened through the library in the benchmarks' access mode (BenchAccess.h), before any rows
// are added by plain SQL.
#include "BenchAccess.h"
#include "data/DB.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include <QFile>
#include <memory>

struct BenchShop {
    std::shared_ptr<DBEngine> engine;
    std::shared_ptr<Database> db;

    // Replaces whatever file is at `path`.
    void create(const QString& path)
    {
        QFile::remove(path);
        engine = NewBenchEngine();
        engine->CreateDatabase(3, path);
        engine->OpenDatabase(3, path);
        db = LibraryGlobal::NewDatabase(std::make_shared<DB>(), "bench", nullptr);
        db->AttachEngine(engine);
    }
};

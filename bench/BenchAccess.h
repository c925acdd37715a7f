#pragma once
// The access mode the benchmarks open their shops in, from the environment: with
// MV_BENCH_ACCESS=multi every shop is opened as a counter set to "Multiutente" opens it (the
// rollback journal, no memory map, every write synced: objdb/files/FileOpening.h), else as
// "Normale (monoutente)". bench/access-modes.sh runs the benchmarks in both modes and sets
// their figures side by side. The plain SQLite side of a comparison opens its file with the
// same journal (RawSqlite.h), so that a ratio still measures the library.
#include "core/configuration/Settings.h"
#include "objdb/DBEngine.h"
#include <QByteArray>
#include <memory>

inline int BenchAccessMode()
{
    static const int mode
        = qgetenv("MV_BENCH_ACCESS") == "multi" ? DBEngine::kAccessMultiUser : DBEngine::kAccessSingle;
    return mode;
}

inline bool BenchRollbackJournal() { return BenchAccessMode() == DBEngine::kAccessMultiUser; }

// An engine that opens its file in the benchmarks' access mode. The stored mode is set too: the
// engines the program's own code makes (a save's backup archive, a move's) take theirs from it.
inline std::shared_ptr<DBEngine> NewBenchEngine()
{
    settings().AccessMode = BenchAccessMode();
    auto engine = std::make_shared<DBEngine>();
    engine->SetAccessMode(BenchAccessMode());
    return engine;
}

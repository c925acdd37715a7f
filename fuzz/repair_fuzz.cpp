// A database file as anyone may hand it over, small: the judging of what the program did not
// make, then the repair's salvage of what reads. Whatever the bytes, an AppError is the only
// way to refuse; a salvage that ends gives a sound file that holds nothing the library did
// not make and every row the salvage counted.
#include "FuzzSupport.h"

#include "base/AppError.h"
#include "objdb/files/ConnectionSettings.h"
#include "objdb/files/ForeignObjects.h"
#include "objdb/files/SalvageCopy.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <cstdint>

namespace {

struct Zone {
    QString file, copy;
};

Zone& zone()
{
    static Zone z = [] {
        fuzzsupport::application("fuzz_repair");
        const QString root = fuzzsupport::scratchRoot();
        return Zone {root + QStringLiteral("/negozio.mdb"), root + QStringLiteral("/negozio.mdb.NEW")};
    }();
    return z;
}

void removeAll(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".tmp"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

// The first column of each row of `sql` on a guarded connection to `path`; empty when the
// file does not read.
QStringList rows(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        objdb::GuardConnection(db);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zone& z = zone();
    removeAll(z.file);
    removeAll(z.copy);
    {
        QFile f(z.file);
        if (!f.open(QIODevice::WriteOnly)) fuzzsupport::broken(QStringLiteral("scratch file not written"));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    // The check the opening runs: named objects, or an AppError.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(z.file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        objdb::GuardConnection(db);
        try {
            for (const objdb::ForeignObject& o : objdb::FindForeignObjects(db, {{QStringLiteral("vendite"), {}}}))
                if (o.shown().isEmpty()) fuzzsupport::broken(QStringLiteral("an object named by nothing"));
        } catch (const AppError&) { }
    }
    sqlite3_close(db);

    objdb::SalvageResult salvaged;
    try {
        salvaged = objdb::SalvageCopy(z.file, z.copy, {{QStringLiteral("vendite"), {}}});
    } catch (const AppError&) {
        if (QFile::exists(z.copy)) fuzzsupport::broken(QStringLiteral("a failed salvage left its copy"));
        return 0;
    }
    const QStringList check = rows(z.copy, "PRAGMA integrity_check");
    if (check != QStringList {QStringLiteral("ok")})
        fuzzsupport::broken(QStringLiteral("the salvaged copy is not sound: ") + check.join(u' '));
    sqlite3* copy = nullptr;
    sqlite3_open_v2(QFile::encodeName(z.copy).constData(), &copy, SQLITE_OPEN_READONLY, nullptr);
    objdb::GuardConnection(copy);
    try {
        const std::vector<objdb::ForeignObject> left
            = objdb::FindForeignObjects(copy, {{QStringLiteral("vendite"), {}}});
        if (!left.empty()) fuzzsupport::broken(QStringLiteral("the copy holds ") + left.front().shown());
    } catch (const AppError& e) {
        fuzzsupport::broken(QStringLiteral("the copy's objects do not read: ") + e.description);
    }
    sqlite3_close(copy);
    try {
        const QStringList missing = objdb::RowsMissing(z.copy, salvaged);
        if (!missing.isEmpty())
            fuzzsupport::broken(QStringLiteral("rows counted but not in the copy: ") + missing.join(u' '));
    } catch (const AppError& e) {
        fuzzsupport::broken(QStringLiteral("the copy does not read: ") + e.description);
    }
    return 0;
}

#include "CopiedValues.h"
#include "Database.h"
#include "DBEngine.h"
#include "ObjDbError.h"
#include "Schema.h"
#include "SqlConnection.h"
#include <QHash>
#include <QSet>

namespace objdb {

namespace {

// The rows of one table still to be looked at.
struct Wanted {
    bool all = false;   // every row (the table copied)
    QSet<qint64> oids;   // those a copied row carries along
    QSet<qint64> checked;
};

struct Column {
    int at;   // in the row read
    const FieldSchema* declared;   // the destination's field
};

QString rowName(const TableSchema* declared, const TableSchema& stored, SqlConnection::Stmt& st,
                const QStringList& names, qint64 oid)
{
    const QString key = declared ? declared->keyField() : QString();
    const int at = key.isEmpty() ? -1 : int(names.indexOf(key, 0));
    if (at >= 0) return QStringLiteral("<%1>, %2 = %3").arg(stored.name, key, st.value(at).toString().left(60));
    return QStringLiteral("<%1>, OID = %2").arg(stored.name).arg(oid);
}

}   // namespace

void CheckValuesToCopy(Database& source, const QString& table, const Database& destination)
{
    const std::shared_ptr<DBEngine> engine = source.GetEngine();
    if (!engine) throw objdb::error(NotOpen, table, QStringLiteral("Database non aperto"));
    SqlConnection& c = engine->sql();
    QHash<QString, Wanted> wanted;
    QStringList queue;
    const auto want = [&](const TableSchema* t, qint64 oid) {
        if (!t) return;
        Wanted& w = wanted[t->name.toLower()];
        if (w.all || w.checked.contains(oid) || w.oids.contains(oid)) return;
        w.oids.insert(oid);
        if (!queue.contains(t->name)) queue << t->name;
    };
    const TableSchema* first = source.schema(table);
    if (!first) return;
    wanted[first->name.toLower()].all = true;
    queue << first->name;
    while (!queue.isEmpty()) {
        const TableSchema* t = source.schema(queue.takeFirst());
        if (!t || !c.tableExists(t->name)) continue;
        // A copy: looking further adds to the list of tables.
        const Wanted w = wanted.value(t->name.toLower());
        const TableSchema* declared = destination.schema(t->name);
        // What the stored table has of what the destination declares, and what points on.
        QStringList names {QStringLiteral("OID")};
        std::vector<Column> checked;
        int parentAt = -1;
        std::vector<std::pair<int, const TableSchema*>> pointers;
        for (const auto& [name, type] : c.tableColumns(t->name)) {
            if (name.compare(QLatin1String("OID"), Qt::CaseInsensitive) == 0) continue;
            if (name.compare(QLatin1String("objParent"), Qt::CaseInsensitive) == 0) {
                if (t->parent) parentAt = int(names.size());
            } else if (const FieldSchema* f = declared ? declared->field(name) : nullptr) {
                checked.push_back({int(names.size()), f});
            } else {
                for (int i : t->singleRefs)
                    if (const RefSchema& r = t->refs[size_t(i)];
                        r.target && r.def.column().compare(name, Qt::CaseInsensitive) == 0)
                        pointers.emplace_back(int(names.size()), r.target);
            }
            names << name;
        }
        if (parentAt >= 0) pointers.emplace_back(parentAt, t->parent);
        QStringList quoted;
        for (const QString& n : names) quoted << SqlConnection::quoteName(n);
        QSet<qint64> round;
        auto st = c.prepare(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), t->quoted()));
        while (st.next()) {
            const qint64 oid = st.int64(0);
            if (w.checked.contains(oid) || !(w.all || w.oids.contains(oid))) continue;
            for (const Column& col : checked) {
                try {
                    checkStoredValue(t->name, *col.declared, st.value(col.at));
                } catch (AppError& e) {
                    e.description += QStringLiteral("\r(") + rowName(declared, *t, st, names, oid) + u')';
                    throw;
                }
            }
            for (const auto& [at, target] : pointers)
                if (!st.isNull(at)) want(target, st.int64(at));
            round.insert(oid);
        }
        for (const RefSchema& r : t->refs) {
            if (!r.isList() || !r.target || !c.tableExists(r.linkTable)) continue;
            auto members = c.prepare(QStringLiteral("SELECT \"OwnerOID\", \"MemberOID\" FROM %1")
                                         .arg(SqlConnection::quoteName(r.linkTable)));
            while (members.next())
                if (round.contains(members.int64(0))) want(r.target, members.int64(1));
        }
        // The rows of a table carried along by another: read again only for rows not yet seen.
        Wanted& after = wanted[t->name.toLower()];
        after.checked.unite(round);
        after.oids.subtract(round);
        if (after.all) after.oids.clear();
    }
}

}   // namespace objdb

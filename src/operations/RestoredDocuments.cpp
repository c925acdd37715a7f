#include "RestoredDocuments.h"
#include "base/Currency.h"
#include "objdb/Database.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include <QStringList>
#include <map>
#include <vector>

namespace {

// The lists of a document whose rows move something beyond the document (the stock, a
// voucher's used amount, a customer's prize points), the table their rows hang from, and the
// fields that say how much, in the order the rules take them: the amount last, since the
// rules work one out of their own from the quantity and the archive's is the one that counts.
struct CountedList {
    QString document;
    QString list;
    QString parentTable;
    QStringList fields;
};
const CountedList& saleLines()
{
    static const CountedList l {QStringLiteral("Vendite"),
                                QStringLiteral("Articoli"),
                                QStringLiteral("Articoli"),
                                {QStringLiteral("ImportoSconto"), QStringLiteral("PuntiPremio"),
                                 QStringLiteral("ValoreScarico"), QStringLiteral("ImportoScarico")}};
    return l;
}
const CountedList& voucherUses()
{
    static const CountedList l {QStringLiteral("Vendite"),
                                QStringLiteral("BuoniUtilizzati"),
                                QStringLiteral("BuoniClienti"),
                                {QStringLiteral("ImportoUtilizzatoVendita")}};
    return l;
}
const CountedList& loadLines()
{
    static const CountedList l {QStringLiteral("Forniture"),
                                QStringLiteral("Articoli"),
                                QStringLiteral("Articoli"),
                                {QStringLiteral("ValoreCarico"), QStringLiteral("ImportoCarico")}};
    return l;
}
std::vector<const CountedList*> countedLists(const QString& document)
{
    std::vector<const CountedList*> out;
    for (const CountedList* l : {&saleLines(), &voucherUses(), &loadLines()})
        if (l->document.compare(document, Qt::CaseInsensitive) == 0) out.push_back(l);
    return out;
}

// A value as text that two files holding the same value give alike.
QString canonical(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("<null>");
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().toString();
    if (v.userType() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// What a row of a counted list moves: the row it hangs from and its counted fields.
struct Counted {
    qint64 parent = 0;
    QStringList values;   // canonical, to compare
    QVariantList raw;   // as read, to set again
    bool operator==(const Counted& o) const { return parent == o.parent && values == o.values; }
};

std::map<qint64, Counted> countedRows(TableData& document, const CountedList& l)
{
    std::map<qint64, Counted> out;
    auto rows = document.GetReference(l.list);
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
        Counted c;
        c.parent = rows->GetParentKey().toLongLong();
        for (const QString& f : l.fields) {
            const QVariant v = rows->GetValue(f);
            c.values << canonical(v);
            c.raw << v;
        }
        out.emplace(rows->GetOID(), std::move(c));
    }
    return out;
}

std::unique_ptr<TableData> rowOf(TableObject& table, qint64 oid)
{
    auto row = table.Select(table.BuildKeyCondition(oid));
    row->MoveFirst();
    return row;
}

bool exists(Database& db, const QString& table, qint64 oid)
{
    return oid != 0 && !rowOf(*db.Tables().Item(table), oid)->HasNoCurrentRow();
}

// The OIDs among `oids` that `db` holds in `table`.
QList<qint64> held(Database& db, const QString& table, const QList<qint64>& oids)
{
    constexpr qsizetype kChunk = 500;
    TableObject& t = *db.Tables().Item(table);
    QList<qint64> out;
    for (qsizetype at = 0; at < oids.size(); at += kChunk) {
        QStringList keys;
        for (qint64 oid : oids.mid(at, kChunk)) keys << QString::number(oid);
        auto rows = t.Select(QStringLiteral("OID IN (%1)").arg(keys.join(u',')));
        for (const qint64 oid : rows->PageAfter(0, int(kChunk))) out << oid;
    }
    return out;
}

// The sale's own: its customer (who has the points of its amount and lines) and the points it
// gave of itself.
void matchSaleHeader(Database& working, TableData& saved, TableData& here)
{
    bool changed = false;
    const qint64 customer = saved.GetReferenceOID(QStringLiteral("Cliente"));
    if (customer != here.GetReferenceOID(QStringLiteral("Cliente"))
        && (customer == 0 || exists(working, QStringLiteral("Clienti"), customer))) {
        here.SetReferenceOID(QStringLiteral("Cliente"), customer);
        changed = true;
    }
    const QVariant points = saved.GetValue(QStringLiteral("Punti"));
    if (canonical(points) != canonical(here.GetValue(QStringLiteral("Punti")))) {
        here.SetValue(QStringLiteral("Punti"), points);
        changed = true;
    }
    if (changed) here.Update();
}

void matchDocument(Database& archive, Database& working, const QString& table, qint64 oid)
{
    auto saved = rowOf(*archive.Tables().Item(table), oid);
    auto here = rowOf(*working.Tables().Item(table), oid);
    if (saved->HasNoCurrentRow() || here->HasNoCurrentRow()) return;
    if (table.compare(QStringLiteral("Vendite"), Qt::CaseInsensitive) == 0) matchSaleHeader(working, *saved, *here);

    // What the working file's version moves and the saved one does not goes first, so that
    // what it gives back (a voucher's amount) is there for the saved version to take again.
    struct Taken {
        const CountedList* list;
        Counted row;
    };
    std::vector<Taken> toTake;
    bool changed = false;
    for (const CountedList* l : countedLists(table)) {
        const auto savedRows = countedRows(*saved, *l);
        const auto hereRows = countedRows(*here, *l);
        auto rows = here->GetReference(l->list);
        for (const auto& [member, counted] : hereRows) {
            const auto it = savedRows.find(member);
            if (it != savedRows.end() && it->second == counted) continue;
            if (!rows->MoveToOID(member)) continue;
            rows->DeleteRow();
            changed = true;
        }
        for (const auto& [member, counted] : savedRows) {
            const auto it = hereRows.find(member);
            if (it != hereRows.end() && it->second == counted) continue;
            // A row that hangs from one the working file no longer holds comes with that row,
            // as the archive holds it, and so already counted there.
            if (counted.parent != 0 && !exists(working, l->parentTable, counted.parent)) continue;
            toTake.push_back({l, counted});
        }
    }
    // The saved rows counted again through rows of their own, which the copy then replaces
    // with the saved ones: what they moved stays. Each is one operation of its own, so that a
    // rule that refuses it (a voucher that no longer covers the use) stops the restore.
    for (const Taken& t : toTake) {
        QVariantList pairs;
        if (t.row.parent != 0) pairs << QStringLiteral("objParent") << t.row.parent;
        for (qsizetype i = 0; i < t.list->fields.size(); ++i) pairs << t.list->fields[i] << t.row.raw[i];
        (void)here->GetReference(t.list->list)->AddRow(pairs);
        changed = true;
    }
    if (changed) here->Update();
}

}   // namespace

void MatchDocumentsToArchive(Database& archive, Database& working, const QString& table, const QList<qint64>& oids)
{
    if (countedLists(table).empty() || !working.Tables().Contains(table)) return;
    for (qint64 oid : held(working, table, oids)) matchDocument(archive, working, table, oid);
}

#include "SalvageCopy.h"
#include "ConnectionSettings.h"
#include "DatabaseFileCopy.h"
#include "objdb/ObjDbError.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace objdb {

namespace {

const QString kSource = QStringLiteral("Archivio");
// Row numbers named for the operator; the others are counted.
constexpr int kNamed = 20;

bool damaged(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

QString columnText(sqlite3_stmt* st, int col)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

// One SQLite connection, guarded, closed on every road out; its failures in the operator's words.
class Connection {
public:
    Connection(const QString& path, int flags)
        : m_path(path), m_db(OpenGuardedConnection(path, flags | SQLITE_OPEN_NOMUTEX))
    {
        sqlite3_exec(m_db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return m_db; }

    [[noreturn]] void fail(const QString& what) const
    {
        const int code = sqlite3_extended_errcode(m_db);
        throw objdb::error(
            damaged(code) ? NotADatabase : SqlFailed, kSource,
            what + QStringLiteral(": ")
                + storageErrorText(code, QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_system_errno(m_db)));
    }
    void run(const QString& sql, const QString& what) const
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail(what);
        }
    }
    // The first column of the first row; nullopt where there is none.
    std::optional<qint64> integer(const QString& sql) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
        std::optional<qint64> v;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// One prepared statement, finalized on every road out.
class Statement {
public:
    Statement(const Connection& c, const QString& sql) : m_c(c)
    {
        if (sqlite3_prepare_v2(c.handle(), sql.toUtf8().constData(), -1, &m_st, nullptr) != SQLITE_OK)
            c.fail(QStringLiteral("Impossibile leggere il database"));
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_st; }
    void reset()
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    // Steps once: true on a row, false at the end; nullopt on damage; raises on anything else.
    std::optional<bool> step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (damaged(rc)) return std::nullopt;
        m_c.fail(QStringLiteral("Impossibile copiare il database"));
    }

private:
    const Connection& m_c;
    sqlite3_stmt* m_st = nullptr;
};

struct SchemaEntry {
    QString type, name, table, sql;
    bool noSql = false;
};

std::vector<SchemaEntry> schemaOf(const Connection& c)
{
    const QString what = QStringLiteral("L'elenco delle tabelle del database non è leggibile");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY rowid", -1,
                           &st, nullptr)
        != SQLITE_OK)
        c.fail(what);
    std::vector<SchemaEntry> out;
    int rc;
    // A damaged list that leads round in a circle is cut where no file holds more objects.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW && out.size() < 100000)
        out.push_back({columnText(st, 0), columnText(st, 1), columnText(st, 2), columnText(st, 3),
                       sqlite3_column_type(st, 3) == SQLITE_NULL});
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) c.fail(what);
    return out;
}

// The columns a table stores (its computed ones hold nothing of their own), as the source
// declares them.
QStringList storedColumns(const Connection& c, const QString& table)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "SELECT name, hidden FROM pragma_table_xinfo(?, 'main')", -1, &st, nullptr)
        != SQLITE_OK)
        c.fail(QStringLiteral("Impossibile leggere le colonne della tabella <%1>").arg(table));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        if (sqlite3_column_int(st, 1) == 0) out << columnText(st, 0);
    sqlite3_finalize(st);
    return out;
}

// A table made from its stored columns alone, where its definition cannot be read.
QString definitionOfColumns(const Connection& c, const QString& table, const QString& as)
{
    QStringList items, keys;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "SELECT name, type, pk FROM pragma_table_xinfo(?, 'main') WHERE hidden = 0", -1,
                           &st, nullptr)
        != SQLITE_OK)
        c.fail(QStringLiteral("Impossibile leggere le colonne della tabella <%1>").arg(table));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString column = columnText(st, 0);
        QString type = columnText(st, 1).toUpper();
        // Only a plain type word goes along (it decides how values are stored).
        for (const char* known : {"INTEGER", "INT", "REAL", "TEXT", "BLOB", "NUMERIC"})
            if (type == QLatin1String(known)) items << quoted(column) + u' ' + type;
        if (items.isEmpty() || !items.last().startsWith(quoted(column) + u' ')) items << quoted(column);
        if (sqlite3_column_int(st, 2) > 0) keys << quoted(column);
    }
    sqlite3_finalize(st);
    if (items.isEmpty()) return QString();
    if (!keys.isEmpty()) items << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(as), items.join(QStringLiteral(", ")));
}

// Copies one table's rows from the source's connection into the copy's. The two never share
// a connection: damage met while reading leaves the copy's transaction as it was.
class TableCopy {
public:
    // `rows`: more rows than the file can hold; a damaged tree that leads a reading round in a
    // circle gives no more.
    TableCopy(const Connection& from, const Connection& to, const QString& table, const QStringList& columns,
              qint64 rows, SalvagedTable& out)
        : m_from(from), m_to(to), m_table(quoted(table)), m_rows(rows), m_out(out)
    {
        QStringList q, marks;
        for (const QString& c : columns) q << quoted(c);
        m_columns = q.join(QStringLiteral(", "));
        // A table may name a column like the row number: the first name it leaves free. A
        // table without row numbers has none.
        for (const char* name : {"rowid", "_rowid_", "oid"}) {
            if (columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) continue;
            sqlite3_stmt* st = nullptr;
            const QByteArray sql
                = QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(QString::fromLatin1(name), m_table).toUtf8();
            if (sqlite3_prepare_v2(from.handle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK)
                m_rowid = QString::fromLatin1(name);
            sqlite3_finalize(st);
            break;
        }
        const QString written = m_rowid.isEmpty() ? m_columns : m_rowid + QStringLiteral(", ") + m_columns;
        for (int i = 0; i < columns.size() + (m_rowid.isEmpty() ? 0 : 1); ++i) marks << QStringLiteral("?");
        m_insert = std::make_unique<Statement>(to,
                                               QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) VALUES (%3)")
                                                   .arg(m_table, written, marks.join(QStringLiteral(", "))));
        m_read = m_rowid.isEmpty() ? m_columns : written;
    }

    void copy()
    {
        if (m_rowid.isEmpty())
            inOrderUntilDamage();
        else
            aroundDamage();
    }

    // The rows an index of the table names that the copy lacks: looked up by their number
    // (where the way through the table reads after all they are copied), the others lost.
    void throughIndex(const QString& index)
    {
        if (m_rowid.isEmpty()) return;
        try {
            lookUpThrough(index);
        } catch (const AppError&) {
            // An index SQLite will not read the table by names nothing.
        }
    }

private:
    // Writes the row `read` stands on into the copy.
    void write(Statement& read)
    {
        m_insert->reset();
        const int n = sqlite3_column_count(read.get());
        for (int i = 0; i < n; ++i) sqlite3_bind_value(m_insert->get(), i + 1, sqlite3_column_value(read.get(), i));
        if (m_insert->step() != false) m_to.fail(QStringLiteral("Impossibile scrivere la copia del database"));
        m_out.copied += sqlite3_changes64(m_to.handle());
    }

    // A table without row numbers: its rows in their order up to the first that does not read.
    void inOrderUntilDamage()
    {
        Statement read(m_from, QStringLiteral("SELECT %1 FROM %2").arg(m_read, m_table));
        for (qint64 n = 0;; ++n) {
            const std::optional<bool> row = n < m_rows ? read.step() : std::nullopt;
            if (!row) {
                m_out.unreadable.append({std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()});
                break;
            }
            if (!*row) break;
            write(read);
        }
    }

    // The rows from a row number on, in order, up to the end (true) or to damage (false);
    // `last` is the number of the last row copied, if any.
    bool pass(qint64 from, std::optional<qint64>& last)
    {
        if (!m_pass)
            m_pass = std::make_unique<Statement>(
                m_from, QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ?1 ORDER BY %3").arg(m_read, m_table, m_rowid));
        Statement& read = *m_pass;
        read.reset();
        sqlite3_bind_int64(read.get(), 1, from);
        for (;;) {
            const std::optional<bool> row = read.step();
            if (!row) return false;
            if (!*row) return true;
            // Row numbers that do not rise are a damaged tree's.
            const qint64 number = sqlite3_column_int64(read.get(), 0);
            if ((last && number <= *last) || number < from) return false;
            last = number;
            write(read);
        }
    }

    // The number of the first row from `from` on whose place in the table reads (its contents
    // may not); nullopt where the way to it does not read, the largest number past the end.
    std::optional<qint64> probe(qint64 from)
    {
        if (!m_probe)
            m_probe = std::make_unique<Statement>(
                m_from, QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ?1 ORDER BY %1 LIMIT 1").arg(m_rowid, m_table));
        m_probe->reset();
        sqlite3_bind_int64(m_probe->get(), 1, from);
        const std::optional<bool> row = m_probe->step();
        if (!row) return std::nullopt;
        if (!*row) return std::numeric_limits<qint64>::max();
        // A number below the one sought is a damaged tree's.
        const qint64 at = sqlite3_column_int64(m_probe->get(), 0);
        return at >= from ? std::optional<qint64>(at) : std::nullopt;
    }

    // Row by row number, in order while the table reads; at a row whose contents do not read,
    // on from the next; past a place where nothing reads, on from the next number where the
    // table reads again, found by steps that double and then halve (a few dozen looks,
    // whatever the numbers).
    void aroundDamage()
    {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        qint64 from = std::numeric_limits<qint64>::min();
        // Each round copies or steps over a row at the least; more rounds than the file has
        // rows are a damaged tree's.
        for (qint64 round = 0;; ++round) {
            if (round > m_rows) {
                m_out.unreadable.append({from, kMax});
                break;
            }
            std::optional<qint64> last;
            if (pass(from, last)) break;
            if (last) {
                if (*last == kMax) break;
                from = *last + 1;
                continue;
            }
            // The first row from `from` on does not read.
            if (const std::optional<qint64> at = probe(from)) {
                if (*at == kMax) break;
                // Its place reads, its contents do not.
                m_out.lost << *at;
                from = *at + 1;
                continue;
            }
            qint64 failing = from, step = 1;
            bool found = false;
            qint64 readsFrom = kMax;
            while (failing <= kMax - step) {
                const qint64 at = failing + step;
                if (probe(at)) {
                    readsFrom = at;
                    found = true;
                    break;
                }
                failing = at;
                step = step > kMax / 2 ? kMax : step * 2;
            }
            if (!found) {
                m_out.unreadable.append({from, kMax});
                break;
            }
            while (readsFrom - failing > 1) {
                const qint64 middle = failing + (readsFrom - failing) / 2;
                if (probe(middle))
                    readsFrom = middle;
                else
                    failing = middle;
            }
            m_out.unreadable.append({from, readsFrom - 1});
            from = readsFrom;
        }
    }

    void lookUpThrough(const QString& index)
    {
        Statement names(m_from, QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3").arg(m_rowid, m_table, quoted(index)));
        Statement have(m_to, QStringLiteral("SELECT 1 FROM main.%1 WHERE %2 = ?").arg(m_table, m_rowid));
        Statement one(m_from, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(m_read, m_table, m_rowid));
        QSet<qint64> known(m_out.lost.begin(), m_out.lost.end());
        for (qint64 n = 0; n < m_rows; ++n) {
            const std::optional<bool> row = names.step();
            if (!row || !*row) break;
            const qint64 number = sqlite3_column_int64(names.get(), 0);
            have.reset();
            sqlite3_bind_int64(have.get(), 1, number);
            if (have.step() == true || known.contains(number)) continue;
            one.reset();
            sqlite3_bind_int64(one.get(), 1, number);
            if (one.step() == true) {
                write(one);
            } else {
                m_out.lost << number;
                known.insert(number);
            }
        }
    }

    const Connection& m_from;
    const Connection& m_to;
    QString m_table;
    QString m_columns;
    QString m_rowid;
    QString m_read;   // the columns read, the row number first where there is one
    qint64 m_rows;
    SalvagedTable& m_out;
    std::unique_ptr<Statement> m_insert, m_pass, m_probe;
};

void removeQuietly(const QString& path)
{
    try {
        RemoveDatabase(path);
    } catch (const AppError&) { }
}

}   // namespace

QString SalvagedTable::lossText() const
{
    if (!lostAny()) return QString();
    QStringList parts;
    if (!lost.isEmpty()) {
        QList<qint64> numbers = lost;
        std::sort(numbers.begin(), numbers.end());
        QStringList shown;
        for (int i = 0; i < numbers.size() && i < kNamed; ++i) shown << QString::number(numbers[i]);
        if (numbers.size() > kNamed) shown << QStringLiteral("...");
        parts << QStringLiteral("%1 righe non leggibili (numeri %2)")
                     .arg(numbers.size())
                     .arg(shown.join(QStringLiteral(", ")));
    }
    for (const auto& [first, last] : unreadable) {
        if (first == std::numeric_limits<qint64>::min() && last == std::numeric_limits<qint64>::max())
            parts << QStringLiteral("righe non leggibili in una parte della tabella");
        else if (last == std::numeric_limits<qint64>::max())
            parts << QStringLiteral("righe non leggibili dal numero %1 in poi").arg(first);
        else if (first == std::numeric_limits<qint64>::min())
            parts << QStringLiteral("righe non leggibili fino al numero %1").arg(last);
        else
            parts << QStringLiteral("righe non leggibili dal numero %1 al numero %2").arg(first).arg(last);
    }
    return QStringLiteral("Tabella <%1>: %2").arg(name, parts.join(QStringLiteral("; ")));
}

bool SalvageResult::lostRows() const
{
    return std::any_of(tables.begin(), tables.end(), [](const SalvagedTable& t) { return t.lostAny(); });
}

QStringList SalvageResult::lossTexts() const
{
    QStringList out;
    for (const SalvagedTable& t : tables)
        if (t.lostAny()) out << t.lossText();
    return out;
}

SalvageResult SalvageCopy(const QString& from, const QString& to, const DeclaredIndexes& declared)
{
    SalvageResult result;
    const QString what = QStringLiteral("Impossibile copiare il database < %1 >").arg(from);
    // Made beside `to`, which it replaces only once complete.
    const QString partial = to + QStringLiteral(".tmp");
    removeQuietly(partial);
    try {
        // A row takes a few bytes of a page at the least.
        const qint64 rowBound = QFileInfo(from).size() / 2 + 16;
        Connection source(from, SQLITE_OPEN_READWRITE);
        source.run(QStringLiteral("PRAGMA query_only=1"), what);
        const std::vector<SchemaEntry> schema = schemaOf(source);
        // What the program did not make, as the check names it; the tables a virtual table
        // keeps its rows in go with it.
        std::vector<ForeignObject> foreign = FindForeignObjects(source.handle(), declared);
        const auto foreignKind = [&](const QString& name) -> std::optional<ForeignObject::Kind> {
            for (const ForeignObject& o : foreign)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0) return o.kind;
            return std::nullopt;
        };
        const auto shadowTable = [&](const QString& name) {
            return std::any_of(foreign.begin(), foreign.end(), [&](const ForeignObject& o) {
                return o.kind == ForeignObject::Kind::VirtualTable
                    && name.startsWith(o.name + u'_', Qt::CaseInsensitive);
            });
        };

        Connection target(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The new file is laid out as the original: the same page size, text encoding and
        // vacuum mode.
        const qint64 pageSize = source.integer(QStringLiteral("PRAGMA page_size")).value_or(4096);
        const qint64 autoVacuum = source.integer(QStringLiteral("PRAGMA auto_vacuum")).value_or(0);
        QString encoding = QStringLiteral("UTF-8");
        {
            Statement e(source, QStringLiteral("PRAGMA encoding"));
            if (e.step() == true) encoding = columnText(e.get(), 0);
        }
        target.run(QStringLiteral("PRAGMA page_size=%1; PRAGMA auto_vacuum=%2; PRAGMA encoding='%3';"
                                  "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF")
                       .arg(pageSize)
                       .arg(autoVacuum)
                       .arg(encoding),
                   what);
        target.run(QStringLiteral("BEGIN"), what);

        QHash<QString, size_t> made;   // tables copied, by small-letter name
        for (const SchemaEntry& e : schema) {
            if (e.type != u"table") continue;
            // SQLite's own tables: the sequence of numbers is copied below, the planner's
            // statistics are made again by a tool that wants them.
            if (e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) continue;
            const std::optional<ForeignObject::Kind> kind = foreignKind(e.name);
            if (kind == ForeignObject::Kind::VirtualTable || shadowTable(e.name)) continue;
            QString definition = e.sql;
            if (kind == ForeignObject::Kind::Table) definition = PlainTableDefinition(e.sql, e.name);
            if (definition.isEmpty()
                || sqlite3_exec(target.handle(), definition.toUtf8().constData(), nullptr, nullptr, nullptr)
                    != SQLITE_OK) {
                const QString fallback = definitionOfColumns(source, e.name, e.name);
                if (fallback.isEmpty()) target.fail(what);
                target.run(fallback, what);
            }
            SalvagedTable t;
            t.name = e.name;
            result.tables.push_back(t);
            made.insert(e.name.toLower(), result.tables.size() - 1);
        }
        for (SalvagedTable& t : result.tables) {
            TableCopy copy(source, target, t.name, storedColumns(source, t.name), rowBound, t);
            copy.copy();
            // Where something did not read, the table's indexes may still name rows it holds.
            if (t.lostAny()) {
                for (const SchemaEntry& ix : schema)
                    if (ix.type == u"index" && ix.table.compare(t.name, Qt::CaseInsensitive) == 0)
                        copy.throughIndex(ix.name);
            }
        }
        // The numbers AUTOINCREMENT tables handed out, so none is handed out again.
        if (target.integer(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE name = 'sqlite_sequence'"))
                .value_or(0)
            && source.integer(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"))
                   .value_or(0)) {
            Statement read(source, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            Statement write(target,
                            QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
            while (read.step() == true) {
                write.reset();
                sqlite3_bind_value(write.get(), 1, sqlite3_column_value(read.get(), 0));
                sqlite3_bind_value(write.get(), 2, sqlite3_column_value(read.get(), 1));
                (void)write.step();
            }
        }
        // The indexes, built again from the rows copied: the library's own only. A unique one
        // the copied rows repeat is made plain, as the library keeps it where an earlier
        // version stored repeats; its opening then names them.
        for (const SchemaEntry& e : schema) {
            if (e.type != u"index" || e.noSql || !made.contains(e.table.toLower()) || foreignKind(e.name)) continue;
            if (sqlite3_exec(target.handle(), e.sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                continue;
            if ((sqlite3_extended_errcode(target.handle()) & 0xff) != SQLITE_CONSTRAINT) target.fail(what);
            QString plain = e.sql;
            plain.replace(QRegularExpression(QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s+INDEX"),
                                             QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("CREATE INDEX"));
            target.run(plain, what);
        }
        // The file's stamp and the program's marks in its header go along.
        for (const char* field : {"user_version", "application_id"}) {
            const qint64 v = source.integer(QStringLiteral("PRAGMA %1").arg(QString::fromLatin1(field))).value_or(0);
            target.run(QStringLiteral("PRAGMA main.%1=%2").arg(QString::fromLatin1(field)).arg(qint32(v)), what);
        }
        target.run(QStringLiteral("COMMIT"), what);

        // What the program did not make is named in the order the repair takes it out.
        std::stable_sort(foreign.begin(), foreign.end(), [](const ForeignObject& a, const ForeignObject& b) {
            return ForeignObject::removalOrder(a.kind) < ForeignObject::removalOrder(b.kind);
        });
        result.leftOut = std::move(foreign);
    } catch (...) {
        removeQuietly(partial);
        throw;
    }
    try {
        MoveDatabase(partial, to);
    } catch (...) {
        removeQuietly(partial);
        throw;
    }
    return result;
}

QStringList RowsMissing(const QString& path, const SalvageResult& salvaged)
{
    // Opened as a writer that keeps to queries: closing last, it leaves no log files beside
    // the file (DatabaseFileCopy.h, ReaderMayOpenWritable).
    Connection c(path, SQLITE_OPEN_READWRITE);
    c.run(QStringLiteral("PRAGMA query_only=1"), QStringLiteral("Impossibile leggere il database < %1 >").arg(path));
    QStringList out;
    for (const SalvagedTable& t : salvaged.tables) {
        if (t.name.compare(QLatin1String("_objdb_connections"), Qt::CaseInsensitive) == 0
            || t.name.compare(QLatin1String("_objdb_open"), Qt::CaseInsensitive) == 0)
            continue;
        const std::optional<qint64> n = c.integer(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(t.name)));
        if (!n) c.fail(QStringLiteral("Impossibile leggere il database < %1 >").arg(path));
        if (*n < t.copied) out << QStringLiteral("<%1>: %2 righe invece di %3").arg(t.name).arg(*n).arg(t.copied);
    }
    return out;
}

}   // namespace objdb

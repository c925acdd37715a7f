#include "ForeignObjects.h"
#include "ConnectionSettings.h"
#include "DatabaseFileCopy.h"
#include "objdb/ObjDbError.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <optional>

namespace objdb {

QString ForeignObject::shown() const
{
    const char* kinds[] = {"trigger", "vista", "indice", "definizione della tabella", "tabella virtuale"};
    // The name is the file's to choose: one pages long would fill the refusal.
    constexpr qsizetype kShownName = 60;
    const QString shownName = name.size() > kShownName ? name.left(kShownName) + QStringLiteral("...") : name;
    return QString::fromUtf8(kinds[int(kind)]) + QStringLiteral(" <") + shownName + u'>';
}

int ForeignObject::removalOrder(Kind kind)
{
    switch (kind) {
    case Kind::Trigger: return 0;
    case Kind::View: return 1;
    case Kind::VirtualTable: return 2;
    case Kind::Index: return 3;
    case Kind::Table: return 4;
    }
    return 5;
}

namespace {

const QString kSource = QStringLiteral("Archivio");

// --- reading a definition ------------------------------------------------------------------

// A schema definition in tokens, as far as the library's own forms need: anything the
// library never writes (an operator, a comment, a quote of another kind) is a token of its
// own that no form accepts.
struct Token {
    enum Type { Word, Name, Number, String, Symbol, Other };
    Type type;
    QString text;   // a name or a string without its quotes
    bool is(const char* word) const
    {
        return type == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(char16_t c) const { return type == Symbol && text.size() == 1 && text[0] == c; }
    bool isName() const { return type == Word || type == Name; }
};

bool wordStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool wordPart(QChar c) { return wordStart(c) || (c >= u'0' && c <= u'9') || c == u'$'; }

std::vector<Token> tokensOf(const QString& sql)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // A quoted text up to its closing quote, the quote doubled inside it; nullopt when open.
    auto quoted = [&](char16_t quote) -> std::optional<QString> {
        QString text;
        for (++i; i < n; ++i) {
            if (sql[i] != quote) {
                text += sql[i];
                continue;
            }
            if (i + 1 < n && sql[i + 1] == quote) {
                text += quote;
                ++i;
                continue;
            }
            ++i;
            return text;
        }
        return std::nullopt;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A comment is no part of the definition, as SQLite reads it: to the line's end,
            // or between its marks (one left open runs to the end).
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (wordStart(c)) {
            const qsizetype from = i;
            while (i < n && wordPart(sql[i])) ++i;
            out.push_back({Token::Word, sql.mid(from, i - from)});
        } else if (c >= u'0' && c <= u'9') {
            const qsizetype from = i;
            while (i < n && sql[i] >= u'0' && sql[i] <= u'9') ++i;
            out.push_back({Token::Number, sql.mid(from, i - from)});
        } else if (c == u'"' || c == u'\'') {
            const std::optional<QString> text = quoted(c.unicode());
            if (!text) {
                out.push_back({Token::Other, QString(c)});
                return out;
            }
            out.push_back({c == u'"' ? Token::Name : Token::String, *text});
        } else if (c == u'(' || c == u')' || c == u',') {
            out.push_back({Token::Symbol, QString(c)});
            ++i;
        } else {
            out.push_back({Token::Other, QString(c)});
            ++i;
        }
    }
    return out;
}

// Reads the tokens of a definition in order; every accessor past the end sees an Other.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : m_tokens(std::move(tokens)) { }
    const Token& peek(size_t ahead = 0) const
    {
        static const Token end {Token::Other, QString()};
        return m_at + ahead < m_tokens.size() ? m_tokens[m_at + ahead] : end;
    }
    const Token& next()
    {
        const Token& t = peek();
        ++m_at;
        return t;
    }
    bool accept(const char* word)
    {
        if (!peek().is(word)) return false;
        ++m_at;
        return true;
    }
    bool acceptSymbol(char16_t c)
    {
        if (!peek().isSymbol(c)) return false;
        ++m_at;
        return true;
    }
    bool atEnd() const { return m_at >= m_tokens.size(); }

private:
    std::vector<Token> m_tokens;
    size_t m_at = 0;
};

// The words a plain column may carry after its name: a type (the library's, or one a user's
// own table may have), its collation, and the constraints that hold no expression.
bool typeWord(const Token& t)
{
    static const char* const types[] = {"INTEGER", "INT",     "REAL", "TEXT",    "BLOB", "NUMERIC", "DOUBLE",
                                        "FLOAT",   "VARCHAR", "CHAR", "BOOLEAN", "DATE", "DATETIME"};
    return std::any_of(std::begin(types), std::end(types), [&](const char* w) { return t.is(w); });
}
bool constraintWord(const Token& t)
{
    return t.is("PRIMARY") || t.is("KEY") || t.is("NOT") || t.is("NULL") || t.is("ASC") || t.is("DESC");
}
bool collationName(const Token& t) { return t.is("NOCASE") || t.is("BINARY") || t.is("RTRIM"); }

// One item of a table's column list, split at its commas.
using Item = std::vector<Token>;

struct TableDefinition {
    QString name;
    std::vector<Item> items;
    bool withoutRowid = false;
    bool strict = false;   // types enforced by SQLite: a form the library never writes
};

// CREATE TABLE [IF NOT EXISTS] name ( items ) [WITHOUT ROWID]; nullopt when it is not of that
// shape at all (another option after the list, a name of another schema...).
std::optional<TableDefinition> readTable(const QString& sql)
{
    Reader r(tokensOf(sql));
    TableDefinition t;
    if (!r.accept("CREATE") || !r.accept("TABLE")) return std::nullopt;
    if (r.peek().is("IF") && r.peek(1).is("NOT") && r.peek(2).is("EXISTS")) {
        r.next();
        r.next();
        r.next();
    }
    if (!r.peek().isName()) return std::nullopt;
    t.name = r.next().text;
    if (!r.acceptSymbol(u'(')) return std::nullopt;
    int depth = 0;
    Item item;
    for (;;) {
        if (r.atEnd()) return std::nullopt;
        const Token& tok = r.next();
        if (depth == 0 && (tok.isSymbol(u',') || tok.isSymbol(u')'))) {
            t.items.push_back(std::move(item));
            item.clear();
            if (tok.isSymbol(u')')) break;
            continue;
        }
        if (tok.isSymbol(u'(')) ++depth;
        if (tok.isSymbol(u')')) --depth;
        item.push_back(tok);
    }
    // The table's options, in any order, comma between.
    while (!r.atEnd()) {
        if (r.accept("WITHOUT")) {
            if (!r.accept("ROWID")) return std::nullopt;
            t.withoutRowid = true;
        } else if (r.accept("STRICT")) {
            t.strict = true;
        } else {
            return std::nullopt;
        }
        if (!r.atEnd() && !r.acceptSymbol(u',')) return std::nullopt;
    }
    return t;
}

// PRIMARY KEY (a, b): the one table constraint the library writes.
bool primaryKeyItem(const Item& item)
{
    if (item.size() < 5 || !item[0].is("PRIMARY") || !item[1].is("KEY") || !item[2].isSymbol(u'(')
        || !item.back().isSymbol(u')'))
        return false;
    for (size_t i = 3; i + 1 < item.size(); ++i)
        if (!((i % 2 == 1) ? item[i].isName() : item[i].isSymbol(u','))) return false;
    return item.size() % 2 == 1;
}

// A type's size, as VARCHAR(50) or NUMERIC(10, 2): the number of tokens it takes from `at`
// (its opening parenthesis), 0 when there is none there.
size_t sizeGroup(const Item& item, size_t at)
{
    if (at >= item.size() || !item[at].isSymbol(u'(')) return 0;
    if (at + 2 < item.size() && item[at + 1].type == Token::Number && item[at + 2].isSymbol(u')')) return 3;
    if (at + 4 < item.size() && item[at + 1].type == Token::Number && item[at + 2].isSymbol(u',')
        && item[at + 3].type == Token::Number && item[at + 4].isSymbol(u')'))
        return 5;
    return 0;
}

// A column of the plain form: its name, then only the words above.
bool plainColumn(const Item& item)
{
    if (item.empty() || !item[0].isName()) return false;
    for (size_t i = 1; i < item.size(); ++i) {
        const Token& t = item[i];
        if (typeWord(t)) {
            i += sizeGroup(item, i + 1);
        } else if (t.is("COLLATE")) {
            if (i + 1 >= item.size() || !collationName(item[i + 1])) return false;
            ++i;
        } else if (!constraintWord(t)) {
            return false;
        }
    }
    return true;
}

bool plainTable(const QString& sql)
{
    const std::optional<TableDefinition> t = readTable(sql);
    if (!t || t->items.empty() || t->strict) return false;
    return std::all_of(t->items.begin(), t->items.end(),
                       [](const Item& item) { return primaryKeyItem(item) || plainColumn(item); });
}

// CREATE [UNIQUE] INDEX "Table$name" ON "Table" (columns): each column plain, or, for an
// index where an empty value counts, ifnull(column, '') or ifnull(column, 0). The columns
// named go to `columns`.
bool libraryIndex(const QString& sql, const QString& name, const QString& table, QStringList& columns)
{
    if (!name.startsWith(table + u'$', Qt::CaseInsensitive)) return false;
    Reader r(tokensOf(sql));
    if (!r.accept("CREATE")) return false;
    r.accept("UNIQUE");
    if (!r.accept("INDEX")) return false;
    if (r.peek().is("IF") && r.peek(1).is("NOT") && r.peek(2).is("EXISTS")) {
        r.next();
        r.next();
        r.next();
    }
    if (!r.peek().isName() || r.next().text.compare(name, Qt::CaseInsensitive) != 0) return false;
    if (!r.accept("ON") || !r.peek().isName() || r.next().text.compare(table, Qt::CaseInsensitive) != 0) return false;
    if (!r.acceptSymbol(u'(')) return false;
    do {
        if (r.accept("ifnull")) {
            if (!r.acceptSymbol(u'(') || !r.peek().isName()) return false;
            columns << r.next().text;
            if (!r.acceptSymbol(u',')) return false;
            const Token& empty = r.next();
            const bool emptyValue = (empty.type == Token::String && empty.text.isEmpty())
                || (empty.type == Token::Number && empty.text == u"0");
            if (!emptyValue || !r.acceptSymbol(u')')) return false;
        } else if (!r.peek().isName()) {
            return false;
        } else {
            columns << r.next().text;
        }
    } while (r.acceptSymbol(u','));
    return r.acceptSymbol(u')') && r.atEnd();
}

// CREATE VIRTUAL TABLE, however it is spelt and spaced.
bool virtualTable(const QString& sql)
{
    Reader r(tokensOf(sql));
    return r.accept("CREATE") && r.accept("VIRTUAL");
}

// --- the file's schema ----------------------------------------------------------------------

[[noreturn]] void schemaFailure(sqlite3* db, const QString& what)
{
    const int code = sqlite3_extended_errcode(db);
    const ErrorCode kind = (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT ? NotADatabase : SqlFailed;
    throw objdb::error(kind, kSource,
                       what + QStringLiteral(": ")
                           + storageErrorText(code, QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_system_errno(db)));
}

QString columnText(sqlite3_stmt* st, int col)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

// Runs statements that return no rows.
void run(sqlite3* db, const QString& sql, const QString& what)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) schemaFailure(db, what);
}

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// A table's definition made plain: each column keeps its name and, up to the first word the
// plain form has not, its type and constraints (a collation named later is kept too); table
// constraints but the primary key go. Named `as`.
QString plainDefinition(const TableDefinition& t, const QString& as)
{
    QStringList items;
    for (const Item& item : t.items) {
        if (primaryKeyItem(item)) {
            QStringList names;
            for (size_t i = 3; i + 1 < item.size(); i += 2) names << quoted(item[i].text);
            items << QStringLiteral("PRIMARY KEY (%1)").arg(names.join(QStringLiteral(", ")));
            continue;
        }
        if (item.empty() || !item[0].isName() || item[0].is("CONSTRAINT") || item[0].is("CHECK") || item[0].is("UNIQUE")
            || item[0].is("FOREIGN") || item[0].is("PRIMARY"))
            continue;
        QString column = quoted(item[0].text);
        bool plainSoFar = true;
        for (size_t i = 1; i < item.size(); ++i) {
            const Token& tok = item[i];
            if (tok.is("COLLATE") && i + 1 < item.size() && collationName(item[i + 1])) {
                column += QStringLiteral(" COLLATE ") + item[++i].text.toUpper();
                continue;
            }
            if (plainSoFar && typeWord(tok)) {
                column += u' ' + tok.text.toUpper();
                const size_t group = sizeGroup(item, i + 1);
                for (size_t g = 1; g <= group; ++g) column += item[i + g].text;
                i += group;
                continue;
            }
            if (plainSoFar && constraintWord(tok)) {
                column += u' ' + tok.text.toUpper();
                continue;
            }
            plainSoFar = false;
        }
        items << column;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)%3")
        .arg(quoted(as), items.join(QStringLiteral(", ")),
             t.withoutRowid ? QStringLiteral(" WITHOUT ROWID") : QString());
}

bool tableNamed(sqlite3* db, const QString& name)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE name = ? COLLATE NOCASE", -1, &st, nullptr);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

void rebuildPlain(sqlite3* db, const QString& table, const QString& sql, const QString& what)
{
    const std::optional<TableDefinition> t = readTable(sql);
    if (!t) throw objdb::error(SqlFailed, kSource, what + QStringLiteral(": definizione non leggibile"));
    QStringList stored;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_xinfo(?) WHERE hidden = 0", -1, &st, nullptr)
            != SQLITE_OK)
            schemaFailure(db, what);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) stored << quoted(columnText(st, 0));
        sqlite3_finalize(st);
    }
    // A name no table of the file has, whatever tables it holds.
    QString plain = QStringLiteral("objdb_plain");
    for (int n = 2; tableNamed(db, plain); ++n) plain = QStringLiteral("objdb_plain%1").arg(n);
    run(db, plainDefinition(*t, plain), what);
    const QString columns = stored.join(QStringLiteral(", "));
    run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(plain), columns, quoted(table)), what);
    run(db, QStringLiteral("DROP TABLE %1").arg(quoted(table)), what);
    run(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(plain), quoted(table)), what);
}

struct SchemaRow {
    ForeignObject object;
    QString sql;
};

// The stored columns of a table, in small letters.
QSet<QString> columnsOf(sqlite3* db, const QString& table)
{
    QSet<QString> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_xinfo(?, 'main')", -1, &st, nullptr) != SQLITE_OK)
        return out;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out.insert(columnText(st, 0).toLower());
    sqlite3_finalize(st);
    return out;
}

// An index of the library's form over columns its table has: SQLite reads a name the table
// lacks as a text constant, and a unique index over a constant lets the table hold one row.
bool libraryIndexOf(sqlite3* db, const QString& sql, const QString& name, const QString& table)
{
    QStringList columns;
    if (!libraryIndex(sql, name, table, columns)) return false;
    const QSet<QString> stored = columnsOf(db, table);
    return std::all_of(columns.begin(), columns.end(), [&](const QString& c) { return stored.contains(c.toLower()); });
}

std::vector<SchemaRow> foreignRows(sqlite3* db, const DeclaredIndexes& declared)
{
    const auto undeclared = [&](const QString& index, const QString& table) {
        const auto it = declared.constFind(table.toLower());
        return it != declared.constEnd() && !it->contains(index.toLower());
    };
    sqlite3_stmt* st = nullptr;
    const QString what = QStringLiteral("Impossibile leggere l'elenco degli oggetti del database");
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY rowid", -1, &st,
                           nullptr)
        != SQLITE_OK)
        schemaFailure(db, what);
    std::vector<SchemaRow> found;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString type = columnText(st, 0), name = columnText(st, 1), table = columnText(st, 2);
        const QString sql = columnText(st, 3);
        const bool noSql = sqlite3_column_type(st, 3) == SQLITE_NULL;
        std::optional<ForeignObject::Kind> kind;
        if (type == u"trigger") {
            kind = ForeignObject::Kind::Trigger;
        } else if (type == u"view") {
            kind = ForeignObject::Kind::View;
        } else if (type == u"index") {
            // An index without a definition is SQLite's own, for a key its table declares.
            if (!noSql && (undeclared(name, table) || !libraryIndexOf(db, sql, name, table)))
                kind = ForeignObject::Kind::Index;
        } else if (virtualTable(sql)) {
            kind = ForeignObject::Kind::VirtualTable;
        } else if (!plainTable(sql)) {
            kind = ForeignObject::Kind::Table;
        }
        if (kind) found.push_back({{*kind, name}, sql});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) schemaFailure(db, what);
    // The tables a virtual table keeps its rows in go with it: it is the one named.
    std::vector<SchemaRow> named;
    for (const SchemaRow& row : found) {
        const bool shadow = row.object.kind == ForeignObject::Kind::Table
            && std::any_of(found.begin(), found.end(), [&](const SchemaRow& o) {
                                return o.object.kind == ForeignObject::Kind::VirtualTable
                                    && row.object.name.startsWith(o.object.name + u'_', Qt::CaseInsensitive);
                            });
        if (!shadow) named.push_back(row);
    }
    return named;
}

// One SQLite connection on a file, guarded, closed on every road out.
class File {
public:
    File(const QString& path, int flags) : m_db(OpenGuardedConnection(path, flags)) { }
    ~File() { sqlite3_close_v2(m_db); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

}   // namespace

std::vector<ForeignObject> FindForeignObjects(sqlite3* db, const DeclaredIndexes& declared)
{
    std::vector<ForeignObject> out;
    for (SchemaRow& row : foreignRows(db, declared)) out.push_back(std::move(row.object));
    return out;
}

QString PlainTableDefinition(const QString& sql, const QString& as)
{
    const std::optional<TableDefinition> t = readTable(sql);
    return t && !t->items.empty() ? plainDefinition(*t, as) : QString();
}

AppError ForeignObjectsError(const QString& path, const std::vector<ForeignObject>& found, const QString& hint)
{
    constexpr size_t kShown = 5;
    QStringList names;
    for (size_t i = 0; i < found.size() && i < kShown; ++i) names << found[i].shown();
    if (found.size() > kShown) names << QStringLiteral("...");
    return objdb::error(ForeignSchema, kSource,
                        QStringLiteral("Il database < %1 > contiene oggetti che il programma non ha creato (%2): non "
                                       "viene aperto né modificato")
                                .arg(path, names.join(QStringLiteral(", ")))
                            + hint);
}

void RefuseForeignObjects(const QString& path)
{
    std::vector<ForeignObject> found;
    try {
        if (ReaderMayOpenWritable(path)) {
            const bool broughtLog = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
            File f(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
            sqlite3_exec(f.handle(), "PRAGMA query_only=1", nullptr, nullptr, nullptr);
            // Closing last would write a log left beside the file into it and drop the log;
            // the empty one the opening makes goes as it came.
            if (broughtLog) sqlite3_db_config(f.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            found = FindForeignObjects(f.handle());
        } else {
            File f(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
            found = FindForeignObjects(f.handle());
        }
    } catch (const AppError& e) {
        // A file SQLite cannot read runs nothing either: whatever takes it next says what it is.
        if (e.number != errorNumber(NotADatabase)) throw;
    }
    if (!found.empty()) throw ForeignObjectsError(path, found);
}

std::vector<ForeignObject> RemoveForeignObjects(const QString& path, const DeclaredIndexes& declared)
{
    File f(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    sqlite3* db = f.handle();
    const QString what = QStringLiteral("Impossibile eliminare dal database < %1 > gli oggetti che il programma non "
                                        "ha creato")
                             .arg(path);
    run(db, QStringLiteral("BEGIN IMMEDIATE"), what);
    std::vector<ForeignObject> removed;
    QSet<QString> seen;
    try {
        // In removal order; what one step took along is gone when the list is read again.
        const auto rank = &ForeignObject::removalOrder;
        for (int round = 0; round < 3; ++round) {
            std::vector<SchemaRow> found = foreignRows(db, declared);
            if (found.empty()) break;
            std::stable_sort(found.begin(), found.end(), [&](const SchemaRow& a, const SchemaRow& b) {
                return rank(a.object.kind) < rank(b.object.kind);
            });
            for (const SchemaRow& row : found) {
                const QString name = quoted(row.object.name);
                switch (row.object.kind) {
                case ForeignObject::Kind::Trigger:
                    run(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name), what);
                    break;
                case ForeignObject::Kind::View:
                    run(db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(name), what);
                    break;
                case ForeignObject::Kind::Index:
                    run(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), what);
                    break;
                case ForeignObject::Kind::VirtualTable:
                    run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(name), what);
                    break;
                case ForeignObject::Kind::Table:
                    // The planner's statistics keep no name but SQLite's own: they go, and
                    // a tool's ANALYZE makes them again.
                    if (row.object.name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive))
                        run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(name), what);
                    else
                        rebuildPlain(db, row.object.name, row.sql, what);
                    break;
                }
                const QString key = QString::number(int(row.object.kind)) + u' ' + row.object.name.toLower();
                if (!seen.contains(key)) {
                    seen.insert(key);
                    removed.push_back(row.object);
                }
            }
        }
        if (!foreignRows(db, declared).empty())
            throw objdb::error(SqlFailed, kSource, what + QStringLiteral(": alcuni non si lasciano eliminare"));
        run(db, QStringLiteral("COMMIT"), what);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return removed;
}

}   // namespace objdb

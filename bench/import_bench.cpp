// Speed of the delivery-file import over a catalogue of 100,000 articles. A supplier's file
// read through the layout the program ships (twenty fields, the full row filter script run
// on every record), and the same file imported into a new supply: read, checked by the
// import pass and added line by line through the supply's rules (stock, average purchase
// price, the supply's total), all of it one operation. Beside it, turn about, plain SQLite
// does the same work twice (RawSqlite): once with the twenty fields cut from each line and
// given to the same row filter through the project's interpreter, once with the four fields
// the supply takes cut by hand and the filter's one change made by hand; then, both times,
// each record's article found by code, the load line inserted with its amount, number and
// date and linked to the supply, the article's stock, price and average updated as the rules
// compute them; one transaction. Each side works on its own copy of one fresh shop; the order
// of the sides turns with every run; after every run the three files must hold the same rows
// (else the bench stops with the first difference). Times are the process's CPU time (the
// machine may be busy); `ratio` is the program's over SQLite with the interpreter,
// `ratio_alone` over SQLite alone; `us_per_line`, `raw_us_per_line` and `alone_us_per_line`
// the cost of one line. Target: a ratio of at most 1.5 at 100,000 lines, the median of the
// runs' ratios over every run of the process (checked once, at the end, where every size's
// medians are printed).
#include "BenchAccess.h"
#include "base/Clock.h"
#include "base/UiServices.h"
#include "data/DB.h"
#include "core/configuration/DefaultScripts.h"
#include "documents/DeliveryFileReader.h"
#include "documents/DeliveryImport.h"
#include "documents/DeliveryLayout.h"
#include "documents/ImportOperator.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "objdb/SqlConnection.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include "vbscript/ScriptEngine.h"
#include "vbscript/ScriptRecord.h"
#include "objdb/Definitions.h"
#include "RawSqlite.h"
#include "SideBySide.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kArticles = 100000;
constexpr qint64 kRawSupply = 499999999;   // the raw side's keys: none of the shop's
constexpr qint64 kRawLines = 500000000;
// The program's import against plain SQLite reading through the same interpreter, at 100,000
// lines: the median of the runs' ratios at most this.
constexpr double kTarget = 1.5;
const QDateTime kNow(QDate(2007, 3, 1), QTime(10, 0));

QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/import-bench-XXXXXX");
    return dir;
}

QString path(const QString& name) { return folder().path() + u'/' + name; }

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(why));
    std::exit(1);
}

struct Shop {
    std::shared_ptr<DBEngine> engine;
    std::shared_ptr<Database> db;

    explicit Shop(const QString& file, bool create = false)
    {
        engine = NewBenchEngine();
        if (create) engine->CreateDatabase(3, file);
        engine->OpenDatabase(3, file);
        db = LibraryGlobal::NewDatabase(std::make_shared<DB>(), "bench", nullptr, std::make_shared<EuroCurrencyInfo>());
        db->AttachEngine(engine);
    }
    ~Shop()
    {
        db.reset();
        engine->Close();
    }
};

std::unique_ptr<TableData> shippedLayout(Database& db)
{
    auto layout = db.Tables().Item("TracciatiFornitura")->Select();
    layout->MoveFirst();
    return layout;
}

// The shop every run starts from: the program's new file (it holds the shipped layout) with
// articles K1..K100000 in the default deposit, closed, so that each side gets a copy of it.
const QString& shopTemplate()
{
    static const QString file = [] {
        const QString made = path("made.mdb");
        {
            Shop s(made, true);
            SqlConnection& c = s.engine->sql();
            const QString deposit = c.scalar("SELECT OID FROM Depositi WHERE Deposito = ''").toString();
            c.execScript(
                QString("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                        "INSERT INTO Articoli (OID, Codice, Descrizione, PrezzoVendita, PrezzoAcquisto, ValoreScorta, "
                        "ValoreMisura, PrezzoAcquistoMedio, PercentualeScorporoVari, OID_Deposito) "
                        "SELECT x, 'K' || x, 'Articolo ' || x, 3, 1.5, 0, 1, 1.5, 0, %2 FROM n")
                    .arg(kArticles)
                    .arg(deposit));
        }
        const QString shop = path("shop.mdb");
        RawSqlite raw(made);
        raw.exec(QStringLiteral("VACUUM INTO '%1'").arg(shop).toUtf8().constData());
        return shop;
    }();
    return file;
}

QString freshCopy(const QString& name)
{
    const QString file = path(name);
    for (const QString& old : {file, file + "-wal", file + "-shm"}) QFile::remove(old);
    if (!QFile::copy(shopTemplate(), file)) fail("no copy of the shop at " + file);
    return file;
}

void place(QString& line, int position, const QString& text) { line.replace(position - 1, text.size(), text); }

// One line of the shipped layout: an article row of the delivery.
QString deliveryLine(int i)
{
    QString line(128, u' ');
    place(line, 1, QString::number(100000 + i % 900000));   // CodiceFornitore
    place(line, 14, QStringLiteral("K%1").arg(1 + (qint64(i) * 7919) % kArticles));   // Codice
    place(line, 27, QStringLiteral("ARTICOLO NUMERO %1").arg(i));   // Descrizione
    place(line, 57, QStringLiteral("01"));   // Pezzatura
    place(line, 59, QStringLiteral("  3,0000"));   // PrezzoVendita
    place(line, 75, QStringLiteral("20"));   // Iva
    place(line, 77, QStringLiteral("  1,%1").arg(5000 + i % 37, 4, 10, QChar(u'0')));   // PrezzoAcquisto
    place(line, 85, QStringLiteral("0102C"));   // Gruppo, SottoGruppo, ConfezionePeso
    place(line, 90, QStringLiteral("  0,0000"));   // PrezzoKgLt
    place(line, 98, QStringLiteral("001234010307"));   // NumeroFattura, DataFattura
    place(line, 110, QStringLiteral("%1").arg(100 + i % 450, 6, 10, QChar(u'0')));   // ValoreCarico (hundredths)
    place(line, 116, QStringLiteral("01"));   // Reparto
    place(line, 120, QStringLiteral("D"));   // TipoRecord
    place(line, 125, QStringLiteral("0012"));   // PezziConfezione
    return line;
}

QString deliveryFile(int lines)
{
    const QString file = path(QStringLiteral("fornitura%1.txt").arg(lines));
    if (QFile::exists(file)) return file;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) fail("cannot write " + file);
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += deliveryLine(i).toLatin1();
        bytes += "\r\n";
        if (bytes.size() > (1 << 20)) {
            f.write(bytes);
            bytes.clear();
        }
    }
    f.write(bytes);
    return file;
}

// Nobody at the windows: no line of these files needs the operator.
class NoOperator : public ImportOperator {
public:
    std::optional<qint64> pickArticle(TableData&) override { return std::nullopt; }
    std::optional<qint64> newArticle(TableData&, const QVariantList&) override { return std::nullopt; }
    bool editArticle(TableData&, const QString&) override { return false; }
    std::optional<TextSearch> searchText(const QString&, const QString&, bool) override { return std::nullopt; }
};

// ---- the program ---------------------------------------------------------------------------------

// A new supply, the file read, checked and added to it, the supply stored as its window's
// confirm stores it. The file is opened before and closed after the timing.
void programImport(const QString& shopFile, const QString& file, SideBySide& compare)
{
    Shop s(shopFile);
    auto answers = std::make_shared<ScriptedUiServices>();
    setUiServices(answers);
    NoOperator nobody;
    auto layouts = shippedLayout(*s.db);
    bool done = false;
    compare.project([&] {
        auto supply = s.db->Tables().Item("Forniture")->Select("OID = 0");
        supply->NewRow();
        supply->Update();
        auto rows = supply->GetReference("Articoli");
        DeliveryImport import(*s.db, nobody);
        import.setLayouts(*layouts);
        answers->addAnswer("No");   // no difference check
        answers->addAnswer("Yes");   // go on with the load
        done = import.read(file) && import.importPass(false) && import.addRowsToSupply(*supply, *rows);
        if (done) supply->Update();
    });
    setUiServices(nullptr);
    if (!done) fail("the program's import did not go through: " + answers->prompts().join(" / "));
}

// ---- plain SQLite --------------------------------------------------------------------------------

// The layout's fields cut from a line as the program cuts them: blanks trimmed, a number or an
// amount read with "," or "." as its decimal point; a field past the line's end is empty.
vbs::Variant cut(const QString& line, const LayoutField& f)
{
    if (f.position <= 0 || line.size() < f.position + f.length - 1) return vbs::Variant::null();
    const QString piece = line.mid(f.position - 1, f.length).trimmed();
    if (!f.numeric && !f.amount) return vbs::Variant(piece);
    if (piece.isEmpty()) return f.amount ? vbs::Variant(Currency()) : vbs::Variant(0.0);
    QString number = piece;
    number.replace(u',', u'.');
    if (f.amount) return vbs::Variant(Currency::parse(number, QLocale::c()).value_or(Currency()));
    return vbs::Variant(QLocale::c().toDouble(number));
}

struct RawStatements {
    explicit RawStatements(RawSqlite& raw)
        : find(raw.prepare("SELECT OID, ValoreScorta, PrezzoAcquistoMedio FROM Articoli WHERE Codice = ? LIMIT 1")),
          insert(raw.prepare("INSERT INTO CaricoArticoli (OID, objParent, ImportoCarico, ValoreCarico, DataCarico, "
                             "Progressivo) VALUES (?, ?, ?, ?, ?, ?)")),
          link(raw.prepare("INSERT INTO \"Forniture$Articoli\" (OwnerOID, MemberOID) VALUES (?, ?)")),
          article(raw.prepare(
              "UPDATE Articoli SET ValoreScorta = ?, PrezzoAcquisto = ?, PrezzoAcquistoMedio = ? WHERE OID = ?")),
          supply(raw.prepare("INSERT INTO Forniture (OID, ImportoAcquisto, DataFornitura, Note, Documento, "
                             "Completato, Pagato) VALUES (?, 0, ?, '', '', 0, 1)")),
          total(raw.prepare("UPDATE Forniture SET ImportoAcquisto = ? WHERE OID = ?"))
    { }
    sqlite3_stmt *find, *insert, *link, *article, *supply, *total;
};

double stored(Currency c) { return double(c.units()) / Currency::kScale; }

// What a kept record brings to the supply.
struct Record {
    QString description;
    QByteArray code;
    Currency price;
    double quantity = 0;
};

// Every line of the file, without its line end.
template <class F> void eachLine(const QString& file, F&& take)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) fail("cannot read " + file);
    while (!f.atEnd()) {
        QByteArray bytes = f.readLine();
        while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
        take(bytes);
    }
}

// The records as the layout reads them through the project's interpreter: each line cut
// into the layout's twenty fields and given to the row filter.
std::vector<Record> recordsThroughInterpreter(const QString& file, const DeliveryLayout& layout)
{
    vbs::ScriptEngine engine;
    engine.addCode(layout.filterScript);
    auto record = std::make_shared<vbs::ScriptRecord>();
    std::vector<std::shared_ptr<vbs::ScriptField>> fields;
    for (const LayoutField& f : layout.fields) fields.push_back(record->addField(f.name));
    auto field = [&](const char* name) {
        for (size_t i = 0; i < layout.fields.size(); ++i)
            if (layout.fields[i].name == QLatin1String(name)) return fields[i];
        fail(QStringLiteral("no field %1 in the layout").arg(name));
    };
    const auto code = field("Codice"), description = field("Descrizione"), price = field("PrezzoAcquisto"),
               quantity = field("ValoreCarico");
    const vbs::VariantList args {vbs::Variant(std::static_pointer_cast<vbs::ScriptObject>(record))};
    std::vector<Record> records;
    eachLine(file, [&](const QByteArray& bytes) {
        const QString line = QString::fromLatin1(bytes);
        for (size_t i = 0; i < layout.fields.size(); ++i) fields[i]->setValue(cut(line, layout.fields[i]));
        if (!engine.run(QStringLiteral("FilterRow"), args).valueOf().toBool()) return;
        records.push_back({description->value().toString(), code->value().toString().trimmed().toUtf8(),
                           price->value().toCurrency(), quantity->value().toDouble()});
    });
    return records;
}

// A layout field's bytes in a line, blanks trimmed; empty when the line is too short.
QByteArrayView piece(const QByteArray& line, const LayoutField& f)
{
    if (f.position <= 0 || line.size() < f.position + f.length - 1) return {};
    return QByteArrayView(line).sliced(f.position - 1, f.length).trimmed();
}

// An amount written with "," or "." as its decimal point, of at most four decimals.
Currency amountOf(QByteArrayView text)
{
    qint64 units = 0;
    int decimals = -1;
    const bool negative = text.startsWith('-');
    for (char c : negative ? text.sliced(1) : text) {
        if (c == ',' || c == '.') {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && decimals < 4) {
            units = units * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        } else {
            fail("an amount the bench cannot read by hand: " + QString::fromLatin1(text));
        }
    }
    for (int d = std::max(decimals, 0); d < 4; ++d) units *= 10;
    return Currency::fromUnits(negative ? -units : units);
}

double numberOf(QByteArrayView text)
{
    QByteArray number = text.toByteArray();
    number.replace(',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(number.constData(), number.constData() + number.size(), value);
    if (error != std::errc() || end != number.constData() + number.size())
        fail("a number the bench cannot read by hand: " + QString::fromLatin1(number));
    return value;
}

// The same records without the interpreter, as a program written for this one layout would
// read them: the four fields the supply takes cut from the line's bytes, and what the
// shipped row filter does to them (the quantity over 100; it keeps every record) done here.
std::vector<Record> recordsByHand(const QString& file, const DeliveryLayout& layout)
{
    if (layout.filterScript != FullLayoutFilterTemplate() || !layout.selections.empty())
        fail("the layout is not the one the by-hand reading follows");
    auto field = [&](const char* name) -> const LayoutField& {
        for (const LayoutField& f : layout.fields)
            if (f.name == QLatin1String(name)) return f;
        fail(QStringLiteral("no field %1 in the layout").arg(name));
    };
    const LayoutField &code = field("Codice"), &description = field("Descrizione"), &price = field("PrezzoAcquisto"),
                      &quantity = field("ValoreCarico");
    if (!price.amount || !quantity.numeric || layout.currencyConversion || layout.coefficient != 0)
        fail("the layout's fields are not those the by-hand reading follows");
    std::vector<Record> records;
    eachLine(file, [&](const QByteArray& line) {
        const QByteArrayView q = piece(line, quantity), p = piece(line, price);
        records.push_back({QString::fromLatin1(piece(line, description)), piece(line, code).toByteArray(),
                           p.isEmpty() ? Currency() : amountOf(p), q.isEmpty() ? 0.0 : numberOf(q) / 100});
    });
    return records;
}

// The delivery loaded by hand: the records in the order the program shows and loads them (by
// description, without regard to case, records of one description in the file's order),
// each one's article found by code, its load line and link inserted, the article's stock,
// purchase price and average purchase price updated (the average weighs the stock at the old
// average and the line's amount, the amount is the price times the quantity in cents).
void rawLoad(RawSqlite& raw, const RawStatements& st, std::vector<Record>& records)
{
    const QByteArray now = kNow.toString("yyyy-MM-dd HH:mm:ss").toUtf8();
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
    });

    raw.exec("BEGIN IMMEDIATE");
    sqlite3_bind_int64(st.supply, 1, kRawSupply);
    sqlite3_bind_text(st.supply, 2, now.constData(), int(now.size()), SQLITE_STATIC);
    RawSqlite::run(st.supply);
    Currency total;
    qint64 oid = kRawLines;
    int loaded = 0;
    for (const Record& r : records) {
        sqlite3_bind_text(st.find, 1, r.code.constData(), int(r.code.size()), SQLITE_STATIC);
        if (sqlite3_step(st.find) != SQLITE_ROW) {
            sqlite3_reset(st.find);
            continue;
        }
        const qint64 article = sqlite3_column_int64(st.find, 0);
        const double stock = sqlite3_column_double(st.find, 1);
        Currency average = Currency::fromDouble(sqlite3_column_double(st.find, 2));
        sqlite3_reset(st.find);

        const double q = r.quantity;
        const Currency amount = Currency::roundedTo(r.price.times(q).toLongDouble(), 2);
        const double newStock = stock + q;
        const double without = newStock - q;   // as the rule works it out, from the new stock
        if (q > 0) average = without <= 0 ? r.price : (average.times(without) + amount).dividedBy(newStock);
        total += amount;

        sqlite3_bind_int64(st.insert, 1, ++oid);
        sqlite3_bind_int64(st.insert, 2, article);
        sqlite3_bind_double(st.insert, 3, stored(amount));
        sqlite3_bind_double(st.insert, 4, q);
        sqlite3_bind_text(st.insert, 5, now.constData(), int(now.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st.insert, 6, ++loaded);
        RawSqlite::run(st.insert);
        sqlite3_bind_int64(st.link, 1, kRawSupply);
        sqlite3_bind_int64(st.link, 2, oid);
        RawSqlite::run(st.link);
        sqlite3_bind_double(st.article, 1, newStock);
        sqlite3_bind_double(st.article, 2, stored(r.price));
        sqlite3_bind_double(st.article, 3, stored(average));
        sqlite3_bind_int64(st.article, 4, article);
        RawSqlite::run(st.article);
    }
    sqlite3_bind_double(st.total, 1, stored(total));
    sqlite3_bind_int64(st.total, 2, kRawSupply);
    RawSqlite::run(st.total);
    raw.exec("COMMIT");
}

enum class Reading { ThroughInterpreter, ByHand };

// The same delivery on plain SQLite, its records read through the interpreter or by hand.
void rawImport(const QString& shopFile, const QString& file, const DeliveryLayout& layout, Reading reading,
               SideBySide& compare)
{
    RawSqlite raw(shopFile);
    const RawStatements st(raw);
    compare.raw([&] {
        std::vector<Record> records = reading == Reading::ThroughInterpreter ? recordsThroughInterpreter(file, layout)
                                                                             : recordsByHand(file, layout);
        rawLoad(raw, st, records);
    });
}

// ---- the two files compared ----------------------------------------------------------------------

bool holdsKey(const QString& column)
{
    return column == QLatin1String("OID") || column == QLatin1String("objParent") || column == QLatin1String("OwnerOID")
        || column == QLatin1String("MemberOID") || column.startsWith(QLatin1String("OID_"));
}

struct Table {
    QString name;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
};

// Every table of the file but the library's own bookkeeping, every row.
std::vector<Table> readAll(const QString& file)
{
    RawSqlite raw(file);
    std::vector<Table> tables;
    sqlite3_stmt* names = raw.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                      "'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_objdb\\_%' ESCAPE '\\' "
                                      "ORDER BY name");
    while (sqlite3_step(names) == SQLITE_ROW) tables.push_back({RawSqlite::value(names, 0).toString(), {}, {}});
    for (Table& t : tables) {
        sqlite3_stmt* all = raw.prepare(QStringLiteral("SELECT * FROM %1").arg(SqlConnection::quoteName(t.name)));
        for (int c = 0; c < sqlite3_column_count(all); ++c) t.columns << QString::fromUtf8(sqlite3_column_name(all, c));
        while (sqlite3_step(all) == SQLITE_ROW) {
            std::vector<QVariant> row;
            for (int c = 0; c < t.columns.size(); ++c) row.push_back(RawSqlite::value(all, c));
            t.rows.push_back(std::move(row));
        }
    }
    return tables;
}

// The keys of the shop before the import: a key both sides find there is the same row.
const QSet<qint64>& templateKeys()
{
    static const QSet<qint64> keys = [] {
        QSet<qint64> k;
        for (const Table& t : readAll(shopTemplate()))
            for (const auto& row : t.rows)
                for (int c = 0; c < t.columns.size(); ++c)
                    if (holdsKey(t.columns[c]) && row[size_t(c)].isValid()) k.insert(row[size_t(c)].toLongLong());
        return k;
    }();
    return keys;
}

// The table whose rows a key column names, from the shop's declarations: a row's own OID,
// its parent, a single reference, the owner and the member of a list's link table.
QString keyTable(const QString& table, const QString& column)
{
    static std::map<std::pair<QString, QString>, QString> known;
    static Shop* declarations = nullptr;
    const auto at = known.find({table, column});
    if (at != known.end()) return at->second;
    if (!declarations) declarations = new Shop(freshCopy("declarations.mdb"));   // kept to the end
    Database& db = *declarations->db;
    QString target;
    const qsizetype dollar = table.indexOf(u'$');
    if (dollar > 0) {
        const QString owner = table.left(dollar);
        const ReferenceDefinition* list
            = db.FindTable(owner) ? db.FindTable(owner)->GetReference(table.mid(dollar + 1)) : nullptr;
        target = column == QLatin1String("OwnerOID") ? owner : list ? list->TargetTable : QString();
    } else if (TableObject* t = db.FindTable(table)) {
        if (column == QLatin1String("OID"))
            target = table;
        else if (column == QLatin1String("objParent"))
            target = t->ParentTable();
        else if (const ReferenceDefinition* r = t->GetReference(column.mid(4)))
            target = r->TargetTable;
    }
    known[{table, column}] = target;
    return target;
}

// The file's rows as text, sorted, table by table. A row the import made has a key each side
// chose its own way: it is named by its table and its place among that table's new rows,
// ordered by what they hold, and every reference to it by that name.
std::map<QString, QStringList> rowsOf(const QString& file)
{
    const std::vector<Table> tables = readAll(file);
    const QSet<qint64>& known = templateKeys();
    auto text = [](const QVariant& v) { return v.isValid() ? v.toString() : QStringLiteral("NULL"); };
    std::map<QString, std::map<qint64, QString>> names;   // by table
    auto key = [&](const Table& t, int column, const QVariant& v) {
        if (!v.isValid()) return QStringLiteral("NULL");
        const qint64 k = v.toLongLong();
        if (known.contains(k)) return QString::number(k);
        const auto& made = names[keyTable(t.name, t.columns[column])];
        const auto it = made.find(k);
        return it == made.end() ? QStringLiteral("new") : it->second;
    };
    auto show = [&](const Table& t, const std::vector<QVariant>& row, bool withOid) {
        QStringList values;
        for (int c = 0; c < t.columns.size(); ++c) {
            if (t.columns[c] == QLatin1String("OID") && !withOid) continue;
            values << (holdsKey(t.columns[c]) ? key(t, c, row[size_t(c)]) : text(row[size_t(c)]));
        }
        return values.join(u'|');
    };
    // Tables named by other tables' keys first: a load line names its article, a link its line.
    std::vector<const Table*> order;
    for (const Table& t : tables) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Table* a, const Table* b) {
        return a->columns.contains(QStringLiteral("objParent")) < b->columns.contains(QStringLiteral("objParent"));
    });
    for (const Table* t : order) {
        const int oid = int(t->columns.indexOf(QStringLiteral("OID")));
        if (oid < 0) continue;
        std::vector<std::pair<QString, qint64>> made;
        for (const auto& row : t->rows)
            if (!known.contains(row[size_t(oid)].toLongLong()))
                made.emplace_back(show(*t, row, false), row[size_t(oid)].toLongLong());
        std::sort(made.begin(), made.end());
        for (size_t i = 0; i < made.size(); ++i)
            names[t->name][made[i].second] = QStringLiteral("%1#%2").arg(t->name).arg(i);
    }
    std::map<QString, QStringList> out;
    for (const Table& t : tables) {
        QStringList& rows = out[t.name];
        for (const auto& row : t.rows) rows << show(t, row, true);
        rows.sort();
    }
    return out;
}

void compareFiles(const QString& program, const QString& raw)
{
    const auto p = rowsOf(program), r = rowsOf(raw);
    for (const auto& [table, rows] : p) {
        const auto other = r.find(table);
        if (other == r.end()) fail("the raw file has no table " + table);
        if (rows == other->second) continue;
        // Both sorted: the first row each has that the other has not.
        const QStringList& theirs = other->second;
        QString onlyProgram, onlyRaw;
        for (qsizetype i = 0, j = 0;
             (i < rows.size() || j < theirs.size()) && (onlyProgram.isEmpty() || onlyRaw.isEmpty());) {
            if (j >= theirs.size() || (i < rows.size() && rows[i] < theirs[j])) {
                if (onlyProgram.isEmpty()) onlyProgram = rows[i];
                ++i;
            } else if (i >= rows.size() || theirs[j] < rows[i]) {
                if (onlyRaw.isEmpty()) onlyRaw = theirs[j];
                ++j;
            } else {
                ++i, ++j;
            }
        }
        fail(QStringLiteral("the two imports left different rows in %1 (%2 against %3 rows):\n  program only: %4\n"
                            "  raw only:     %5")
                 .arg(table)
                 .arg(rows.size())
                 .arg(theirs.size())
                 .arg(onlyProgram, onlyRaw));
    }
}

// ---- the benchmarks ------------------------------------------------------------------------------

void BM_ReadDeliveryFile(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString file = deliveryFile(lines);
    const QString shopFile = freshCopy("read.mdb");
    Shop s(shopFile);
    auto row = shippedLayout(*s.db);
    const DeliveryLayout layout = DeliveryLayout::fromRow(*row);
    for (auto _ : state) {
        DeliveryTable table;
        DeliveryFileReader reader(layout, s.db.get());
        reader.read(file, table);
        table.sortForDisplay();
        if (table.rowCount() != lines) fail("not every line was read");
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["us_per_line"] = benchmark::Counter(double(state.iterations()) * lines / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadDeliveryFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The ratios of every run of the process at each size, for the summary at its end.
struct Ratios {
    std::vector<double> withInterpreter, alone, usPerLine;
};
std::map<int, Ratios>& ratiosBySize()
{
    static std::map<int, Ratios> r;
    return r;
}

void BM_ImportDeliveryFile(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString file = deliveryFile(lines);
    DeliveryLayout layout;
    {
        Shop s(freshCopy("layout.mdb"));
        auto row = shippedLayout(*s.db);
        layout = DeliveryLayout::fromRow(*row);
    }
    setAppClock(std::make_shared<ManualClock>(kNow));
    // Beside the program, plain SQLite twice: reading the records through the same
    // interpreter, and reading them by hand.
    SideBySide compare(SideBySide::Measure::ProcessCpu), byHand(SideBySide::Measure::ProcessCpu);
    int run = 0;
    for (auto _ : state) {
        const QString programFile = freshCopy("program.mdb"), rawFile = freshCopy("raw.mdb"),
                      aloneFile = freshCopy("alone.mdb");
        // Turn about: each side runs first, second and third in turn, since the side that
        // runs after another finds the machine as that one left it.
        const std::function<void()> sides[] = {
            [&] { programImport(programFile, file, compare); },
            [&] { rawImport(rawFile, file, layout, Reading::ThroughInterpreter, compare); },
            [&] { rawImport(aloneFile, file, layout, Reading::ByHand, byHand); },
        };
        for (int i = 0; i < 3; ++i) sides[(run + i) % 3]();
        ++run;
        compareFiles(programFile, rawFile);
        compareFiles(programFile, aloneFile);
        state.SetIterationTime(compare.lastProject() / 1000);
    }
    setAppClock(nullptr);
    compare.report(state);
    const double p = SideBySide::median(compare.projectSamples()), r = SideBySide::median(compare.rawSamples()),
                 a = SideBySide::median(byHand.rawSamples());
    state.counters["alone_ms"] = a;
    if (a > 0) state.counters["ratio_alone"] = p / a;
    state.counters["us_per_line"] = 1000 * p / lines;
    state.counters["raw_us_per_line"] = 1000 * r / lines;
    state.counters["alone_us_per_line"] = 1000 * a / lines;
    Ratios& kept = ratiosBySize()[lines];
    for (size_t i = 0; i < compare.projectSamples().size(); ++i) {
        kept.withInterpreter.push_back(compare.projectSamples()[i] / compare.rawSamples()[i]);
        kept.alone.push_back(compare.projectSamples()[i] / byHand.rawSamples()[i]);
        kept.usPerLine.push_back(1000 * compare.projectSamples()[i] / lines);
    }
}
BENCHMARK(BM_ImportDeliveryFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every size's medians over every run of the process (repetitions included): one run that
    // a busy machine slowed moves none of them.
    for (const auto& [lines, r] : ratiosBySize())
        std::printf("import of %d lines: %.1f us a line; ratio %.2f against SQLite with the interpreter, %.2f against "
                    "SQLite alone (medians of %zu runs)\n",
                    lines, SideBySide::median(r.usPerLine), SideBySide::median(r.withInterpreter),
                    SideBySide::median(r.alone), r.withInterpreter.size());
    const auto at100k = ratiosBySize().find(100000);
    if (at100k == ratiosBySize().end()) return 0;
    const double ratio = SideBySide::median(at100k->second.withInterpreter);
    std::printf("target: at most %.1f at 100,000 lines against SQLite with the interpreter: %s\n", kTarget,
                ratio <= kTarget ? "met" : "missed");
    if (ratio > kTarget) {
        std::fprintf(stderr, "import_bench: the import of 100,000 lines takes %.2f times plain SQLite's time\n", ratio);
        return 1;
    }
    return 0;
}

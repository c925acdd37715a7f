#include "DeliveryTable.h"
#include "base/AppError.h"
#include "vbscript/ScriptError.h"
#include "vbscript/Variant.h"
#include <algorithm>
#include <bit>

namespace {
const QString kSource = QStringLiteral("DeliveryTable");

// Codes and descriptions are always text, whatever type the layout gives them.
bool isCodeOrDescription(const QString& name) { return QStringLiteral("CODICE,DESCRIZIONE").contains(name.toUpper()); }

// A text without regard to case as QString compares it so, unit by unit: each character
// folded on its own, a pair of surrogates folded as the one character it writes (the
// second unit takes the folded character's). Folded once for each row, then compared
// plainly, instead of folding both sides again at every comparison of a sort.
void appendFolded(std::vector<char16_t>& into, const char16_t* text, int length)
{
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (i > 0 && QChar::isLowSurrogate(c) && QChar::isHighSurrogate(text[i - 1]))
            into.push_back(QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(text[i - 1], c))));
        else
            into.push_back(QChar::toCaseFolded(c));
    }
}
}   // namespace

DeliveryTable::DeliveryTable(const std::vector<LayoutField>& fields)
{
    for (const LayoutField& f : fields)
        if (isCodeOrDescription(f.name)) addColumn(f.name, Kind::Text, f.length);
    for (const LayoutField& f : fields) {
        if (isCodeOrDescription(f.name)) continue;
        addColumn(f.name, f.amount ? Kind::Amount : f.numeric ? Kind::Number : Kind::Text, f.length);
    }
    m_codice = indexOf(QStringLiteral("Codice"));
}

void DeliveryTable::addColumn(const QString& name, Kind kind, int width)
{
    for (const Column& c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            throw AppError(AppError::kInvalidCall, kSource,
                           QStringLiteral("Il campo <%1> compare più volte nel tracciato").arg(name));
    m_columns.push_back({name, kind, std::max(width, 0)});
}

int DeliveryTable::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name) return int(i);
    return -1;
}

QVariant DeliveryTable::converted(int column, const QVariant& value) const
{
    if (value.isNull() || !value.isValid()) return QVariant();
    const Column& c = m_columns[size_t(column)];
    // A value read from the file already has the column's type: every line passes here,
    // and the script language's conversion would give the same value back.
    switch (c.kind) {
    case Kind::Number:
        if (value.typeId() == QMetaType::Double) return value;
        break;
    case Kind::Amount:
        if (value.typeId() == qMetaTypeId<Currency>()) return value;
        break;
    case Kind::Text:
        if (value.typeId() == QMetaType::QString && (c.width <= 0 || value.toString().size() <= c.width)) return value;
        break;
    }
    // The script language's conversions, so that a script's value lands as it would
    // compare in the script.
    const vbs::Variant v = vbs::Variant::fromQVariant(value);
    switch (c.kind) {
    case Kind::Number: return v.toDouble();
    case Kind::Amount: return QVariant::fromValue(v.toCurrency());
    case Kind::Text: {
        QString text = v.isString() ? v.rawString() : v.toString();
        if (c.width > 0 && text.size() > c.width)
            throw AppError(AppError::kInvalidCall, kSource,
                           QStringLiteral("Il valore <%1> supera la lunghezza del campo <%2> (%3 caratteri)")
                               .arg(text, c.name)
                               .arg(c.width));
        return text;
    }
    }
    return QVariant();
}

void DeliveryTable::storeText(size_t at, QStringView text)
{
    m_payload[at] = quint64(m_chars.size());
    m_length[at] = quint32(text.size());
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
}

void DeliveryTable::store(size_t at, const Column& column, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        m_length[at] = kEmpty;
        return;
    }
    switch (column.kind) {
    case Kind::Text: storeText(at, value.toString()); return;
    case Kind::Number: m_payload[at] = std::bit_cast<quint64>(value.toDouble()); break;
    case Kind::Amount: m_payload[at] = quint64(value.value<Currency>().units()); break;
    }
    m_length[at] = 0;
}

void DeliveryTable::reserve(qsizetype rows)
{
    const size_t n = size_t(std::max<qsizetype>(rows, 0));
    m_payload.reserve(n * m_columns.size());
    m_length.reserve(n * m_columns.size());
    m_articles.reserve(n);
}

// A new stored row, every column empty.
qsizetype DeliveryTable::appendStored()
{
    m_payload.resize(m_payload.size() + m_columns.size(), 0);
    m_length.resize(m_length.size() + m_columns.size(), kEmpty);
    m_articles.push_back(0);
    // Rows added after a sort come after the sorted ones.
    if (!m_order.empty()) m_order.push_back(m_articles.size() - 1);
    return m_rowCount++;
}

qsizetype DeliveryTable::appendRow(const std::vector<QVariant>& values)
{
    // Converted first, so a value that does not fit leaves no half row behind.
    std::vector<QVariant> row(m_columns.size());
    for (size_t i = 0; i < m_columns.size() && i < values.size(); ++i) row[i] = converted(int(i), values[i]);
    const qsizetype added = appendStored();
    const size_t at = m_articles.size() - 1;
    for (size_t i = 0; i < m_columns.size(); ++i) store(cell(at, int(i)), m_columns[i], row[i]);
    return added;
}

qsizetype DeliveryTable::appendRow(const std::vector<const vbs::Variant*>& values)
{
    using vbs::VType;
    // A value of another type goes through the conversion of setValue, before anything is
    // stored, so that a value that does not fit leaves no half row behind.
    auto fits = [&](size_t i) {
        const vbs::Variant& v = *values[i];
        if (v.isNull() || v.isEmpty()) return true;
        const Column& c = m_columns[i];
        switch (c.kind) {
        case Kind::Text: return v.type() == VType::String && (c.width <= 0 || v.rawString().size() <= c.width);
        case Kind::Number: return v.type() == VType::Double;
        case Kind::Amount: return v.type() == VType::Currency;
        }
        return false;
    };
    const size_t n = std::min(m_columns.size(), values.size());
    std::vector<std::pair<size_t, QVariant>> convertedValues;
    for (size_t i = 0; i < n; ++i)
        if (!fits(i)) convertedValues.emplace_back(i, converted(int(i), values[i]->toQVariant()));
    const qsizetype added = appendStored();
    const size_t row = m_articles.size() - 1;
    auto next = convertedValues.begin();
    for (size_t i = 0; i < n; ++i) {
        const size_t at = cell(row, int(i));
        if (next != convertedValues.end() && next->first == i) {
            store(at, m_columns[i], next->second);
            ++next;
            continue;
        }
        const vbs::Variant& v = *values[i];
        if (v.isNull() || v.isEmpty()) continue;   // empty as appended
        switch (m_columns[i].kind) {
        case Kind::Text: storeText(at, v.rawString()); continue;
        case Kind::Number: m_payload[at] = std::bit_cast<quint64>(v.rawDouble()); break;
        case Kind::Amount: m_payload[at] = quint64(v.rawCurrency().units()); break;
        }
        m_length[at] = 0;
    }
    return added;
}

QVariant DeliveryTable::value(qsizetype row, int column) const
{
    const size_t at = cell(stored(row), column);
    const quint32 length = m_length[at];
    if (length == kEmpty) return QVariant();
    switch (m_columns[size_t(column)].kind) {
    case Kind::Text: {
        // The empty text is a text, not Null.
        static const QString empty = QStringLiteral("");
        if (length == 0) return empty;
        return QString(reinterpret_cast<const QChar*>(m_chars.data() + m_payload[at]), qsizetype(length));
    }
    case Kind::Number: return std::bit_cast<double>(m_payload[at]);
    case Kind::Amount: return QVariant::fromValue(Currency::fromUnits(qint64(m_payload[at])));
    }
    return QVariant();
}

QVariant DeliveryTable::value(qsizetype row, const QString& name) const
{
    const int c = indexOf(name);
    return c < 0 ? QVariant() : value(row, c);
}

void DeliveryTable::setValue(qsizetype row, int column, const QVariant& v)
{
    const QVariant stored = converted(column, v);
    if (column == m_codice && stored != value(row, column)) setArticle(row, 0);
    store(cell(this->stored(row), column), m_columns[size_t(column)], stored);
}

void DeliveryTable::sortBy(int column)
{
    const Kind kind = m_columns[size_t(column)].kind;
    std::vector<size_t> order(static_cast<size_t>(m_rowCount));
    for (size_t r = 0; r < order.size(); ++r) order[r] = stored(qsizetype(r));
    auto empty = [&](size_t s) { return m_length[cell(s, column)] == kEmpty; };
    auto payload = [&](size_t s) { return m_payload[cell(s, column)]; };

    std::vector<char16_t> folded;
    std::vector<qsizetype> foldedStart;
    if (kind == Kind::Text) {
        const size_t rows = m_articles.size();
        foldedStart.resize(rows + 1);
        for (size_t s = 0; s < rows; ++s) {
            foldedStart[s] = qsizetype(folded.size());
            if (!empty(s)) appendFolded(folded, m_chars.data() + payload(s), int(m_length[cell(s, column)]));
        }
        foldedStart.back() = qsizetype(folded.size());
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (empty(a) || empty(b)) return empty(a) && !empty(b);
        switch (kind) {
        case Kind::Text:
            return std::lexicographical_compare(folded.begin() + foldedStart[a], folded.begin() + foldedStart[a + 1],
                                                folded.begin() + foldedStart[b], folded.begin() + foldedStart[b + 1]);
        case Kind::Number: return std::bit_cast<double>(payload(a)) < std::bit_cast<double>(payload(b));
        case Kind::Amount: return qint64(payload(a)) < qint64(payload(b));
        }
        return false;
    });
    m_order = std::move(order);
}

void DeliveryTable::sortForDisplay()
{
    int column = indexOf(QStringLiteral("Descrizione"));
    if (column < 0) column = indexOf(QStringLiteral("Codice"));
    if (column >= 0) sortBy(column);
}

#include "SettingRows.h"
#include "base/SettingsStore.h"
#include "Configuration.h"
#include <QRegularExpression>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace config::rows {
namespace {
constexpr int kIntegerMin = -32768;
constexpr int kIntegerMax = 32767;

Expectation booleanValue()
{
    return [](const QString& t) -> std::optional<QString> {
        if (config::ReadBoolean(t)) return std::nullopt;
        return QStringLiteral("True o False");
    };
}
// A whole number in [lo, hi], written as one: "6.5" or "8 cifre" are no Integer, though the
// store's leading-number reading would make one of them.
Expectation wholeValue(int64_t lo, int64_t hi)
{
    return [lo, hi](const QString& t) -> std::optional<QString> {
        static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
        const QString s = t.trimmed();
        if (whole.match(s).hasMatch()) {
            const qint64 v = s.toLongLong();
            if (v >= lo && v <= hi) return std::nullopt;
        }
        return QStringLiteral("un numero intero da %1 a %2").arg(lo).arg(hi);
    };
}
Expectation decimalValue()
{
    return [](const QString& t) -> std::optional<QString> {
        if (config::ReadDecimal(t)) return std::nullopt;
        return QStringLiteral("un numero");
    };
}

Row textRow(const char* s, const char* k, Field<QString> v, std::function<QString()> def, bool saved = true)
{
    return {QString::fromLatin1(s), QString::fromLatin1(k), saved,
            [v, def](const std::optional<QString>& st) { v() = st ? *st : def(); }, [v] { return v(); }};
}
Row textRow(const char* s, const char* k, Field<QString> v, const QString& def, bool saved = true)
{
    return textRow(
        s, k, v, [def] { return def; }, saved);
}
Row boolRow(const char* s, const char* k, Field<bool> v, bool def, bool saved = true)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            saved,
            [v, def](const std::optional<QString>& st) { v() = st ? StrToBool(*st) : def; },
            [v] { return config::WriteBool(v()); },
            booleanValue()};
}
// `lo`: the least value that means something (0 labels per row print one: a count of
// columns starts at 0).
Row integerRow(const char* s, const char* k, Field<int> v, int def, bool saved = true, int lo = kIntegerMin)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            saved,
            [v, def, lo](const std::optional<QString>& st) {
                v() = st ? static_cast<int>(config::ReadWhole(*st, lo, kIntegerMax, def)) : def;
            },
            [v] { return QString::number(v()); },
            wholeValue(lo, kIntegerMax)};
}
// A count kept as text and taken as an Integer where used: a text that does not read as a
// count an Integer holds takes the default.
Row countTextRow(const char* s, const char* k, Field<QString> v, const QString& def)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            true,
            [v, def](const std::optional<QString>& st) {
                const std::optional<double> n = st ? config::ReadDecimal(*st) : std::nullopt;
                v() = n && std::nearbyint(*n) >= 0 && std::nearbyint(*n) <= kIntegerMax ? *st : def;
            },
            [v] { return v(); },
            wholeValue(0, kIntegerMax)};
}
Row longRow(const char* s, const char* k, Field<int32_t> v, int32_t def, bool saved = true)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            saved,
            [v, def](const std::optional<QString>& st) {
                v() = st ? static_cast<int32_t>(config::ReadWhole(*st, INT32_MIN, INT32_MAX, def)) : def;
            },
            [v] { return QString::number(v()); },
            wholeValue(INT32_MIN, INT32_MAX)};
}
Row singleRow(const char* s, const char* k, Field<float> v, float def, bool saved = true)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            saved,
            [v, def](const std::optional<QString>& st) {
                std::optional<double> d = st ? config::ReadDecimal(*st) : std::nullopt;
                v() = d && std::fabs(*d) <= FLT_MAX ? static_cast<float>(*d) : def;
            },
            [v] { return config::WriteFloat(v()); },
            decimalValue()};
}
Row doubleRow(const char* s, const char* k, Field<double> v, double def, bool saved = true)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            saved,
            [v, def](const std::optional<QString>& st) {
                std::optional<double> d = st ? config::ReadDecimal(*st) : std::nullopt;
                v() = d ? *d : def;
            },
            [v] { return config::WriteDouble(v()); },
            decimalValue()};
}
Row dateRow(const char* s, const char* k, Field<QDate> v, std::function<QDate()> def, bool saved = true)
{
    return {QString::fromLatin1(s),
            QString::fromLatin1(k),
            saved,
            [v, def](const std::optional<QString>& st) {
                std::optional<QDate> d = st ? config::ReadDate(*st) : std::nullopt;
                v() = d ? *d : def();
            },
            [v] { return config::WriteDate(v()); },
            [](const QString& t) -> std::optional<QString> {
                if (config::ReadDate(t)) return std::nullopt;
                return QStringLiteral("una data");
            }};
}
}   // namespace

Row rowOf(kind::Text, const char* s, const char* k, Field<QString> v, const QString& def, bool saved)
{
    return textRow(s, k, std::move(v), def, saved);
}
Row rowOf(kind::Boolean, const char* s, const char* k, Field<bool> v, bool def, bool saved)
{
    return boolRow(s, k, std::move(v), def, saved);
}
Row rowOf(kind::Integer, const char* s, const char* k, Field<int> v, int def, bool saved)
{
    return integerRow(s, k, std::move(v), def, saved);
}
Row rowOf(kind::Natural, const char* s, const char* k, Field<int> v, int def, bool saved)
{
    return integerRow(s, k, std::move(v), def, saved, 0);
}
Row rowOf(kind::Count, const char* s, const char* k, Field<QString> v, const QString& def, bool saved)
{
    Row row = countTextRow(s, k, std::move(v), def);
    row.saved = saved;
    return row;
}
Row rowOf(kind::Long, const char* s, const char* k, Field<int32_t> v, int32_t def, bool saved)
{
    return longRow(s, k, std::move(v), def, saved);
}
Row rowOf(kind::Single, const char* s, const char* k, Field<float> v, float def, bool saved)
{
    return singleRow(s, k, std::move(v), def, saved);
}
Row rowOf(kind::Double, const char* s, const char* k, Field<double> v, double def, bool saved)
{
    return doubleRow(s, k, std::move(v), def, saved);
}
Row rowOf(kind::Date, const char* s, const char* k, Field<QDate> v, const QDate& def, bool saved)
{
    return dateRow(
        s, k, std::move(v), [def] { return def; }, saved);
}

Row& named(std::vector<Row>& rows, const char* section, const char* key)
{
    for (Row& row : rows)
        if (row.section == QLatin1String(section) && row.key == QLatin1String(key)) return row;
    throw std::logic_error(std::string("no setting ") + section + "/" + key);
}

void load(const std::vector<Row>& rows)
{
    SettingsStore& store = settingsStore();
    for (const Row& row : rows) {
        std::optional<QString> stored;
        if (store.contains(row.section, row.key)) stored = store.get(row.section, row.key, QString());
        row.load(stored);
    }
}
}

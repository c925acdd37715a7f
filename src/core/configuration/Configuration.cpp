#include "Configuration.h"
#include "base/Clock.h"
#include "DefaultScripts.h"
#include "DeviceSettings.h"
#include "RoundRanges.h"
#include "SettingRows.h"
#include "base/SettingsStore.h"
#include "core/helpers/SystemHelpers.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <vector>

// ---- Program-wide state ------------------------------------------------------------------------
bool g_bBackupArchiveMode = false;
int32_t g_nDBOpenMode = 0;
QString g_strMsgTitle = QStringLiteral("Mirtavolia");

// ---- Text forms ---------------------------------------------------------------------------------

double config::LeadingNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    QByteArray number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) number += char(text[i++].unicode());
    bool digits = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        number += char(text[i++].unicode());
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            number += char(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits) return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        int j = i + 1;
        QByteArray exp("e");
        if (j < n && (text[j] == u'+' || text[j] == u'-')) exp += char(text[j++].unicode());
        bool expDigits = false;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            exp += char(text[j++].unicode());
            expDigits = true;
        }
        if (expDigits) number += exp;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromLatin1(number), &ok);
    if (ok) return v;
    // Only an exponent beyond the double range fails here.
    return number.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
}

int64_t config::ReadWhole(const QString& text, int64_t lo, int64_t hi, int64_t def)
{
    const double v = std::nearbyint(LeadingNumber(text));   // half to even, as the classic CInt
    if (!std::isfinite(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi)) return def;
    return static_cast<int64_t>(v);
}

namespace {
// The form this program writes: C locale, no grouping.
bool isCForm(const QString& text)
{
    static const QRegularExpression cForm(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return cForm.match(text).hasMatch();
}
const QLocale& italian()
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}
}

std::optional<double> config::ReadDecimal(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    double v = 0;
    if (isCForm(text)) {
        v = QLocale::c().toDouble(text, &ok);
    } else {
        v = QLocale().toDouble(text, &ok);
        if (!ok) v = italian().toDouble(text, &ok);
    }
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Currency> config::ReadAmount(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (isCForm(text)) return Currency::parse(text, QLocale::c());
    for (const QLocale& loc : {QLocale(), italian()}) {
        bool ok = false;
        loc.toDouble(text, &ok);
        if (ok) return Currency::parse(text, loc);
    }
    return std::nullopt;
}

std::optional<QDate> config::ReadDate(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (d.isValid() && (text.size() == 10 || text[10] == u'T' || text[10] == u' ')) return d;
    d = QLocale().toDate(text, QLocale::ShortFormat);
    if (d.isValid()) return d;
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "dd-MM-yyyy", "dd.MM.yyyy"}) {
        d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    for (const char* format : {"dd/MM/yy", "d/M/yy"}) {
        d = QDate::fromString(text, QString::fromLatin1(format));
        // Two-digit years as the classic conversion read them: 00-29 are this century.
        if (d.isValid()) return d.year() < 1930 ? d.addYears(100) : d;
    }
    return std::nullopt;
}

QString config::WriteDouble(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString config::WriteFloat(float v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString config::WriteDate(const QDate& d) { return d.toString(Qt::ISODate); }

bool StrToBool(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return !(t == QLatin1String("FALSE") || t == QLatin1String("FALSO") || t == QLatin1String("NO")
             || t == QLatin1String("0"));
}

std::optional<bool> config::ReadBoolean(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    // The texts StrToBool reads as False, and their counterparts.
    for (const char* no : {"FALSE", "FALSO", "NO", "0"})
        if (t == QLatin1String(no)) return false;
    for (const char* yes : {"TRUE", "VERO", "SI", "YES", "1", "-1"})
        if (t == QLatin1String(yes)) return true;
    if (t == QStringLiteral("SÌ")) return true;
    return std::nullopt;
}

// ---- The table of settings ----------------------------------------------------------------------

namespace {
const std::vector<config::rows::Row>& table()
{
    using namespace config::rows;
    static const std::vector<Row> rows = [] {
        std::vector<Row> r;
#define MV_MAIN_ROW(Type, Member, Section, Key, Default, Saved)                                                        \
    r.push_back(rowOf(kind::Type {}, Section, Key, &Settings::Member, Default, Saved));
#define MV_LABEL_ROW(Type, Member, Section, Key, Default, Saved)                                                       \
    r.push_back(rowOf(kind::Type {}, Section, Key, {&Settings::LabelPrinterParam, &LabelPrinterSettings::Member},      \
                      Default, Saved));
#define MV_TICKET_ROW(Type, Member, Section, Key, Default, Saved)                                                      \
    r.push_back(rowOf(kind::Type {}, Section, Key, {&Settings::TicketPrinterParam, &TicketPrinterSettings::Member},    \
                      Default, Saved));
        MV_MAIN_SETTINGS(MV_MAIN_ROW)
        MV_LABEL_PRINTER_SETTINGS(MV_LABEL_ROW)
        MV_TICKET_PRINTER_SETTINGS(MV_TICKET_ROW)
#undef MV_MAIN_ROW
#undef MV_LABEL_ROW
#undef MV_TICKET_ROW

        // What a missing key means where an empty store's value cannot say it.
        named(r, "Configuration", "RootDir").load
            = [](const std::optional<QString>& st) { settings().RootDir = st ? *st : DataFolderPath(); };
        named(r, "LabelPrinterParam", "VBScript").load = [](const std::optional<QString>& st) {
            settings().LabelPrinterParam.VBScript = st ? *st : DefaultLabelScript();
        };
        named(r, "Info", "DBStarted").load = [](const std::optional<QString>& st) {
            const std::optional<QDate> d = st ? config::ReadDate(*st) : std::nullopt;
            settings().DBStarted = d ? *d : appClock().today();
        };
        // Read without a default: a missing or empty value falls back to the older key.
        named(r, "Configuration", "Use_Ricevute").load = [](const std::optional<QString>& st) {
            const QString own = st.value_or(QString());
            settings().Use_Ricevute = own.isEmpty()
                ? StrToBool(settingsStore().get(QStringLiteral("Configuration"), QStringLiteral("Use_Fattura"),
                                                QStringLiteral("False")))
                : StrToBool(own);
        };
        // A stored receipt script without the information entry point gains the default one.
        named(r, "TicketPrinterParam", "VBScript").load = [](const std::optional<QString>& st) {
            QString script = st ? *st : DefaultTicketScript();
            if (!script.contains(QLatin1String("PrintTicketInfo"), Qt::CaseSensitive)) {
                // A last line without its end would glue "End Function" to the appended
                // "Function ..." and break the whole script.
                if (!script.isEmpty() && !script.endsWith(u'\n') && !script.endsWith(u'\r'))
                    script += QStringLiteral("\r\n");
                script += DefaultTicketInfoFunction();
            }
            settings().TicketPrinterParam.VBScript = script;
        };
        return r;
    }();
    return rows;
}
}

void LoadConfiguration()
{
    config::rows::load(table());
    LoadRoundRanges();
    LoadBarcodeReaderParam();
    LoadFiscalPrinterSettings();
    LoadMagneticDevSettings();
}

void SaveConfiguration()
{
    if (g_bBackupArchiveMode) return;
    SettingsStore& store = settingsStore();
    for (const config::rows::Row& row : table())
        if (row.saved) store.set(row.section, row.key, row.text());
    store.sync();
}

std::optional<QString> config::ValueExpected(const QString& section, const QString& key, const QString& value)
{
    for (const config::rows::Row& row : table()) {
        if (row.section.compare(section, Qt::CaseInsensitive) == 0 && row.key.compare(key, Qt::CaseInsensitive) == 0)
            return row.expect ? row.expect(value) : std::nullopt;
    }
    // The price-rounding ranges, stored under numbered keys of their own.
    static const QRegularExpression range(QStringLiteral("^Arrotonda(DaPrezzo|APrezzo|Valore)\\d+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (section.compare(QLatin1String("Configuration"), Qt::CaseInsensitive) == 0 && range.match(key).hasMatch()
        && !config::ReadAmount(value))
        return QStringLiteral("un importo");
    return std::nullopt;
}

QList<config::SettingLine> config::CurrentSettings()
{
    QList<SettingLine> out;
    for (const config::rows::Row& row : table()) out.append({row.section, row.key, row.text(), row.saved});
    return out;
}

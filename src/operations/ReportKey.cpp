#include "ReportKey.h"
#include <array>

namespace {

constexpr std::array kKeys {
#define MV_REPORT_KEY(Key, Caption) ReportKey::Key,
    MV_REPORTS(MV_REPORT_KEY)
#undef MV_REPORT_KEY
};

// By the key's value, which is its place in the list.
std::array<QString, kKeys.size()>& captions()
{
    static std::array<QString, kKeys.size()> table {
#define MV_REPORT_CAPTION(Key, Caption) QStringLiteral(Caption),
        MV_REPORTS(MV_REPORT_CAPTION)
#undef MV_REPORT_CAPTION
    };
    return table;
}

}   // namespace

std::span<const ReportKey> AllReportKeys() { return kKeys; }

QString ReportCaption(ReportKey key) { return captions()[size_t(key)]; }

std::optional<ReportKey> ReportNamed(QStringView caption)
{
    for (ReportKey key : kKeys)
        if (captions()[size_t(key)] == caption) return key;
    return std::nullopt;
}

ReportCaptionOverride::ReportCaptionOverride(ReportKey key, const QString& caption)
    : m_key(key), m_previous(captions()[size_t(key)])
{
    captions()[size_t(key)] = caption;
}

ReportCaptionOverride::~ReportCaptionOverride() { captions()[size_t(m_key)] = m_previous; }

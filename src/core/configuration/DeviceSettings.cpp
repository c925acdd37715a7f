#include "DeviceSettings.h"
#include "DefaultScripts.h"
#include "SettingRows.h"
#include "base/SettingsStore.h"

namespace {
uint64_t g_barcodeRevision = 0;
uint64_t g_magneticRevision = 0;

// The three sections' rows, in load order, from the lists of Settings.h.
const std::vector<config::rows::Row>& deviceTable()
{
    using namespace config::rows;
    static const std::vector<Row> rows = [] {
        std::vector<Row> r;
#define MV_BARCODE_ROW(Type, Member, Section, Key, Default, Saved)                                                     \
    r.push_back(rowOf(kind::Type {}, Section, Key, {&Settings::BarcodeReaderParam, &BarcodeReaderSettings::Member},    \
                      Default, Saved));
#define MV_FISCAL_ROW(Type, Member, Section, Key, Default, Saved)                                                      \
    r.push_back(rowOf(kind::Type {}, Section, Key, {&Settings::FiscalPrinterParam, &FiscalPrinterSettings::Member},    \
                      Default, Saved));
#define MV_OWN_ROW(Type, Member, Section, Key, Default, Saved)                                                         \
    r.push_back(rowOf(kind::Type {}, Section, Key, &Settings::Member, Default, Saved));
#define MV_MAGNETIC_ROW(Type, Member, Section, Key, Default, Saved)                                                    \
    r.push_back(rowOf(kind::Type {}, Section, Key, {&Settings::MagneticDevParam, &MagneticDevSettings::Member},        \
                      Default, Saved));
        MV_BARCODE_READER_SETTINGS(MV_BARCODE_ROW)
        MV_FISCAL_PRINTER_SETTINGS(MV_FISCAL_ROW, MV_OWN_ROW)
        MV_MAGNETIC_DEV_SETTINGS(MV_MAGNETIC_ROW)
#undef MV_BARCODE_ROW
#undef MV_FISCAL_ROW
#undef MV_OWN_ROW
#undef MV_MAGNETIC_ROW

        // A missing filter script is the default one; an empty one lets every code through.
        named(r, "BarcodeReaderParam", "VBFilterScript").load = [](const std::optional<QString>& st) {
            settings().BarcodeReaderParam.VBFilterScript = st ? *st : DefaultBarCodeFilterScript();
        };
        named(r, "MagneticDevParam", "VBFilterScript").load = [](const std::optional<QString>& st) {
            settings().MagneticDevParam.VBFilterScript = st ? *st : DefaultCodeFilterScript();
        };
        return r;
    }();
    return rows;
}

std::vector<config::rows::Row> sectionRows(const char* section)
{
    std::vector<config::rows::Row> out;
    for (const config::rows::Row& row : deviceTable())
        if (row.section == QLatin1String(section)) out.push_back(row);
    return out;
}

void saveSection(const char* section)
{
    SettingsStore& store = settingsStore();
    for (const config::rows::Row& row : sectionRows(section))
        if (row.saved) store.set(row.section, row.key, row.text());
    store.sync();
}
}

void LoadBarcodeReaderParam() { config::rows::load(sectionRows("BarcodeReaderParam")); }

void SaveBarcodeReaderParam()
{
    saveSection("BarcodeReaderParam");
    ++g_barcodeRevision;
}

void LoadFiscalPrinterSettings() { config::rows::load(sectionRows("FiscalPrinterParam")); }

void SaveFiscalPrinterSettings() { saveSection("FiscalPrinterParam"); }

void LoadMagneticDevSettings() { config::rows::load(sectionRows("MagneticDevParam")); }

void SaveMagneticDevSettings()
{
    saveSection("MagneticDevParam");
    ++g_magneticRevision;
}

uint64_t BarcodeReaderSettingsRevision() { return g_barcodeRevision; }
uint64_t MagneticDevSettingsRevision() { return g_magneticRevision; }

QList<config::SettingLine> config::CurrentDeviceSettings()
{
    QList<SettingLine> out;
    for (const rows::Row& row : deviceTable()) out.append({row.section, row.key, row.text(), row.saved});
    return out;
}

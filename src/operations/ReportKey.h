#pragma once
// The reports of the main window: the tree offers them, the catalogue builds each one's view
// and the print window picks each one's layout, all knowing a report by its key. The caption
// the operator reads, which is also the tree node's key the other layers are handed, is
// written once, in the list below.
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

// Every report, declared once: X(Key, "Caption"). The key's value, the order of
// AllReportKeys and the caption all follow from its line.
#define MV_REPORTS(X)                                                                                                  \
    X(UnderStock, "Articoli Sottoscorta")                                                                              \
    X(BySupplier, "Articoli Fornitore")                                                                                \
    X(Sold, "Articoli Venduti")                                                                                        \
    X(Inventory, "Inventario Magazzino")                                                                               \
    X(Supplies, "Lista Forniture")                                                                                     \
    X(PaidSupplies, "Forniture pagate")                                                                                \
    X(UnpaidSupplies, "Forniture non pagate")                                                                          \
    X(StockTaxable, "Imponibile Magazzino")                                                                            \
    X(StockAtDate, "Ricalcolo Imponibile Magazzino")                                                                   \
    X(Various, "Articoli Vari")                                                                                        \
    X(Vouchers, "Lista Buoni")                                                                                         \
    X(SalesTaxable, "Imponibile Vendite") /* a print layout, no node of the tree */

enum class ReportKey {
#define MV_REPORT_KEY(Key, Caption) Key,
    MV_REPORTS(MV_REPORT_KEY)
#undef MV_REPORT_KEY
};

// Every key, in the order above.
std::span<const ReportKey> AllReportKeys();
QString ReportCaption(ReportKey key);
// The report a node's key names: its caption exactly (case and blanks count).
std::optional<ReportKey> ReportNamed(QStringView caption);

// Gives a report another caption while it lives, the old one back after: a test's way of
// showing that every layer takes the caption from here.
class ReportCaptionOverride {
public:
    ReportCaptionOverride(ReportKey key, const QString& caption);
    ~ReportCaptionOverride();
    ReportCaptionOverride(const ReportCaptionOverride&) = delete;
    ReportCaptionOverride& operator=(const ReportCaptionOverride&) = delete;

private:
    ReportKey m_key;
    QString m_previous;
};

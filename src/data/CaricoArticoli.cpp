#include "CaricoArticoli.h"
#include "base/Clock.h"
#include "objdb/Database.h"
#include <optional>

void CaricoArticoli::DefineIdentity(TableIdentity& identity)
{
    identity.Caption = "Carico Articoli";
    identity.ParentTable = "Articoli";
    identity.SecondCaption = "Carico Articoli";
    identity.Version = 1.1;
    identity.BooleanOption = false;
    identity.KeepsEveryRow = true;
}

void CaricoArticoli::DefineStructure(FieldDefinitions& fields, IndexDefinitions& indexes, ReferenceDefinitions&)
{
    addField(fields, "ImportoCarico", FieldType::Currency, 0, "Importo di carico IVA esclusa (Prezzo * Quantità)");
    addField(fields, "ValoreCarico", FieldType::Number);
    addField(fields, "DataCarico", FieldType::DateTime);
    addField(fields, "Progressivo", FieldType::Integer, 0, QString(), {.o1 = 15, .o2 = 15});

    indexes.AddIndex("DataCarico", false);
    indexes.AddIndex("DataCarico", true, "ProgrCaricoArticolo").AddField("objParent").AddField("Progressivo");
}

// Lines stored before numbering existed are numbered by their key; a new table runs it too.
void CaricoArticoli::OnUpdatedTableStruct(TableData& td, const QVariant&, double& oldVersion, bool&)
{
    if (oldVersion < 1.1) execute(td, "UPDATE CaricoArticoli SET Progressivo=OID");
}

namespace {
const QString kQuantity = QStringLiteral("ValoreCarico");
const QString kAmount = QStringLiteral("ImportoCarico");
const QString kPrice = QStringLiteral("PrezzoAcquisto");
const QString kStock = QStringLiteral("ValoreScorta");
const QString kAverage = QStringLiteral("PrezzoAcquistoMedio");
const QString kMeasure = QStringLiteral("ValoreMisura");

// Every field the line or its article changes is heard here: the two that move the stock are
// told apart by a comparison each, not by reading a list.
bool movesQuantityOrPrice(const QString& field) { return field == kQuantity || field == kPrice; }

double number(const TableData& td, const QString& field) { return td.GetFieldValue(field).toDouble(); }

// A line counts in the stock only while its article has a purchase price.
bool movesStock(Currency price, const QVariant& quantity)
{
    return price > Currency() && quantity.isValid() && !quantity.isNull();
}
bool movesStock(const TableData& td) { return movesStock(td.GetCurrencyValue(kPrice), td.GetValue(kQuantity)); }

// The average keeps the four decimals of an amount: rounded to the currency's cents it
// would no longer give back exactly what a line brought when the line is edited.
void storeAverage(TableData& article, Currency average)
{
    if (article.IsFieldNull(kAverage) || article.GetCurrencyValue(kAverage) != average)
        article.SetValue(kAverage, QVariant::fromValue(average));
}

// The stock moved by a line's quantity, leaving (-1) or entering (+1). A quantity of 0 moves
// nothing, and a stock already set stays as it is without a change to hear: a line takes
// its article, price and quantity one after the other, and each step raises these rules.
void moveStock(TableData& td, int direction)
{
    const double quantity = number(td, kQuantity);
    const QVariant stock = td.GetValue(kStock);
    const bool known = stock.isValid() && !stock.isNull();
    if (quantity == 0 && known) return;
    td.SetValue(kStock, (known ? stock.toDouble() : 0.0) + direction * quantity);
}
}   // namespace

void CaricoArticoli::OnNewRow(TableData& td)
{
    td.SetValue(QStringLiteral("DataCarico"), appClock().now());
    td.SetValue(kAmount, QVariant::fromValue(Currency()));
    td.SetValue(kQuantity, 0.0);
    m_numbering.number(td);
}

void CaricoArticoli::rememberCounted(TableData& td)
{
    if (td.IsNewRow() || m_counted.count(td.GetOID())) return;
    m_counted[td.GetOID()]
        = Counted {td.GetParentKey().toLongLong(), number(td, kQuantity), td.GetCurrencyValue(kAmount)};
}

void CaricoArticoli::OnBeforeUpdateField(TableData& td, QString& fieldName)
{
    rememberCounted(td);
    // The old quantity leaves the stock.
    if (movesQuantityOrPrice(fieldName) && movesStock(td)) moveStock(td, -1);
}

void CaricoArticoli::OnUpdateField(TableData& td, QString& fieldName)
{
    // Heard for every field the line or its article changes: the name first, the values after.
    const bool quantityOrPrice = movesQuantityOrPrice(fieldName);
    if (!quantityOrPrice && fieldName != kMeasure) return;
    const Currency price = td.GetCurrencyValue(kPrice);
    const QVariant quantity = td.GetValue(kQuantity);
    if (!movesStock(price, quantity)) return;
    if (!td.IsFieldNull(kMeasure)) {
        const Currency amount = price.times(quantity.toDouble());
        td.SetValue(kAmount, QVariant::fromValue(td.GetDatabase()->ConvertAmount(amount, false, 1.0)));
    }
    // The new quantity enters the stock.
    if (quantityOrPrice) moveStock(td, +1);
}

// The article's average purchase price is the value of its stock over its quantity, moved by
// what a line brings in. A line saved again first takes out what it brought at its last save,
// so edits never count a line twice.
void CaricoArticoli::OnUpdateRow(TableData& td)
{
    if (m_deleting) return;
    const qint64 oid = td.GetOID();
    std::optional<Counted> before;
    if (auto it = m_counted.find(oid); it != m_counted.end()) {
        before = it->second;
        m_counted.erase(it);
    }
    if (!td.IsNewRow() && !before)
        return;   // neither quantity nor amount nor article changed since the line was counted
    if (!td.IsNewRow() && !td.IsChanged()) return;

    const qint64 article = td.GetParentKey().toLongLong();
    const double quantity = number(td, kQuantity);
    const Currency amount = td.GetCurrencyValue(kAmount);
    if (before && before->article == article && before->quantity == quantity && before->amount == amount)
        return;   // saved again with the same share
    // A line moved to another article counts there as a new load; the article it left keeps
    // its average, as after a deleted line.
    if (before && before->article != article) before.reset();
    if (!article) return;

    const double stock = number(td, kStock);
    const double without = stock - quantity;   // the stock without this line
    const Currency average = td.GetCurrencyValue(kAverage);
    const bool wasCounted = before && before->quantity > 0;
    // A line that no longer loads anything brings no price: the average stays.
    if (quantity <= 0) return;
    if (without <= 0) {
        // The first load of the article (or of what is left of it) sets the price.
        storeAverage(td, td.GetCurrencyValue(kPrice));
        return;
    }
    // The stock's value at the average, less what the line brought at its last save, plus
    // what it brings now, over the new stock.
    if (wasCounted) {
        const Currency value = average.times(without + before->quantity) - before->amount + amount;
        if (value >= Currency()) {
            storeAverage(td, value.dividedBy(stock));
            return;
        }
    }
    const Currency value = average.times(without) + amount;
    storeAverage(td, value.dividedBy(stock));
}

// A deleted line takes its quantity out of the stock and leaves the average purchase price
// as it stands: the units still in stock were bought at that price, whatever the deleted
// line cost, and the loads that came before it (sold ones among them) say nothing of them.
void CaricoArticoli::OnDeleteRow(TableData& td)
{
    m_counted.erase(td.GetOID());
    const double quantity = number(td, kQuantity);
    if (!td.IsFieldNull(kQuantity) && quantity > 0 && td.GetCurrencyValue(kPrice) > Currency())
        td.SetValue(kStock, number(td, kStock) - quantity);
    // The article's new stock is stored with the line.
    m_deleting = true;
    try {
        td.Update();
    } catch (...) {
        m_deleting = false;
        throw;
    }
    m_deleting = false;
}

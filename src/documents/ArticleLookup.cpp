#include "ArticleLookup.h"
#include "objdb/DBEngine.h"
#include "objdb/Database.h"
#include "ImportOperator.h"
#include "objdb/SqlConnection.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include <utility>

namespace {
TableObject& articoli(Database& db) { return *db.Tables().Item(QStringLiteral("Articoli")); }
const QString kByCode = QStringLiteral("Articoli.Codice = ?");
const QString kByKey = QStringLiteral("Articoli.OID = ?");
}   // namespace

ArticleLookup::ArticleLookup(Database& db) : m_db(db) { }

ArticleLookup::~ArticleLookup() { pauseBatch(); }

void ArticleLookup::reading() const
{
    if (!m_batched || !m_batchSavepoint.isEmpty()) return;
    const std::shared_ptr<DBEngine> engine = m_db.GetEngine();
    if (!engine || !engine->IsOpen()) return;
    SqlConnection& sql = engine->sql();
    if (sql.inTransaction()) return;
    m_batchSavepoint = sql.openSavepoint(false);
}

void ArticleLookup::pauseBatch() const
{
    if (m_batchSavepoint.isEmpty()) return;
    const QString name = std::exchange(m_batchSavepoint, QString());
    try {
        if (const std::shared_ptr<DBEngine> engine = m_db.GetEngine(); engine && engine->IsOpen())
            engine->sql().releaseSavepoint(name);
    } catch (...) {
        // Only read under it: nothing is lost when it cannot be ended here, it ends with the connection.
    }
}

std::unique_ptr<TableData> ArticleLookup::byCode(const QString& code) const
{
    return articoli(m_db).Select(QStringLiteral("Articoli.Codice = ") + m_db.QuoteText(code.trimmed()));
}

ArticleLookup::First ArticleLookup::firstOfCode(const QString& code) const
{
    reading();
    if (!m_codes) m_codes = articoli(m_db).Select();
    m_codes->SetFilter(kByCode, {code.trimmed()});
    // The keys of two articles of the code at most, which two not minding: only the one
    // article of a code is taken, several are chosen among in byCode's order. No row is made
    // current, so none is buffered between look-ups (an import asks line after line).
    const std::vector<qint64> keys = m_codes->KeysPassing(2);
    First first;
    if (!keys.empty()) {
        first.article = keys.front();
        first.more = keys.size() > 1;
    }
    return first;
}

bool ArticleLookup::exists(const QString& code) const { return firstOfCode(code).article != 0; }

ArticleLookup::Match ArticleLookup::resolve(const QString& code, ImportOperator& chooser) const
{
    const First first = firstOfCode(code);
    if (!first.article) return {Outcome::None, 0};
    if (!first.more) return {Outcome::Found, first.article};
    pauseBatch();   // the operator chooses
    auto found = byCode(code);
    found->MoveFirst();
    if (const std::optional<qint64> chosen = chooser.pickArticle(*found); chosen && *chosen != 0)
        return {Outcome::Found, *chosen};
    return {Outcome::NotChosen, 0};
}

std::unique_ptr<TableData> ArticleLookup::byKey(qint64 article) const
{
    // The key is bound, not written into the condition: one text, translated and prepared
    // once, for every article looked up.
    reading();
    auto rows = articoli(m_db).Select();
    rows->SetFilter(kByKey, {article});
    rows->MoveFirst();
    return rows;
}

bool ArticleLookup::existsKey(qint64 article) const
{
    reading();
    if (!m_keys) m_keys = articoli(m_db).Select();
    const bool found = m_keys->MoveToOID(article);
    m_keys->Close();
    return found;
}

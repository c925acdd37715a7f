#pragma once
// Finding the article a code names, as the row entry does: the code trimmed and quoted into
// the condition, and, since the same code may exist once per deposit, the operator's choice
// when several articles carry it; never the first one found in silence.
//
// An import looks up one code per line of a long file: the look-ups that only answer
// "which article" go through two data sets made once, whose conditions take the code or the
// key as a bound value, so no line translates or prepares a query of its own.
#include <QString>
#include <memory>
#include <optional>

class Database;
class ImportOperator;
class TableData;

class ArticleLookup {
public:
    explicit ArticleLookup(Database& db);
    ~ArticleLookup();

    // The articles whose Codice is the trimmed code.
    std::unique_ptr<TableData> byCode(const QString& code) const;
    bool exists(const QString& code) const;

    enum class Outcome { None, Found, NotChosen };
    struct Match {
        Outcome outcome = Outcome::None;
        qint64 article = 0;
    };
    // The one article of the code, or the one the operator picks among several.
    Match resolve(const QString& code, ImportOperator& chooser) const;

    // The article of that key (a data set standing on it; empty when it is gone).
    std::unique_ptr<TableData> byKey(qint64 article) const;
    // Whether the article of that key is still there.
    bool existsKey(qint64 article) const;

    // Look-ups made one after the other (a pass over a delivery's rows) read the file in one
    // transaction: taking and leaving the file's read lock for each would cost more than the
    // look-up itself. While a batch stands, the look-ups see the file as the first of them
    // found it; pauseBatch() ends that before anything may write to the file or wait for the
    // operator (a message, a window, the stop question), and the next look-up reads anew.
    // Nothing is batched while the file is in a transaction already (an edit, an operation).
    class Batch {
    public:
        explicit Batch(const ArticleLookup& lookup) : m_lookup(lookup) { m_lookup.m_batched = true; }
        ~Batch()
        {
            m_lookup.pauseBatch();
            m_lookup.m_batched = false;
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        const ArticleLookup& m_lookup;
    };
    void pauseBatch() const;

private:
    // An article of the code, and whether the code has another one.
    struct First {
        qint64 article = 0;
        bool more = false;
    };
    First firstOfCode(const QString& code) const;

    // A look-up is about to read: within a batch, the batch's transaction is begun first.
    void reading() const;

    Database& m_db;
    mutable bool m_batched = false;
    mutable QString m_batchSavepoint;   // the transaction of the batch, while it is open
    mutable std::unique_ptr<TableData> m_codes;   // filtered by code, the code bound
    mutable std::unique_ptr<TableData> m_keys;   // every article, moved to by key
};

#pragma once
// One table of a database: its declarations and the way to select its rows.
#include "Definitions.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Database;
class DBEngine;
class TableData;
class TableCollection;
class itfProgress;
namespace objdb {
struct TableSchema;
}

class TableObject {
public:
    TableObject(Database& db, objdb::TableSchema& schema) : m_db(db), m_schema(schema) { }

    QString Name() const;
    QString Caption() const;   // the caption, or the name when none is declared
    QString GetCaption() const { return Caption(); }
    QString GetStorageName() const;   // the name in the file
    QString ParentTable() const;
    TableObject* Parent() const;
    std::optional<double> Version() const;   // declared
    // The field a user types to find a row: the key field declared by the references
    // towards this table, else "Codice", else the first field of a unique index; empty when
    // rows are found only by OID. qualified: "Table.Field".
    QString GetKeyField(bool qualified = false) const;
    QString GetParentLinkField(const QString& = QString()) const { return QStringLiteral("objParent"); }
    bool FieldExists(const QString& field) const;
    const FieldDefinition* GetField(const QString& field) const;
    // Changes, while the program runs, the least access level that may see a field (the
    // declaration and the file are unchanged); FieldDefinition::kSwitchedOff hides it from
    // every window built after. Returns the setting it had; AppError for an unknown field.
    int SetFieldSeeLevel(const QString& field, int level);
    // Whether the file's table has a column for the field (a declaration alone may name a
    // field whose column was taken out of the file).
    bool FieldStored(const QString& field) const;
    // Adds the field `field` to a table that lacks it, in the file and in the declarations the
    // file stores: for a table read as stored (OpenStored) from a file open for writing.
    void AddStoredField(const FieldDefinition& field);
    std::vector<FieldDefinition> Fields() const;
    std::vector<ReferenceDefinition> References() const;
    const ReferenceDefinition* GetReference(const QString& name) const;
    QString ColumnOrder() const;
    bool ExcludedFromCopy() const;
    const TableIdentity& Identity() const;   // as declared, or as the file stores it
    TableCollection* GetTables() const;
    Database* GetDatabase() const { return &m_db; }

    // The rows meeting condition (Jet SQL; empty: all), in order (empty: the default
    // order, by OID), with the columns of fieldList (empty: all fields), on engine
    // (null: the database's own). Raises OnSelect.
    std::unique_ptr<TableData> Select(const QString& condition = QString(), const QString& order = QString(),
                                      const QString& fieldList = QString(), std::shared_ptr<DBEngine> engine = nullptr);
    // Condition texts (Jet SQL): a field against a value (Null: "Is Null"), a reference
    // against a row key (OID).
    QString BuildFieldCondition(const QString& field, const QVariant& value, const QString& wildcard = QString()) const;
    QString BuildReferenceCondition(const QString& reference, const QVariant& key) const;
    QString BuildKeyCondition(const QVariant& key) const;

    // Bulk work on rows named by their OIDs (those stored; the rows of a journal), as
    // TableData::CopyRows and DeleteRows do on a data set of exactly those rows: no row rule
    // runs. Copied into the same table of `target`'s database. False when stopped.
    [[nodiscard]] bool CopyRowsTo(const QList<qint64>& oids, TableObject& target, itfProgress* progress = nullptr,
                                  bool copyRelated = false);
    [[nodiscard]] bool DeleteRows(const QList<qint64>& oids, itfProgress* progress = nullptr);
    // The rows of this table that `target`'s file holds under other OIDs as rows every new file
    // makes for itself (each file's own walk-in customer, units, ways of paying): OID here to
    // OID there, found as a copy finds them.
    QHash<qint64, qint64> RowsEveryFileMakesIn(TableObject& target) const;

    // A row that copying these rows into `target` (CopyRowsTo, with what they carry) would
    // write in the place of another, in the tables whose rows are all kept
    // (TableIdentity::KeepsEveryRow): `there` the target's row that shares its unique key,
    // or 0 when another row of the same copy shares it (a file that holds the key twice
    // already). Such a copy is refused; this finds every such row beforehand and writes
    // nothing. `table`: the caption of the row's table; `key`: "Numero = 1, AnnoRiferimento = 2027".
    struct PlaceTaken {
        QString table;
        QString key;
        qint64 source = 0;
        qint64 there = 0;
    };
    std::vector<PlaceTaken> RowsTakingOthersPlaces(const QList<qint64>& oids, TableObject& target,
                                                   bool copyRelated = false);

    // The highest number of the sequence `group` (TableIdentity::NumberField, numbered apart
    // by NumberGroupField) that rows took with them when they left this file by a bulk
    // deletion; 0 when none left. KeepHighest raises it to `number` (never lowers it).
    qint64 KeptHighest(const QVariant& group) const;
    void KeepHighest(const QVariant& group, qint64 number);

    objdb::TableSchema& schema() const { return m_schema; }

private:
    Database& m_db;
    objdb::TableSchema& m_schema;
};

// Fields of a table switched off for one use (a row editor that must not offer them) and
// given back their settings when it ends, however it ends.
class SwitchedOffFields {
public:
    SwitchedOffFields(TableObject& table, const QStringList& fields);
    ~SwitchedOffFields();
    SwitchedOffFields(const SwitchedOffFields&) = delete;
    SwitchedOffFields& operator=(const SwitchedOffFields&) = delete;

private:
    void restore();
    TableObject& m_table;
    std::vector<std::pair<QString, int>> m_before;   // each field with its setting before
};

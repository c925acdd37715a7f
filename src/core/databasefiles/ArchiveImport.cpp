#include "ArchiveImport.h"
#include "core/configuration/Configuration.h"
#include "objdb/CopiedValues.h"
#include "objdb/DBEngine.h"
#include "objdb/files/DatabaseFileCopy.h"
#include "objdb/Database.h"
#include "DatabaseFiles.h"
#include "core/seams/DialogServices.h"
#include "core/lifecycle/ErrorReporting.h"
#include "core/seams/MainWindowServices.h"
#include "objdb/ObjDbError.h"
#include "objdb/TableData.h"
#include "objdb/TableObject.h"
#include "base/UiServices.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSet>
#include <memory>
#include <optional>

namespace {

ArchiveRowsViewer& viewerSlot()
{
    static ArchiveRowsViewer v;
    return v;
}

void showRowsWindow(TableData& rows, QWidget* owner)
{
    if (DialogServices* dialogs = dialogServices()) dialogs->ShowRows(rows, owner);
}

QWidget* mainWidget()
{
    MainWindowServices* m = mainWindowServices();
    return m ? m->mainWidget() : nullptr;
}

// The archive is read from a private copy: even a read-only opening leaves the engine's
// companion files beside a database, and the archive must stay exactly as it was. The copy is
// read through the database engine, so rows still in the archive's log come along. The
// copy's engine is closed, the copy removed and the progress window unloaded whichever way
// the import ends.
struct ImportScope {
    QTemporaryDir folder;
    QString archivePath;
    std::shared_ptr<DBEngine> engine = std::make_shared<DBEngine>();

    void open(const QString& path)
    {
        archivePath = path;
        if (!folder.isValid())
            throw AppError(AppError::kFileNotFound, QStringLiteral("Importazione"), folder.errorString());
        const QString snapshot = folder.filePath(QFileInfo(path).fileName());
        try {
            objdb::CopyDatabase(path, snapshot);
        } catch (AppError& e) {
            // Named after the archive alone, the copy's failure would read "copy X into X".
            const QString copying
                = QStringLiteral("Impossibile copiare il database < %1 > in < %2 >").arg(path, snapshot);
            if (e.description.startsWith(copying))
                e.description = QStringLiteral("Impossibile leggere il database < %1 >").arg(path)
                    + e.description.mid(copying.size());
            throw;
        }
        engine->OpenDatabase(DBEngine::kReadOnlyOpen, snapshot);
    }
    // The field added to the private copy's table, which is then read again as it stands.
    void addField(const QString& table, const FieldDefinition& field)
    {
        const QString snapshot = engine->Path();
        engine->Close();
        {
            auto writer = std::make_shared<DBEngine>();
            writer->OpenDatabase(3, snapshot);
            auto copy = LibraryGlobal::OpenExistingDatabase(writer, nullptr, table);
            copy->Tables().Item(table)->AddStoredField(field);
            copy.reset();
            writer->Close();
        }
        engine->OpenDatabase(DBEngine::kReadOnlyOpen, snapshot);
    }
    // The operator chose the archive and knows nothing of the private copy: an error names
    // the archive.
    AppError shown(AppError e) const
    {
        if (!archivePath.isEmpty()) {
            const QString snapshot = folder.filePath(QFileInfo(archivePath).fileName());
            e.description.replace(snapshot, archivePath);
            e.description.replace(folder.path(), QFileInfo(archivePath).absolutePath());
        }
        return e;
    }
    ~ImportScope()
    {
        try {
            if (engine->IsOpen()) engine->Close();
        } catch (...) { }
        UnloadProgressWindow();
    }
};

}   // namespace

void setArchiveRowsViewer(ArchiveRowsViewer viewer) { viewerSlot() = std::move(viewer); }

QString FindArchiveImportConflict(TableData& source, TableData& target)
{
    TableObject* targetTable = target.GetTable();
    TableObject* sourceTable = source.GetTable();
    if (!targetTable || !sourceTable) return QString();
    Database* db = target.GetDatabase();
    DBEngine* engine = target.GetEngine();
    const std::shared_ptr<DBEngine> targetEngine = engine ? engine->shared_from_this() : nullptr;
    const QString keyField = targetTable->GetKeyField();

    // Every archive row, by OID, with what names it for the operator.
    QList<qint64> oids;
    QHash<qint64, QString> names;
    auto rows = source.Clone();
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
        const qint64 oid = rows->GetOID();
        oids << oid;
        names.insert(oid,
                     !keyField.isEmpty() && rows->HasField(keyField)
                         ? keyField + QStringLiteral(" = ") + rows->GetText(keyField)
                         : QStringLiteral("OID = ") + QString::number(oid));
    }
    const QString from = u'[' + targetTable->GetStorageName() + u']';
    constexpr int kChunk = 500;
    for (int first = 0; first < oids.size(); first += kChunk) {
        QStringList list;
        for (int i = first; i < std::min<int>(first + kChunk, int(oids.size())); ++i) list << QString::number(oids[i]);
        const auto found = db->RunQuery(
            QStringLiteral("SELECT OID FROM %1 WHERE OID IN (%2)").arg(from, list.join(u',')), targetEngine);
        QSet<qint64> landed;
        for (const QVariantList& r : found.rows) landed.insert(r.value(0).toLongLong());
        for (int i = first; i < std::min<int>(first + kChunk, int(oids.size())); ++i)
            if (!landed.contains(oids[i])) return names.value(oids[i]);
    }
    return QString();
}

// The import is one transaction whatever the engine's setting: a refused copy must leave
// the working table exactly as it was.
class ImportTransaction {
public:
    explicit ImportTransaction(DBEngine& engine) : m_engine(engine), m_wasOn(engine.UseTransaction())
    {
        m_engine.SetUseTransaction(true);
        m_engine.BeginTransaction();
        m_open = true;
    }
    ~ImportTransaction()
    {
        try {
            rollback();
        } catch (...) { }
        m_engine.SetUseTransaction(m_wasOn);
    }
    void commit()
    {
        m_engine.CommitTransaction();
        m_open = false;
    }
    void rollback()
    {
        if (!m_open) return;
        m_open = false;
        m_engine.RollbackTransaction();
    }

private:
    DBEngine& m_engine;
    bool m_wasOn;
    bool m_open = false;
};

bool ImportArchiveData(const QString& path, TableData& target, QWidget* window, itfNotifyEvent* notify)
{
    if (!notify) notify = DatabaseNotifyTarget();
    bool result = false;
    DBEngine* workingEngine = target.GetEngine();
    std::optional<ImportTransaction> transaction;
    ImportScope scope;
    try {
        scope.open(path);
        ShowProgressWindow(QStringLiteral("Analisi dei dati..."), window);

        TableObject* targetTable = target.GetTable();
        if (!targetTable)
            throw objdb::error(objdb::UnknownTable, QStringLiteral("Importazione"), QStringLiteral("Nessuna tabella"));
        const QString name = targetTable->Name();
        const QString second = targetTable->GetStorageName();
        const QString caption = targetTable->GetCaption();
        // Every table of the archive, not only this one: the rows' references must find their
        // rows, to be matched with the working file's own or brought along, never copied as
        // numbers that point nowhere.
        auto archive = LibraryGlobal::OpenExistingDatabase(scope.engine, notify);
        TableCollection& tables = archive->Tables();
        if (!tables.Exists(second) && !tables.Exists(name)) {
            ui().msgBox(QStringLiteral("L'archivio selezionato non contiene dati < ") + caption
                            + QStringLiteral(" > da importare!"),
                        Msg::OKOnly, g_strMsgTitle);
            return false;
        }
        const QString sourceName = tables.Exists(name) ? tables.Item(name)->Name() : tables.Item(second)->Name();
        // An archive whose table lacks the key field (written before the field existed, or
        // with its column taken out) gets the field, empty, before its rows are read: in the
        // private copy, never in the archive the operator chose.
        const QString keyField = targetTable->GetKeyField();
        if (const FieldDefinition* key = keyField.isEmpty() ? nullptr : targetTable->GetField(keyField);
            key && !tables.Item(sourceName)->FieldStored(key->Name)) {
            FieldDefinition added;
            added.Name = key->Name;
            added.TypeCode = key->TypeCode;
            added.Size = key->Size;
            archive.reset();
            scope.addField(sourceName, added);
            archive = LibraryGlobal::OpenExistingDatabase(scope.engine, notify);
        }
        TableObject* sourceTable = archive->Tables().Item(sourceName);
        // The copy takes the archive's values as they stand: each one is first refused as the
        // row editor would refuse it typed, before the operator is asked anything.
        objdb::CheckValuesToCopy(*archive, sourceTable->Name(), *target.GetDatabase());
        std::unique_ptr<TableData> source = sourceTable->Select();

        if (source->IsEmpty()) {
            ui().msgBox(QStringLiteral("L'archivio non contiene dati da importare"), Msg::Information, g_strMsgTitle);
        } else {
            if (ui().msgBox(QStringLiteral("Vuoi visualizzare i dati che verranno importati ?"),
                            int(Msg::YesNo) + int(Msg::Question), g_strMsgTitle)
                == Msg::Yes) {
                if (viewerSlot())
                    viewerSlot()(*source, window);
                else
                    showRowsWindow(*source, window);
            }
            if (ui().msgBox(QStringLiteral("Confermi l'importazione ?"), int(Msg::YesNo) + int(Msg::Question),
                            g_strMsgTitle)
                == Msg::No) {
                source->Close();
                return false;
            }
        }

        ShowProgressWindow(QStringLiteral("Importazione <") + caption + QStringLiteral(" > in corso..."), mainWidget());
        // The rows each file made for itself (its walk-in customer, its units) are the same
        // rows in both: the working file's own stays as it is, with what hangs from it, and
        // the archive's is neither copied over it nor refused.
        std::unique_ptr<TableData> others;
        if (const QHash<qint64, qint64> own = sourceTable->RowsEveryFileMakesIn(*targetTable); !own.isEmpty()) {
            QStringList notOwn;
            for (auto it = own.cbegin(); it != own.cend(); ++it) notOwn << QStringLiteral("OID <> %1").arg(it.key());
            others = sourceTable->Select(notOwn.join(QStringLiteral(" AND ")));
        }
        TableData& copying = others ? *others : *source;
        transaction.emplace(*workingEngine);
        const bool copied = copying.CopyRows(target, ProgressWindowTarget());
        if (copied) {
            // A row the copy matched with another row by a unique value (its code) would
            // overwrite that row: the whole import goes back instead.
            const QString conflict = FindArchiveImportConflict(copying, target);
            if (!conflict.isEmpty())
                throw objdb::error(objdb::UniqueViolation, caption,
                                   QStringLiteral("Il valore < ") + conflict + QStringLiteral(" > è già presente in < ")
                                       + caption + QStringLiteral(" >: nessun dato è stato importato."));
            transaction->commit();
            ui().msgBox(QStringLiteral("OPERAZIONE COMPLETATA."), Msg::Information, g_strMsgTitle);
        } else {
            // The operator has just confirmed the stop: the rows go back without a further word.
            transaction->rollback();
        }
        source->Close();
        result = true;
    } catch (...) {
        const AppError error = scope.shown(CurrentError());
        if (transaction) {
            try {
                transaction->rollback();
            } catch (...) { }
        }
        UnloadProgressWindow();
        ShowErrorDetails(error, QStringLiteral("Impossibile importare i dati"));
    }
    return result;
}

bool ImportArchiveCommand(TableData& shown, QWidget* window)
{
    const auto path
        = ui().openFileName(QStringLiteral("Importazione dati"), QStringLiteral("ObjDBMS Tarno File|*.tdb;*.mdb"));
    if (!path || path->isEmpty()) return false;
    return ImportArchiveData(*path, shown, window);
}

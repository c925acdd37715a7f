#include "DBEngine.h"
#include "objdb/files/ConnectionSettings.h"
#include "objdb/files/DatabaseFileCopy.h"
#include "objdb/files/FileOpening.h"
#include "objdb/files/ForeignObjects.h"
#include "ObjDbError.h"
#include "SqlConnection.h"
#include "JetTranslator.h"
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
const QString kSource = QStringLiteral("DBEngine");
constexpr int kCounterBits = 43;

// Identifies the file itself, so that a copy of it (a backup made by copying, a
// maintenance copy) takes a new OID prefix and never hands out the OIDs of the original.
QString fileIdentity(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(QFileInfo(path).absoluteFilePath());
}

int commitHook(void* engine)
{
    static_cast<DBEngine*>(engine)->forgetOidCache();
    return 0;
}
void rollbackHook(void* engine) { static_cast<DBEngine*>(engine)->forgetOidCache(); }
}

// --- EngineConnection ---------------------------------------------------------------------------

qint64 EngineConnection::Execute(const QString& jetSql, qint64* recordsAffected, int)
{
    m_engine.claimForWriting();
    const QString sql = JetTranslator().translate(jetSql);
    qint64 n = m_engine.sql().execute(sql);
    if (recordsAffected) *recordsAffected = n;
    return n;
}

QueryResult EngineConnection::Query(const QString& jetSql)
{
    const QString sql = JetTranslator().translate(jetSql);
    QueryResult r;
    SqlConnection::Stmt st = m_engine.sql().prepare(sql);
    for (int i = 0; i < st.columns(); ++i) r.columns << st.columnName(i);
    while (st.next()) {
        QVariantList row;
        for (int i = 0; i < st.columns(); ++i) row << st.value(i);
        r.rows << row;
    }
    return r;
}

// --- DBEngine -----------------------------------------------------------------------------

namespace {

// Reading a page makes a few hundred small values and frees them together. With the C
// library's default the freed top of the heap goes back to the system after every page and
// is asked for again at the next one (measured: a fifth of the time of opening a month's
// view, in page faults and flushes). The top is kept up to a few megabytes, and blocks of
// up to a megabyte come from the heap rather than from a mapping of their own.
void keepHeapTop()
{
#ifdef __GLIBC__
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 16 << 20);
        mallopt(M_TOP_PAD, 1 << 20);
        return true;
    }();
    (void)tuned;
#endif
}

}   // namespace

DBEngine::DBEngine() : m_connection(std::make_unique<EngineConnection>(*this)) { keepHeapTop(); }

DBEngine::~DBEngine()
{
    try {
        Close();
    } catch (...) { }
}

bool DBEngine::IsOpen() const { return m_conn && m_conn->isOpen(); }

bool DBEngine::IsReadOnly() const
{
    return m_openMode == kReadOnlyOpen || m_accessMode == kAccessReadOnly || (m_conn && m_conn->readOnly());
}

SqlConnection& DBEngine::sql() const
{
    if (!IsOpen()) throw objdb::error(objdb::NotOpen, kSource, QStringLiteral("Database non aperto"));
    return *m_conn;
}

EngineConnection& DBEngine::GetConnection()
{
    sql();
    return *m_connection;
}

void DBEngine::CreateDatabase(int openMode, const QString& path, int, int)
{
    if (QFileInfo::exists(path))
        throw objdb::error(objdb::FileExists, kSource, QStringLiteral("Il database %1 esiste già").arg(path));
    objdb::OpenedFile created = objdb::OpenDatabaseFile(path, fileAccess(), false, true);
    std::shared_ptr<SqlConnection> conn = created.connection;
    std::swap(conn, m_conn);
    try {
        prepareFile();
        settleSite();
        if (created.rollbackJournal && m_accessMode == kAccessMultiUser) objdb::SetMarkedShared(*m_conn, true);
    } catch (...) {
        std::swap(conn, m_conn);
        throw;
    }
    std::swap(conn, m_conn);
    conn->close();
    (void)openMode;
}

objdb::FileAccess DBEngine::fileAccess() const
{
    switch (m_accessMode) {
    case kAccessMultiUser: return objdb::FileAccess::Shared;
    case kAccessReadOnly: return objdb::FileAccess::ReadOnly;
    default: return objdb::FileAccess::Single;
    }
}

void DBEngine::OpenDatabase(int openMode, const QString& path, int, int, itfNotifyEvent*, int, int, bool, bool, int,
                            int)
{
    Close();
    m_openMode = openMode;
    // A reader leaves no log files behind (SqlConnection::open).
    const bool readOnly = wantsReadOnly();
    // A log beside the file that is not its own goes aside first, even for a reader
    // (files/FileLook.h); the journal follows the access mode (files/FileOpening.h).
    m_setAsideLog.clear();
    m_setAsideWork.clear();
    objdb::OpenedFile opened;
    try {
        opened = objdb::OpenDatabaseFile(path, fileAccess(), readOnly, false);
    } catch (const AppError& e) {
        // Another program holding the file longer than the busy time: said with what waited.
        if (e.number == objdb::errorNumber(objdb::Busy))
            throw objdb::withOperation(e, kSource, QStringLiteral("Impossibile aprire il database %1").arg(path));
        throw;
    }
    m_setAsideLog = opened.log.setAside;
    m_setAsideWork = opened.log.work;
    m_logTakenIn = opened.log.takenIn;
    m_rollbackJournal = opened.rollbackJournal;
    // A log the file brings along is part of what is looked at, and stays as it came when
    // the file is refused.
    const bool broughtLog = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    m_conn = opened.connection;
    m_path = path;
    m_claimed = false;
    try {
        applyPragmas();
        // What a program that died left in its log is now part of the file: looked over
        // before anything is written on it.
        if (m_logTakenIn && !readOnly) refuseDamage();
        if (!readOnly) {
            prepareFile();
        } else {
            m_site = m_conn->tableExists(QStringLiteral("_objdb_meta"))
                ? m_conn->scalar(QStringLiteral("SELECT Value FROM _objdb_meta WHERE Key='site'")).toLongLong()
                : 0;
        }
        m_conn->setBeforeWriteEnds([this] { settleOids(); });
        // What another program adds to the file while this one has it open is looked at
        // before this one writes again.
        m_conn->setSchemaCheck([this] { objdb::RefuseForeignObjects(*m_conn, m_conn->readOnly(), m_declaredIndexes); });
        sqlite3_commit_hook(m_conn->handle(), &commitHook, this);
        sqlite3_rollback_hook(m_conn->handle(), &rollbackHook, this);
    } catch (const AppError& e) {
        if (broughtLog) sqlite3_db_config(m_conn->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        m_conn->close();
        m_conn.reset();
        // Another program holding the file longer than the busy time: said with what waited.
        if (e.number == objdb::errorNumber(objdb::Busy))
            throw objdb::withOperation(e, kSource, QStringLiteral("Impossibile aprire il database %1").arg(path));
        // Damage met on the way: the file is not written.
        if (e.number == objdb::errorNumber(objdb::Damaged) && !readOnly)
            throw objdb::DamagedFileError(path, {e.description});
        throw;
    } catch (...) {
        m_conn->close();
        m_conn.reset();
        throw;
    }
}

void DBEngine::applyPragmas()
{
    m_conn->setBusyTimeout(objdb::BusyWaitFor(fileAccess()));
    m_conn->execScript(
        QStringLiteral("PRAGMA query_only=%1").arg(m_accessMode == kAccessReadOnly || m_conn->readOnly() ? 1 : 0));
}

void DBEngine::refuseDamage()
{
    QStringList problems;
    auto st = m_conn->prepare(QStringLiteral("PRAGMA quick_check"));
    while (st.next()) problems << st.text(0);
    if (problems != QStringList {QStringLiteral("ok")}) throw objdb::DamagedFileError(m_path, problems);
}

// The library's own tables (made once, in a new file), and the OID prefix when the file is the
// one that stored it; a copy of a file takes a prefix of its own when it is first written.
void DBEngine::prepareFile()
{
    SqlConnection& c = *m_conn;
    if (!c.tableExists(QStringLiteral("_objdb_meta")) || !c.tableExists(QStringLiteral("_objdb_tables"))
        || !c.tableExists(QStringLiteral("_objdb_connections")) || !c.tableExists(QStringLiteral("_objdb_open")))
        c.execScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS _objdb_meta (Key TEXT PRIMARY KEY, Value);"
            "CREATE TABLE IF NOT EXISTS _objdb_tables (Name TEXT PRIMARY KEY COLLATE NOCASE, Position INTEGER,"
            " Version REAL, Caption TEXT, ParentTable TEXT, Definition TEXT);"
            "CREATE TABLE IF NOT EXISTS _objdb_connections (OID INTEGER PRIMARY KEY, Computer TEXT COLLATE NOCASE,"
            " Utente TEXT COLLATE NOCASE, Processo INTEGER, Apertura TEXT);"
            // Rows stored unfinished, with the process that stored them (OpenRows.h).
            "CREATE TABLE IF NOT EXISTS _objdb_open (Tabella TEXT COLLATE NOCASE, OIDRiga INTEGER, Computer TEXT,"
            " Avvio TEXT, Processo INTEGER, InizioProcesso INTEGER, Apertura TEXT, PRIMARY KEY (Tabella, OIDRiga));"));
    const qint64 site = c.scalar(QStringLiteral("SELECT Value FROM _objdb_meta WHERE Key='site'")).toLongLong();
    const QString storedIdentity
        = c.scalar(QStringLiteral("SELECT Value FROM _objdb_meta WHERE Key='file'")).toString();
    m_site = site > 0 && storedIdentity == fileIdentity(c.path()) ? site : 0;
}

void DBEngine::settleSite()
{
    if (m_site > 0) return;
    SqlConnection& c = *m_conn;
    m_site = qint64(QRandomGenerator::system()->bounded(1u, 1u << 20));
    c.execute(QStringLiteral("INSERT OR REPLACE INTO _objdb_meta(Key, Value) VALUES('site', ?)"), {m_site});
    c.execute(QStringLiteral("INSERT OR REPLACE INTO _objdb_meta(Key, Value) VALUES('file', ?)"),
              {fileIdentity(c.path())});
}

void DBEngine::claimForWriting()
{
    if (m_claimed || !m_conn || !m_conn->isOpen() || m_conn->readOnly()) return;
    settleSite();
    registerConnection();
    // From its first change in "Multiutente" on, the file says it is shared: no program opens
    // it with the write-ahead log while another computer may still work on it.
    if (m_rollbackJournal && m_accessMode == kAccessMultiUser) objdb::SetMarkedShared(*m_conn, true);
    m_claimed = true;
}

bool DBEngine::MarkedShared() const { return IsOpen() && objdb::MarkedShared(*m_conn); }

void DBEngine::ForgetSharing()
{
    if (!IsOpen() || IsReadOnly()) return;
    const QString sp = m_conn->openSavepoint(true);
    try {
        objdb::SetMarkedShared(*m_conn, false);
        m_conn->releaseSavepoint(sp);
    } catch (...) {
        m_conn->rollbackSavepoint(sp);
        throw;
    }
}

void DBEngine::registerConnection()
{
    SqlConnection& c = *m_conn;
    const QString computer = QSysInfo::machineHostName();
    // Rows left behind by processes of this computer that ended without closing.
    QList<qint64> stale;
    {
        auto st = c.prepare(QStringLiteral("SELECT OID, Processo FROM _objdb_connections WHERE Computer=?"));
        st.bind(1, computer);
        while (st.next())
            if (::kill(pid_t(st.int64(1)), 0) != 0) stale << st.int64(0);
    }
    for (qint64 oid : stale) c.execute(QStringLiteral("DELETE FROM _objdb_connections WHERE OID=?"), {oid});
    c.execute(QStringLiteral("INSERT INTO _objdb_connections(Computer, Utente, Processo, Apertura) VALUES(?,?,?,?)"),
              {computer, m_user.isEmpty() ? qEnvironmentVariable("USER") : m_user, qint64(::getpid()),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    m_connectionRow = c.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

bool DBEngine::holdsUniqueIndex(const QString& name)
{
    if (auto it = m_uniqueIndexes.constFind(name); it != m_uniqueIndexes.cend()) return *it;
    const QString stored
        = sql()
              .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name})
              .toString();
    const bool unique = stored.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive);
    m_uniqueIndexes.insert(name, unique);
    return unique;
}

void DBEngine::Close()
{
    if (!m_conn) return;
    if (m_conn->isOpen()) {
        while (!m_transactions.isEmpty()) {
            m_conn->rollbackSavepoint(m_transactions.takeLast());
        }
        try {
            if (m_connectionRow && !m_conn->readOnly())
                m_conn->execute(QStringLiteral("DELETE FROM _objdb_connections WHERE OID=?"), {m_connectionRow});
        } catch (...) { }
        sqlite3_commit_hook(m_conn->handle(), nullptr, nullptr);
        sqlite3_rollback_hook(m_conn->handle(), nullptr, nullptr);
    }
    m_conn->setBeforeWriteEnds({});
    m_conn->close();
    m_conn.reset();
    m_connectionRow = 0;
    m_claimed = false;
    m_oids.clear();
}

void DBEngine::SetAccessMode(int mode)
{
    const bool wasReadOnly = IsOpen() && m_conn->readOnly();
    m_accessMode = mode;
    if (!IsOpen()) return;
    if (wantsReadOnly() == wasReadOnly) {
        applyPragmas();
        return;
    }
    if (!m_transactions.isEmpty() || m_conn->inTransaction())
        throw objdb::error(objdb::Busy, kSource,
                           QStringLiteral("Impossibile cambiare il modo di accesso durante una transazione"));
    OpenDatabase(m_openMode, m_path);
}

void DBEngine::SetUseTransaction(bool use) { m_useTransaction = use; }

void DBEngine::BeginTransaction()
{
    if (!m_useTransaction) return;
    // Begun as a writer (a reader's transaction would fail later on a file changed meanwhile).
    try {
        m_transactions << sql().openSavepoint(!IsReadOnly());
    } catch (const AppError& e) {
        throw objdb::withOperation(e, kSource, QStringLiteral("Impossibile iniziare la transazione"));
    }
}

void DBEngine::BeginWholeTransaction()
{
    const bool use = m_useTransaction;
    m_useTransaction = true;
    try {
        BeginTransaction();
    } catch (...) {
        m_useTransaction = use;
        throw;
    }
    m_useTransaction = use;
}

// Only transactions begun are ever ended: with the switch off, those are the whole ones.
void DBEngine::CommitTransaction()
{
    if (m_transactions.isEmpty()) return;
    sql().releaseSavepoint(m_transactions.takeLast());
}

void DBEngine::RollbackTransaction()
{
    if (m_transactions.isEmpty()) return;
    sql().rollbackSavepoint(m_transactions.takeLast());
    forgetOidCache();
}

void DBEngine::Flush()
{
    if (IsOpen() && !m_conn->readOnly() && !m_conn->inTransaction())
        m_conn->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void DBEngine::forgetOidCache()
{
    for (OidCounter& c : m_oids) c.next = 0;
}

// Every program on the file takes new rows' OIDs from one counter kept in the file, moved on
// under the write lock: an OID handed out is never handed out again, by this program or any
// other, whether or not its row is ever stored (a row editor holds a new row's OID for as long
// as it is open). The highest stored OID is a floor too, for rows a copy brought in.
qint64 DBEngine::allocateOid(const QString& table)
{
    SqlConnection& c = sql();
    claimForWriting();
    if (m_site <= 0) throw objdb::error(objdb::ReadOnly, kSource, QStringLiteral("Database aperto in sola lettura"));
    OidCounter& counter = m_oids[table];
    if (counter.next != 0 && c.holdsWriteLock()) {
        const qint64 next = std::max(counter.next, counter.highWater + 1);
        counter.highWater = next;
        counter.next = next + 1;
        counter.unsettled = true;
        return next;
    }
    if (c.holdsWriteLock()) return reserveOid(table, counter);
    // Not under the lock: taken for this one OID, the counter moved on before it is let go.
    const QString sp = c.openSavepoint(true);
    try {
        const qint64 oid = reserveOid(table, counter);
        if (!c.holdsWriteLock()) settleOids();   // inside a transaction begun by other means
        c.releaseSavepoint(sp);
        return oid;
    } catch (...) {
        c.rollbackSavepoint(sp);
        throw;
    }
}

namespace {
QString oidCounterKey(qint64 site, const QString& table)
{
    return QStringLiteral("next OID %1 %2").arg(site).arg(table.toLower());
}
}

qint64 DBEngine::reserveOid(const QString& table, OidCounter& counter)
{
    SqlConnection& c = sql();
    const qint64 lo = m_site << kCounterBits;
    const qint64 hi = lo + ((qint64(1) << kCounterBits) - 1);
    const QVariant max = c.scalar(
        QStringLiteral("SELECT max(OID) FROM %1 WHERE OID BETWEEN ? AND ?").arg(SqlConnection::quoteName(table)),
        {lo, hi});
    const qint64 reserved
        = c.scalar(QStringLiteral("SELECT Value FROM _objdb_meta WHERE Key = ?"), {oidCounterKey(m_site, table)})
              .toLongLong();
    qint64 next = max.isNull() ? lo + 1 : max.toLongLong() + 1;
    if (reserved > next && reserved <= hi) next = reserved;
    next = std::max(next, counter.highWater + 1);
    counter.highWater = next;
    counter.next = next + 1;
    counter.unsettled = true;
    return next;
}

// Brings the file's counters past every OID this connection handed out: run as the write
// lock's transaction ends, kept even when the rest of it is rolled back.
void DBEngine::settleOids()
{
    SqlConnection& c = sql();
    for (auto it = m_oids.begin(); it != m_oids.end(); ++it) {
        if (!it->unsettled) continue;
        c.execute(QStringLiteral("INSERT INTO _objdb_meta(Key, Value) VALUES(?, ?) "
                                 "ON CONFLICT(Key) DO UPDATE SET Value = max(Value, excluded.Value)"),
                  {oidCounterKey(m_site, it.key()), it->highWater + 1});
        it->unsettled = false;
    }
}

// --- FileLink -------------------------------------------------------------------------------

FileLink::FileLink(DBEngine& target, const DBEngine& source) : m_target(target), m_source(source)
{
    if (!target.IsOpen() || !source.IsOpen() || &target == &source || target.m_attached.contains(&source)) return;
    SqlConnection& c = target.sql();
    if (c.inTransaction()) return;
    const QString alias = QStringLiteral("objdb_link%1").arg(target.m_attached.size() + 1);
    try {
        c.execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(SqlConnection::quoteName(alias)),
                  {QFileInfo(source.Path()).absoluteFilePath()});
    } catch (const AppError&) {
        return;   // row by row, then
    }
    // The source is read through this connection's cache rather than mapped a second time:
    // its own engine maps it already, and the process would count its pages twice.
    try {
        c.execute(QStringLiteral("PRAGMA %1.mmap_size = 0").arg(SqlConnection::quoteName(alias)));
    } catch (const AppError&) { }
    target.m_attached.insert(&source, alias);
    m_alias = alias;
}

FileLink::~FileLink()
{
    if (m_alias.isEmpty()) return;
    m_target.m_attached.remove(&m_source);
    if (!m_target.IsOpen()) return;
    try {
        m_target.sql().execute(QStringLiteral("DETACH DATABASE %1").arg(SqlConnection::quoteName(m_alias)));
        // The copies' temporary lists of rows go with their whole storage at once (any change
        // of temp_store drops it): dropped one by one, a hundred thousand rows cost as much as
        // copying them. The storage is then the connection's own again.
        SqlConnection& c = m_target.sql();
        c.execScript(QStringLiteral("PRAGMA temp_store = FILE; PRAGMA temp_store = %1")
                         .arg(QLatin1String(objdb::TemporaryStorage(!c.readOnly()))));
    } catch (const AppError&) {
        // Still inside an operation: the attachment goes with the connection.
    }
}

#include "ForeignLog.h"
#include "base/AppError.h"
#include "base/FileOps.h"
#include "ConnectionSettings.h"
#include "DatabaseFileCopy.h"
#include "objdb/ObjDbError.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <algorithm>
#include <limits>
#include <optional>

namespace objdb {

namespace {

const QString kSource = QStringLiteral("Archivio");
constexpr int32_t kFileAccessError = 75;
constexpr int kBusyWaitMs = 30000;
constexpr qint64 kLogHeaderSize = 32;
constexpr qint64 kFrameHeaderSize = 24;
constexpr qint64 kFileHeaderSize = 100;
constexpr quint32 kLogVersion = 3007000;
// The byte of the log index every connection holds a shared lock on while it has the log
// open (SQLite's write-ahead log format: after the index's eight locks at 120).
constexpr qint64 kLogIndexLiveByte = 128;

[[noreturn]] void fileFailure(const QString& what)
{
    const QString reason = fileOps().lastError();
    throw AppError(kFileAccessError, kSource, reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
}

void removeFile(const QString& path)
{
    if (!fileOps().remove(path)) fileFailure(QStringLiteral("Impossibile eliminare il file < %1 >").arg(path));
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

QByteArray head(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
}

QByteArray readAt(QFile& f, qint64 at, qint64 size)
{
    if (!f.seek(at)) return QByteArray();
    return f.read(size);
}

// SQLite's quick check of the file as a reader that writes nothing sees it: "" when sound, else
// its findings (or why the file does not read), one a line. `uri`: the file named by a URI.
QString quickCheck(const QString& name, bool uri, const QString& shown)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (uri ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(name).constData(), &db, flags, nullptr);
    QStringList found;
    if (rc == SQLITE_OK) {
        // A reader never writes the log into the file, even when it closes last.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        GuardConnection(db);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                found << QString::fromUtf8(text ? text : "");
            }
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
    }
    if (rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        // Only what the file holds decides; a file busy or out of reach is told as it is.
        if ((code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB) {
            const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
            const int systemError = db ? sqlite3_system_errno(db) : 0;
            sqlite3_close_v2(db);
            throw objdb::error(SqlFailed, kSource,
                               QStringLiteral("Impossibile controllare il database < %1 >: %2")
                                   .arg(shown, storageErrorText(code, message, systemError)));
        }
        found = QStringList {storageErrorText(code)};
    }
    sqlite3_close_v2(db);
    return found == QStringList {QStringLiteral("ok")} ? QString() : found.join(u'\n');
}

// --- the pages a log holds ---------------------------------------------------------------

// The file's pages as SQLite reads them with the log: a page the log's committed frames hold
// comes from the last of them, any other from the file. The log is read as SQLite recovers
// it after a crash: frames count up to the last commit whose checksums and salts hold.
class PageImage {
public:
    // False when the files cannot be read. A log SQLite would not trust from its header on
    // holds no page: SQLite replays none of it.
    bool open(const QString& databasePath)
    {
        m_file.setFileName(databasePath);
        m_log.setFileName(databasePath + QStringLiteral("-wal"));
        // Read a page at a time, as asked: a buffer would read ahead what is never looked at.
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            || !m_log.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray header = readAt(m_log, 0, kLogHeaderSize);
        if (header.size() != kLogHeaderSize) return true;
        const quint32 magic = bigEndian(header, 0, 4);
        if ((magic & ~1u) != 0x377f0682u || bigEndian(header, 4, 4) != kLogVersion) return true;
        m_bigEndianSums = (magic & 1u) != 0;
        const quint32 pageSize = bigEndian(header, 8, 4);
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return true;
        quint32 sums[2] = {0, 0};
        checksum(header.constData(), 24, sums);
        if (sums[0] != bigEndian(header, 24, 4) || sums[1] != bigEndian(header, 28, 4)) return true;
        m_pageSize = pageSize;
        m_filePages = quint32(m_file.size() / m_pageSize);
        m_pages = m_filePages;
        QHash<quint32, qint64> pending;
        for (qint64 at = kLogHeaderSize;; at += kFrameHeaderSize + m_pageSize) {
            const QByteArray frame = readAt(m_log, at, kFrameHeaderSize + m_pageSize);
            if (frame.size() != kFrameHeaderSize + m_pageSize) break;
            if (frame.mid(8, 8) != header.mid(16, 8)) break;
            checksum(frame.constData(), 8, sums);
            checksum(frame.constData() + kFrameHeaderSize, m_pageSize, sums);
            if (sums[0] != bigEndian(frame, 16, 4) || sums[1] != bigEndian(frame, 20, 4)) break;
            const quint32 page = bigEndian(frame, 0, 4);
            if (page == 0) break;
            pending.insert(page, at + kFrameHeaderSize);
            if (const quint32 pagesAfter = bigEndian(frame, 4, 4)) {
                for (auto it = pending.cbegin(); it != pending.cend(); ++it) m_frames.insert(it.key(), it.value());
                pending.clear();
                m_pages = pagesAfter;
            }
        }
        return true;
    }

    quint32 pageSize() const { return m_pageSize; }
    quint32 pages() const { return m_pages; }
    quint32 filePages() const { return m_filePages; }
    // The pages the log's committed frames hold that are still part of the file.
    QList<quint32> logPages() const
    {
        QList<quint32> out;
        for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it)
            if (it.key() <= m_pages) out << it.key();
        std::sort(out.begin(), out.end());
        return out;
    }
    bool inLog(quint32 page) const { return m_frames.contains(page); }
    // Empty past the end of the file.
    QByteArray page(quint32 n)
    {
        if (n == 0 || n > m_pages) return QByteArray();
        if (auto it = m_frames.constFind(n); it != m_frames.cend()) return readAt(m_log, *it, m_pageSize);
        return filePage(n);
    }
    // The page as the file holds it, without the log.
    QByteArray filePage(quint32 n)
    {
        if (n == 0) return QByteArray();
        QByteArray data = readAt(m_file, qint64(n - 1) * m_pageSize, m_pageSize);
        // A page the file does not reach reads as zeros, as SQLite reads it.
        if (data.size() < qsizetype(m_pageSize)) data.append(QByteArray(m_pageSize - data.size(), '\0'));
        return data;
    }

private:
    // SQLite's log checksum: 32-bit words, in the order the log's magic number says.
    void checksum(const char* data, qint64 size, quint32 sums[2]) const
    {
        const auto word = [&](qint64 at) {
            const auto* b = reinterpret_cast<const quint8*>(data + at);
            return m_bigEndianSums ? quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]
                                   : quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | b[0];
        };
        for (qint64 i = 0; i + 8 <= size; i += 8) {
            sums[0] += word(i) + sums[1];
            sums[1] += word(i + 4) + sums[0];
        }
    }

    QFile m_file, m_log;
    bool m_bigEndianSums = false;
    quint32 m_pageSize = 0;
    quint32 m_pages = 0, m_filePages = 0;
    QHash<quint32, qint64> m_frames;   // page -> offset of its last committed copy in the log
};

// One b-tree page as stored: its kind, cells and children.
class TreePage {
public:
    TreePage(const QByteArray& data, quint32 number, quint32 usable)
        : m_data(data), m_at(number == 1 ? kFileHeaderSize : 0), m_usable(usable)
    {
        if (m_data.size() < qsizetype(m_usable) || m_at + 12 > m_usable) return;
        m_type = quint8(m_data[m_at]);
        if (m_type != 2 && m_type != 5 && m_type != 10 && m_type != 13) return;
        m_cells = int(bigEndian(m_data, m_at + 3, 2));
        const qint64 pointers = m_at + (interior() ? 12 : 8);
        if (pointers + 2 * qint64(m_cells) > m_usable) return;
        for (int i = 0; i < m_cells; ++i) {
            const quint32 at = bigEndian(m_data, pointers + 2 * i, 2);
            if (at < pointers + 2 * qint64(m_cells) || at + 4 > m_usable) return;
            m_pointers.push_back(at);
        }
        m_valid = true;
    }
    bool valid() const { return m_valid; }
    bool index() const { return m_type == 2 || m_type == 10; }
    bool interior() const { return m_type == 2 || m_type == 5; }
    int cells() const { return m_cells; }
    // An interior page's children, the rightmost last.
    quint32 child(int i) const
    {
        return i < m_cells ? bigEndian(m_data, m_pointers[size_t(i)], 4) : bigEndian(m_data, m_at + 8, 4);
    }
    // A table page's key of cell i: the row number of a leaf's row, the upper bound of an
    // interior page's child.
    std::optional<qint64> key(int i) const
    {
        qint64 at = m_pointers[size_t(i)];
        if (interior()) {
            at += 4;
        } else if (!varint(at)) {
            return std::nullopt;   // the payload's size, before the key
        }
        return varint(at);
    }

private:
    std::optional<qint64> varint(qint64& at) const
    {
        quint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= m_usable) return std::nullopt;
            const quint8 b = quint8(m_data[at++]);
            if (i == 8) return qint64((v << 8) | b);
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) return qint64(v);
        }
        return std::nullopt;
    }

    QByteArray m_data;
    qint64 m_at;
    qint64 m_usable;
    quint8 m_type = 0;
    int m_cells = 0;
    std::vector<quint32> m_pointers;
    bool m_valid = false;
};

// Where a page stands in the file's trees, as its parent says: the kind of tree, whether the
// page is a leaf, and the row numbers a table page's rows lie within (above `low`, up to `high`).
struct Place {
    bool index = false;
    bool leaf = false;
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
};

class TreeFit {
public:
    TreeFit(PageImage& image, quint32 usable) : m_image(image), m_usable(usable) { }

    // Places every page of the tree at `root`, reading its interior pages only: all leaves of
    // a b-tree lie at the depth its leftmost path has.
    bool placeTree(quint32 root)
    {
        TreePage page = read(root);
        if (!page.valid() || m_places.contains(root)) return false;
        int depth = 0;
        for (TreePage p = page; p.interior(); p = read(p.child(0))) {
            if (!p.valid() || ++depth > 40) return false;
        }
        m_places.insert(root, {page.index(), depth == 0});
        return place(root, page, 0, depth);
    }

    // The file's list of free pages, which hold nothing a tree reads.
    bool placeFreePages(const QByteArray& first)
    {
        quint32 trunk = bigEndian(first, 32, 4);
        for (quint32 seen = 0; trunk != 0; ++seen) {
            if (seen > m_image.pages() || trunk > m_image.pages()) return false;
            m_free.insert(trunk);
            const QByteArray t = m_image.page(trunk);
            if (t.size() < qsizetype(m_usable)) return false;
            const quint32 leaves = bigEndian(t, 4, 4);
            if (leaves > m_usable / 4 - 2) return false;
            for (quint32 i = 0; i < leaves; ++i) m_free.insert(bigEndian(t, 8 + 4 * i, 4));
            trunk = bigEndian(t, 0, 4);
        }
        return true;
    }

    // A page of the log, where it landed: placed by its parent, of its tree's kind and level,
    // its rows within its parent's bounds; when it is a parent of leaves, each leaf it gives
    // a place the file did not give it (the log's own leaves are looked at as log pages).
    bool fits(quint32 number)
    {
        // A free page has no place in a tree; one that has both is claimed twice.
        if (m_free.contains(number)) return !m_places.contains(number);
        const auto at = m_places.constFind(number);
        if (at == m_places.cend()) return false;
        const TreePage page = read(number);
        if (!page.valid() || page.index() != at->index || page.interior() == at->leaf) return false;
        if (!page.interior()) return rowsWithin(page, *at);
        const QSet<QString> before = childPlaces(TreePage(m_image.filePage(number), number, m_usable), *at);
        // Children above the leaves were read when the tree was placed.
        for (int i = 0; i <= page.cells(); ++i) {
            const quint32 child = page.child(i);
            const Place& place = m_places.value(child);
            if (!place.leaf || m_image.inLog(child)) continue;
            if (before.contains(childPlace(child, place))) continue;
            const TreePage leaf = read(child);
            if (!leaf.valid() || leaf.interior() || leaf.index() != place.index || !rowsWithin(leaf, place))
                return false;
        }
        return true;
    }

private:
    TreePage read(quint32 number) { return TreePage(m_image.page(number), number, m_usable); }

    static QString childPlace(quint32 child, const Place& place)
    {
        return place.index ? QString::number(child)
                           : QStringLiteral("%1 %2 %3").arg(child).arg(place.low).arg(place.high);
    }
    // The children of an interior page with the bounds it gives each: those of the page as
    // the file holds it are known to fit, the file being whole before the log.
    static QSet<QString> childPlaces(const TreePage& page, const Place& own)
    {
        QSet<QString> out;
        if (!page.valid() || !page.interior() || page.index() != own.index) return out;
        qint64 low = own.low;
        for (int i = 0; i <= page.cells(); ++i) {
            Place child {own.index, true, low, own.high};
            if (!own.index && i < page.cells()) {
                const std::optional<qint64> key = page.key(i);
                if (!key) return out;
                child.high = *key;
                low = *key;
            }
            out.insert(childPlace(page.child(i), child));
        }
        return out;
    }

    bool place(quint32 number, const TreePage& page, int level, int depth)
    {
        if (!page.valid() || page.interior() != (level < depth)) return false;
        if (!page.interior()) return true;
        const Place& own = m_places.value(number);
        qint64 low = own.low;
        for (int i = 0; i <= page.cells(); ++i) {
            Place child {own.index, level + 1 == depth, low, own.high};
            if (!own.index && i < page.cells()) {
                const std::optional<qint64> key = page.key(i);
                if (!key || *key <= low || *key > own.high) return false;
                child.high = *key;
                low = *key;
            }
            const quint32 c = page.child(i);
            if (c == 0 || c > m_image.pages() || m_places.contains(c)) return false;
            m_places.insert(c, child);
            if (!child.leaf && !place(c, read(c), level + 1, depth)) return false;
        }
        return true;
    }

    static bool rowsWithin(const TreePage& page, const Place& place)
    {
        if (page.index()) return true;
        qint64 last = place.low;
        for (int i = 0; i < page.cells(); ++i) {
            const std::optional<qint64> key = page.key(i);
            if (!key || *key <= last || *key > place.high) return false;
            last = *key;
        }
        return true;
    }

    PageImage& m_image;
    quint32 m_usable;
    QHash<quint32, Place> m_places;
    QSet<quint32> m_free;
};

// The root pages of the file's trees as SQLite reads them with the log, the list of tables
// included; nullopt when SQLite cannot read them.
std::optional<QList<quint32>> rootPages(const QString& databasePath)
{
    sqlite3* db = nullptr;
    QList<quint32> roots {1};
    bool ok = sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK;
    if (ok) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        GuardConnection(db);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE rootpage > 0", -1, &st, nullptr)
            == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) roots << quint32(sqlite3_column_int64(st, 0));
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    if (!ok) return std::nullopt;
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

}   // namespace

bool LogHeldOpen(const QString& databasePath)
{
    struct stat index { };
    if (::stat(QFile::encodeName(databasePath + QStringLiteral("-shm")).constData(), &index) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray file = QString::asprintf("%02x:%02x:%llu", major(index.st_dev), minor(index.st_dev),
                                              static_cast<unsigned long long>(index.st_ino))
                                .toLatin1();
    // "1: POSIX  ADVISORY  READ 4242 fe:00:10953559 128 128"; a lock waited for has "->" after
    // the number, and is not held.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f[1] == "->" || f[5] != file) continue;
        bool ok = false;
        const qint64 start = f[6].toLongLong(&ok);
        const qint64 end = f[7] == "EOF" ? std::numeric_limits<qint64>::max() : f[7].toLongLong();
        if (ok && start <= kLogIndexLiveByte && kLogIndexLiveByte <= end) return true;
    }
    return false;
}

bool LogPagesFitFile(const QString& databasePath)
{
    // SQLite reads the roots before any file of it is opened here: closing a file the
    // process has open drops the locks SQLite keeps on it.
    const std::optional<QList<quint32>> roots = rootPages(databasePath);
    if (!roots) return false;
    PageImage image;
    if (!image.open(databasePath)) return false;
    const QList<quint32> logged = image.logPages();
    if (logged.isEmpty()) return true;
    // This program's logs never make the file smaller than it stands.
    if (image.pages() < image.filePages()) return false;
    const QByteArray first = image.page(1);
    if (first.size() < kFileHeaderSize || !first.startsWith(QByteArray("SQLite format 3\0", 16))) return false;
    quint32 pageSize = bigEndian(first, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    // Pages of a file that keeps a map of its pages (auto-vacuum) are not read here.
    if (pageSize != image.pageSize() || bigEndian(first, 52, 4) != 0) return false;
    const quint32 usable = image.pageSize() - quint8(first[20]);
    TreeFit fit(image, usable);
    if (!fit.placeFreePages(first)) return false;
    for (quint32 root : *roots)
        if (!fit.placeTree(root)) return false;
    for (quint32 page : logged)
        if (!fit.fits(page)) return false;
    return true;
}

LogCheck SetAsideForeignLog(const QString& databasePath)
{
    LogCheck r;
    const QString log = databasePath + QStringLiteral("-wal");
    const QFileInfo logInfo(log);
    // Where the log cannot be moved nor its index made, the file is not opened for writing either.
    if (!logInfo.isFile() || logInfo.size() < kLogHeaderSize || !ReaderMayOpenWritable(databasePath)) return r;
    // Another counter's, live: it is read as it stands, never looked over.
    if (LogHeldOpen(databasePath)) return r;
    // A log without its magic number holds no frame SQLite would replay.
    const QByteArray logHeader = head(log, kLogHeaderSize);
    if (logHeader.size() < kLogHeaderSize || (bigEndian(logHeader, 0, 4) & ~1u) != 0x377f0682u) return r;
    const quint32 logPageSize = bigEndian(logHeader, 8, 4);
    const QByteArray fileHeader = head(databasePath, kFileHeaderSize);
    quint32 filePageSize = 0;
    if (fileHeader.size() == kFileHeaderSize && fileHeader.startsWith(QByteArray("SQLite format 3\0", 16))) {
        filePageSize = bigEndian(fileHeader, 16, 2);
        if (filePageSize == 1) filePageSize = 65536;
    }
    bool foreign = filePageSize != 0 && filePageSize != logPageSize;
    // What a program that died can have left damaged is the pages of its log.
    if (!foreign && LogPagesFitFile(databasePath)) return r;
    if (!foreign) {
        r.problems = quickCheck(databasePath, false, databasePath);
        // Broken with the log, whole without it: the log is what breaks it.
        if (!r.problems.isEmpty() && quickCheck(ImmutableUri(databasePath), true, databasePath).isEmpty()) {
            foreign = true;
            r.problems.clear();
        }
    }
    if (!foreign) return r;
    QString aside = log + QStringLiteral(".estraneo");
    for (int n = 2; fileOps().exists(aside); ++n) aside = log + QStringLiteral(".estraneo.") + QString::number(n);
    // The look above took its time (the whole file read, at worst): a counter that opened the
    // shop meanwhile writes this log now, and it is left to it.
    if (LogHeldOpen(databasePath)) return r;
    if (!fileOps().rename(log, aside)) fileFailure(QStringLiteral("Impossibile spostare il file < %1 >").arg(log));
    // The index describes the log just moved: SQLite rebuilds it from the file alone.
    removeFile(databasePath + QStringLiteral("-shm"));
    r.setAside = aside;
    return r;
}

}   // namespace objdb

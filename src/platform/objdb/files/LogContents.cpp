#include "LogContents.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

namespace objdb {

namespace {

constexpr qint64 kLogHeaderSize = 32;
constexpr qint64 kFrameHeaderSize = 24;
constexpr quint32 kLogVersion = 3007000;
constexpr qsizetype kStampPreviousAt = 68;   // the header's application id
constexpr qsizetype kStampCurrentAt = 60;   // the header's user version
const QByteArray kFileMagic("SQLite format 3\0", 16);
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

QByteArray readAt(QFile& f, qint64 at, qint64 size)
{
    if (!f.seek(at)) return QByteArray();
    return f.read(size);
}

bool validPageSize(quint32 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The write-ahead log's frames: a page the committed frames hold comes from the last of them.
// The log is read as SQLite recovers it after a crash: frames count up to the last commit
// whose checksums and salts hold. Reads the log once, a frame at a time.
class LogFrames {
public:
    bool open(const QString& logPath)
    {
        m_log.setFileName(logPath);
        if (!m_log.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
        const QByteArray header = readAt(m_log, 0, kLogHeaderSize);
        if (header.size() != kLogHeaderSize) return false;
        const quint32 magic = bigEndian(header, 0, 4);
        if ((magic & ~1u) != 0x377f0682u || bigEndian(header, 4, 4) != kLogVersion) return false;
        m_bigEndianSums = (magic & 1u) != 0;
        const quint32 pageSize = bigEndian(header, 8, 4);
        if (!validPageSize(pageSize)) return false;
        quint32 sums[2] = {0, 0};
        checksum(header.constData(), 24, sums);
        if (sums[0] != bigEndian(header, 24, 4) || sums[1] != bigEndian(header, 28, 4)) return false;
        m_pageSize = pageSize;
        m_salts = header.mid(16, 8);
        m_sums[0] = sums[0];
        m_sums[1] = sums[1];
        return true;
    }

    quint32 pageSize() const { return m_pageSize; }

    // Calls `frame(page, offsetOfData, pagesAfterCommitOrZero)` for each frame that checks,
    // in order, and `commit(pagesAfter)` at the end of each committed transaction. Returns
    // the committed frames (page -> offset of its last committed copy).
    template <typename Frame, typename Commit> QHash<quint32, qint64> read(Frame frame, Commit commit)
    {
        QHash<quint32, qint64> committed, pending;
        quint32 sums[2] = {m_sums[0], m_sums[1]};
        const qint64 frameSize = kFrameHeaderSize + m_pageSize;
        for (qint64 at = kLogHeaderSize; at + frameSize <= m_log.size(); at += frameSize) {
            const QByteArray f = readAt(m_log, at, frameSize);
            if (f.size() != frameSize || f.mid(8, 8) != m_salts) break;
            checksum(f.constData(), 8, sums);
            checksum(f.constData() + kFrameHeaderSize, m_pageSize, sums);
            if (sums[0] != bigEndian(f, 16, 4) || sums[1] != bigEndian(f, 20, 4)) break;
            const quint32 page = bigEndian(f, 0, 4);
            if (page == 0) break;
            pending.insert(page, at + kFrameHeaderSize);
            frame(page, f.mid(kFrameHeaderSize));
            if (const quint32 pagesAfter = bigEndian(f, 4, 4)) {
                for (auto it = pending.cbegin(); it != pending.cend(); ++it) committed.insert(it.key(), it.value());
                pending.clear();
                commit(pagesAfter);
            }
        }
        return committed;
    }

    QByteArray dataAt(qint64 offset) { return readAt(m_log, offset, m_pageSize); }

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

    QFile m_log;
    bool m_bigEndianSums = false;
    quint32 m_pageSize = 0;
    QByteArray m_salts;
    quint32 m_sums[2] = {0, 0};
};

// The file's pages as SQLite reads them with the log. The file's size in pages is what its
// last committed transaction says, but never more than the file and the log's own pages can
// make: a page count a frame merely claims bounds nothing.
class PageImage {
public:
    bool open(const QString& databasePath)
    {
        m_file.setFileName(databasePath);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
        if (!m_log.open(databasePath + QStringLiteral("-wal"))) return false;
        m_pageSize = m_log.pageSize();
        return readLog();
    }
    // The file as it stands, without its log.
    bool openAlone(const QString& databasePath)
    {
        m_file.setFileName(databasePath);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
        m_pageSize = PageSizeOfHeader(readAt(m_file, 0, kFileHeaderSize));
        if (m_pageSize == 0) return false;
        m_pages = m_filePages
            = quint32(std::min<qint64>(m_file.size() / m_pageSize, std::numeric_limits<quint32>::max()));
        return true;
    }

    quint32 pageSize() const { return m_pageSize; }
    quint32 pages() const { return m_pages; }
    quint32 filePages() const { return m_filePages; }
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
        if (auto it = m_frames.constFind(n); it != m_frames.cend()) return m_log.dataAt(*it);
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
    bool readLog()
    {
        m_filePages = quint32(std::min<qint64>(m_file.size() / m_pageSize, std::numeric_limits<quint32>::max()));
        quint32 claimed = m_filePages;
        m_frames = m_log.read([](quint32, const QByteArray&) {}, [&](quint32 after) { claimed = after; });
        quint32 reachable = m_filePages;
        for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it) reachable = std::max(reachable, it.key());
        m_pages = std::min(claimed, reachable);
        return claimed <= reachable;
    }

    QFile m_file;
    LogFrames m_log;
    quint32 m_pageSize = 0;
    quint32 m_pages = 0, m_filePages = 0;
    QHash<quint32, qint64> m_frames;
};

std::optional<quint64> varintAt(const QByteArray& data, qint64& at, qint64 end)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const quint8 b = quint8(data[at++]);
        if (i == 8) return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) return v;
    }
    return std::nullopt;
}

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
        } else if (!varintAt(m_data, at, m_usable)) {
            return std::nullopt;   // the payload's size, before the key
        }
        const std::optional<quint64> v = varintAt(m_data, at, m_usable);
        return v ? std::optional<qint64>(qint64(*v)) : std::nullopt;
    }
    // The fourth column of a table leaf's row, when it is an integer stored on the page
    // itself: the root page of a row of the list of tables.
    std::optional<qint64> fourthInteger(int i) const
    {
        qint64 at = m_pointers[size_t(i)];
        if (interior() || index() || !varintAt(m_data, at, m_usable) || !varintAt(m_data, at, m_usable))
            return std::nullopt;
        const qint64 record = at;
        const std::optional<quint64> headerSize = varintAt(m_data, at, m_usable);
        if (!headerSize || *headerSize > quint64(m_usable - record)) return std::nullopt;
        qint64 body = record + qint64(*headerSize);
        for (int column = 0; column < 4; ++column) {
            const std::optional<quint64> type = varintAt(m_data, at, record + qint64(*headerSize));
            if (!type) return std::nullopt;
            const qint64 size = *type >= 12 ? qint64((*type - 12) / 2)
                : *type == 7                ? 8
                : *type == 5                ? 6
                : *type == 6                ? 8
                : *type >= 1 && *type <= 4  ? qint64(*type)
                                            : 0;
            // A column that runs past the page (sizes read from a page may claim anything):
            // the integer is not on the page.
            if (size > m_usable - body) return std::nullopt;
            if (column == 3) {
                if (*type < 1 || *type > 6) return std::nullopt;
                // Two's complement, sign first: shifted as unsigned.
                quint64 v = quint64(qint64(qint8(m_data[body])));
                for (qint64 b = 1; b < size; ++b) v = (v << 8) | quint8(m_data[body + b]);
                return qint64(v);
            }
            body += size;
        }
        return std::nullopt;
    }

private:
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

    // The root pages of the file's trees, read from the list of tables as the log leaves it.
    std::optional<QList<quint32>> roots()
    {
        QList<quint32> out {1};
        QList<quint32> todo {1};
        QSet<quint32> seen;
        while (!todo.isEmpty()) {
            const quint32 n = todo.takeLast();
            if (n == 0 || n > m_image.pages() || seen.contains(n)) return std::nullopt;
            seen.insert(n);
            const TreePage page = read(n);
            if (!page.valid() || page.index()) return std::nullopt;
            for (int i = 0; i < page.cells(); ++i) {
                if (page.interior()) {
                    todo << page.child(i);
                    continue;
                }
                const std::optional<qint64> root = page.fourthInteger(i);
                if (root && *root > 0 && *root <= qint64(m_image.pages())) out << quint32(*root);
            }
            if (page.interior()) todo << page.child(page.cells());
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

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

    // The file's list of free pages, which hold nothing a tree reads. A list that comes back
    // to a page it passed, or runs longer than the file, is no list.
    bool placeFreePages(const QByteArray& first)
    {
        quint32 trunk = bigEndian(first, 32, 4);
        QSet<quint32> trunks;
        while (trunk != 0) {
            if (trunk > m_image.pages() || trunks.contains(trunk)) return false;
            trunks.insert(trunk);
            m_free.insert(trunk);
            const QByteArray t = m_image.page(trunk);
            if (t.size() < qsizetype(m_usable)) return false;
            const quint32 leaves = bigEndian(t, 4, 4);
            if (leaves > m_usable / 4 - 2) return false;
            for (quint32 i = 0; i < leaves; ++i) m_free.insert(bigEndian(t, 8 + 4 * i, 4));
            if (quint32(m_free.size()) > m_image.pages()) return false;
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

}   // namespace

FileStamp StampOfHeader(const QByteArray& page1)
{
    if (page1.size() < kFileHeaderSize) return {};
    return {bigEndian(page1, kStampPreviousAt, 4), bigEndian(page1, kStampCurrentAt, 4)};
}

quint32 PageSizeOfHeader(const QByteArray& header)
{
    if (header.size() < kFileHeaderSize || !header.startsWith(kFileMagic)) return 0;
    const quint32 size = bigEndian(header, 16, 2);
    return size == 1 ? 65536 : (validPageSize(size) ? size : 0);
}

bool WriteAheadLogHeader(const QByteArray& header)
{
    return header.size() >= kFileHeaderSize && quint8(header[18]) == 2;
}

WriteAheadLog ReadWriteAheadLog(const QString& logPath)
{
    WriteAheadLog out;
    LogFrames frames;
    if (!frames.open(logPath)) return out;
    out.valid = true;
    out.pageSize = frames.pageSize();
    std::optional<FileStamp> pendingPage1;
    const QHash<quint32, qint64> committed = frames.read(
        [&](quint32 page, const QByteArray& data) {
            if (page == 1) pendingPage1 = StampOfHeader(data);
        },
        [&](quint32) {
            ++out.transactions;
            if (!pendingPage1) return;
            out.stamps << *pendingPage1;
            if (!out.startedFrom) out.startedFrom = pendingPage1->previous;
            pendingPage1.reset();
        });
    out.pages = int(committed.size());
    return out;
}

RollbackJournal ReadRollbackJournal(const QString& journalPath)
{
    RollbackJournal out;
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return out;
    const QByteArray header = readAt(f, 0, 28);
    out.hot = !header.isEmpty() && header[0] != '\0';
    if (header.size() < 28 || !header.startsWith(kJournalMagic)) return out;
    const quint32 records = bigEndian(header, 8, 4);
    const quint32 nonce = bigEndian(header, 12, 4);
    out.initialPages = bigEndian(header, 16, 4);
    const quint32 sector = bigEndian(header, 20, 4);
    out.pageSize = bigEndian(header, 24, 4);
    if (!validPageSize(out.pageSize) || sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0) return out;
    out.valid = true;
    // The first segment's records, as many as the file holds (a journal not synced yet says 0
    // but may hold them all the same: its first record still names what it was written for).
    const qint64 recordSize = 8 + qint64(out.pageSize);
    const qint64 held = (f.size() - sector) / recordSize;
    const qint64 count = records == 0 || records == 0xffffffffu ? held : std::min<qint64>(records, held);
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray r = readAt(f, sector + i * recordSize, recordSize);
        if (r.size() != recordSize) break;
        quint32 sum = nonce;
        for (qint64 at = qint64(out.pageSize) - 200; at > 0; at -= 200) sum += quint8(r[4 + at]);
        if (sum != bigEndian(r, 4 + out.pageSize, 4)) break;
        ++out.pages;
        if (bigEndian(r, 0, 4) == 1 && !out.page1) out.page1 = r.mid(4, out.pageSize);
    }
    return out;
}

LogFit WriteAheadLogFits(const WriteAheadLog& log, const FileStamp& file)
{
    if (!log.valid || log.transactions == 0) return LogFit::Own;   // SQLite replays nothing of it
    // Only the library moves the stamp: a log whose every transaction left page 1 stamped as
    // the file is (another tool's, or an earlier version's, on this file or a copy of it)
    // tells nothing of the file it was written for.
    if (std::all_of(log.stamps.begin(), log.stamps.end(), [&](const FileStamp& s) { return s == file; }))
        return LogFit::Unknown;
    // The stamps follow each other: a transaction of another tool leaves them as they were.
    for (qsizetype i = 1; i < log.stamps.size(); ++i) {
        const FileStamp& before = log.stamps[i - 1];
        const FileStamp& s = log.stamps[i];
        if (s != before && s.previous != before.current) return LogFit::Foreign;
    }
    if (log.startedFrom == file.current) return LogFit::Own;
    for (const FileStamp& s : log.stamps)
        if (s.current == file.current) return LogFit::Own;
    return LogFit::Foreign;
}

LogFit JournalFits(const RollbackJournal& journal, const QByteArray& fileHeader)
{
    const FileStamp file = StampOfHeader(fileHeader);
    if (!journal.page1) {
        // Every transaction of the library changes page 1 first: a journal without it is
        // another tool's, whose transaction left page 1 as it found it, the file's size with
        // it. Played back it only puts pages back, unless it would cut the file short of the
        // size its header still holds: no transaction of this file can have left that.
        return journal.initialPages >= bigEndian(fileHeader, 28, 4) ? LogFit::Unknown : LogFit::Foreign;
    }
    const FileStamp before = StampOfHeader(*journal.page1);
    if (before.unstamped() && file.unstamped()) return LogFit::Unknown;
    // Page 1 is the first page a transaction of the library changes: the file now holds it as
    // the transaction found it, or as the transaction made it.
    return before.current == file.current || before.current == file.previous ? LogFit::Own : LogFit::Foreign;
}

namespace {

// Every tree of the image placed from its root, the free pages listed.
std::optional<TreeFit> placedTrees(PageImage& image)
{
    const QByteArray first = image.page(1);
    if (PageSizeOfHeader(first) != image.pageSize()) return std::nullopt;
    // Pages of a file that keeps a map of its pages (auto-vacuum) are not read here.
    if (bigEndian(first, 52, 4) != 0) return std::nullopt;
    const quint32 usable = image.pageSize() - quint8(first[20]);
    std::optional<TreeFit> fit(std::in_place, image, usable);
    const std::optional<QList<quint32>> roots = fit->roots();
    if (!roots || !fit->placeFreePages(first)) return std::nullopt;
    for (quint32 root : *roots)
        if (!fit->placeTree(root)) return std::nullopt;
    return fit;
}

}   // namespace

bool FileTreesPlace(const QString& databasePath)
{
    PageImage image;
    return image.openAlone(databasePath) && placedTrees(image).has_value();
}

bool LogPagesFitFile(const QString& databasePath)
{
    PageImage image;
    if (!image.open(databasePath)) return false;
    const QList<quint32> logged = image.logPages();
    if (logged.isEmpty()) return true;
    // This program's logs never make the file smaller than it stands.
    if (image.pages() < image.filePages()) return false;
    std::optional<TreeFit> fit = placedTrees(image);
    if (!fit) return false;
    for (quint32 page : logged)
        if (!fit->fits(page)) return false;
    return true;
}

QString LogWorkText(const QString& logPath)
{
    const QFileInfo info(logPath);
    const QString when = QLocale().toString(info.lastModified(), QStringLiteral("dd/MM/yyyy HH:mm"));
    const WriteAheadLog log = ReadWriteAheadLog(logPath);
    if (log.valid)
        return QStringLiteral("%1 transazioni confermate (%2 pagine), l'ultima scritta il %3")
            .arg(log.transactions)
            .arg(log.pages)
            .arg(when);
    const RollbackJournal journal = ReadRollbackJournal(logPath);
    if (journal.valid)
        return QStringLiteral("le pagine originali (%1) di una transazione interrotta, scritte il %2")
            .arg(journal.pages)
            .arg(when);
    return QStringLiteral("%1 byte, scritti il %2").arg(info.size()).arg(when);
}

}   // namespace objdb

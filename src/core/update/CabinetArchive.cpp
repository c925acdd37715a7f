// libgcab pulls in GLib, whose headers use names Qt turns into keywords: include it first.
#include <libgcab.h>

#include "CabinetArchive.h"
#include "base/AppError.h"
#include "base/FileOps.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>

namespace {

const QString kSource = QStringLiteral("Cabinet");

template <typename T> struct GUnref {
    void operator()(T* p) const
    {
        if (p) g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GUnref<T>>;

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error) g_error_free(error);
    }
    QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

[[noreturn]] void fail(const QString& text) { throw AppError(AppError::kFileNotFound, kSource, text); }

// Entries of a loaded cabinet, in stored order.
template <typename F> void forEachFile(GCabCabinet* cab, F f)
{
    GPtrArray* folders = gcab_cabinet_get_folders(cab);
    for (guint i = 0; folders && i < folders->len; ++i) {
        // The list is a copy made for the caller (the files stay the folder's): two lists
        // lost on every package read.
        std::unique_ptr<GSList, decltype(&g_slist_free)> files(
            gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i))), &g_slist_free);
        for (GSList* l = files.get(); l; l = l->next) f(GCAB_FILE(l->data));
    }
}

}   // namespace

bool CabinetArchive::isSafeEntryName(const QString& name)
{
    if (name.isEmpty()) return false;
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/')) return false;
    if (n.size() >= 2 && n[1] == u':') return false;   // a drive
    for (const QString& part : n.split(u'/')) {
        if (part == QStringLiteral("..")) return false;
    }
    // "." and "./." name the folder itself, not a file in it.
    return !n.endsWith(u'/') && QDir::cleanPath(n) != QStringLiteral(".");
}

namespace {

// A cabinet with its headers read; the stream stays open for the unpacking.
struct Loaded {
    GPtr<GFileInputStream> stream;
    GPtr<GCabCabinet> cab;
};

Loaded load(const QString& cabinetPath)
{
    ErrorHolder err;
    Loaded l;
    GPtr<GFile> file(g_file_new_for_path(QFile::encodeName(cabinetPath).constData()));
    l.stream.reset(g_file_read(file.get(), nullptr, &err.error));
    if (!l.stream) fail(QStringLiteral("Impossibile leggere ") + cabinetPath + QStringLiteral(": ") + err.text());
    l.cab.reset(gcab_cabinet_new());
    if (!gcab_cabinet_load(l.cab.get(), G_INPUT_STREAM(l.stream.get()), nullptr, &err.error))
        fail(QStringLiteral("Archivio CAB non valido ") + cabinetPath + QStringLiteral(": ") + err.text());
    return l;
}

qint64 declaredSize(GCabCabinet* cab)
{
    qint64 total = 0;
    forEachFile(cab, [&](GCabFile* f) { total += qint64(gcab_file_get_size(f)); });
    return total;
}

struct Unpacking {
    QHash<GCabFile*, QByteArray> names;   // where each entry goes, under the folder
};

gboolean nameEntry(GCabFile* file, gpointer data)
{
    const auto* unpacking = static_cast<const Unpacking*>(data);
    const auto it = unpacking->names.constFind(file);
    if (it == unpacking->names.constEnd()) return FALSE;
    gcab_file_set_extract_name(file, it->constData());
    return TRUE;
}

}   // namespace

QString CabinetArchive::tooLargeText(const QString& cabinetPath, qint64 bytes, bool unpacked)
{
    const auto mb = [](qint64 n) { return QString::number((n + (1 << 20) - 1) >> 20); };
    return QStringLiteral("Il pacchetto di aggiornamento è troppo grande%1: %2 MB, al massimo %3 MB.\r\r"
                          "L'aggiornamento non è stato installato.\r\rFILE: %4")
        .arg(unpacked ? QStringLiteral(" una volta estratto") : QString(), mb(bytes), mb(kMaxUnpackedBytes),
             cabinetPath);
}

QStringList CabinetArchive::names(const QString& cabinetPath)
{
    const Loaded l = load(cabinetPath);
    QStringList out;
    forEachFile(l.cab.get(), [&](GCabFile* f) { out << QString::fromUtf8(gcab_file_get_name(f)); });
    return out;
}

qint64 CabinetArchive::unpackedSize(const QString& cabinetPath) { return declaredSize(load(cabinetPath).cab.get()); }

QStringList CabinetArchive::extract(const QString& cabinetPath, const QString& folder)
{
    const Loaded l = load(cabinetPath);
    const qint64 total = declaredSize(l.cab.get());
    if (total > kMaxUnpackedBytes) fail(tooLargeText(cabinetPath, total, true));

    struct Planned {
        GCabFile* file;
        QString name;
        QString relative;
        QString target;
    };
    QList<Planned> entries;
    forEachFile(l.cab.get(), [&](GCabFile* f) {
        entries.append({f, QString::fromUtf8(gcab_file_get_name(f)), QString(), QString()});
    });
    const auto refuse = [&](const Planned& e) {
        fail(QStringLiteral("Voce non ammessa nell'archivio ") + cabinetPath + QStringLiteral(": ") + e.name);
    };
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    for (Planned& e : entries) {
        if (!isSafeEntryName(e.name)) refuse(e);
        e.relative = QDir::cleanPath(QString(e.name).replace(u'\\', u'/'));
        e.target = root + u'/' + e.relative;
        if (e.relative.startsWith(QStringLiteral("../")) || e.relative == QStringLiteral("..")) refuse(e);
    }
    // Every target is checked before the first write, so a package that cannot be unpacked
    // whole leaves nothing: an entry that is the folder of another (or an existing folder)
    // would fail half-way, and a link already in the folder could lead outside it.
    QSet<QString> files;
    for (const Planned& e : entries) files.insert(e.target);
    for (const Planned& e : entries) {
        if (QFileInfo(e.target).isDir()) refuse(e);
        for (qsizetype slash = e.target.indexOf(u'/', root.size() + 1); slash > 0;
             slash = e.target.indexOf(u'/', slash + 1)) {
            const QString above = e.target.left(slash);
            const QFileInfo info(above);
            if (files.contains(above) || info.isSymLink() || (info.exists() && !info.isDir())) refuse(e);
        }
        if (QFileInfo(e.target).isSymLink()) refuse(e);
    }

    if (!fileOps().mkpath(folder)) fail(fileOps().lastError());
    Unpacking unpacking;
    for (const Planned& e : entries) unpacking.names.insert(e.file, QFile::encodeName(e.relative));
    ErrorHolder err;
    GPtr<GFile> into(g_file_new_for_path(QFile::encodeName(root).constData()));
    // Straight to the files, a block at a time: a package is never unpacked into memory.
    if (!gcab_cabinet_extract_simple(l.cab.get(), into.get(), nameEntry, &unpacking, nullptr, &err.error)) {
        for (const Planned& e : entries) QFile::remove(e.target);
        fail(QStringLiteral("Estrazione non riuscita da ") + cabinetPath + QStringLiteral(": ") + err.text());
    }
    QStringList written;
    for (const Planned& e : entries) {
        if ((gcab_file_get_attributes(e.file) & GCAB_FILE_ATTRIBUTE_EXEC) != 0)
            QFile::setPermissions(e.target, QFile::permissions(e.target) | QFile::ExeOwner);
        written << e.target;
    }
    return written;
}

void CabinetArchive::write(const QString& cabinetPath, const QList<Entry>& entries)
{
    ErrorHolder err;
    GPtr<GCabCabinet> cab(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    for (const Entry& e : entries) {
        GBytes* bytes = g_bytes_new(e.data.constData(), gsize(e.data.size()));
        GPtr<GCabFile> file(gcab_file_new_with_bytes(e.name.toUtf8().constData(), bytes));
        g_bytes_unref(bytes);
        if (e.executable) gcab_file_set_attributes(file.get(), GCAB_FILE_ATTRIBUTE_EXEC);
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &err.error))
            fail(QStringLiteral("Impossibile aggiungere ") + e.name + QStringLiteral(": ") + err.text());
    }
    if (!gcab_cabinet_add_folder(cab.get(), folder.get(), &err.error)) fail(err.text());
    GPtr<GFile> file(g_file_new_for_path(QFile::encodeName(cabinetPath).constData()));
    GPtr<GFileOutputStream> stream(g_file_replace(file.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &err.error));
    if (!stream) fail(QStringLiteral("Impossibile scrivere ") + cabinetPath + QStringLiteral(": ") + err.text());
    const bool ok
        = gcab_cabinet_write_simple(cab.get(), G_OUTPUT_STREAM(stream.get()), nullptr, nullptr, nullptr, &err.error);
    g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, nullptr);
    if (!ok) fail(QStringLiteral("Impossibile scrivere ") + cabinetPath + QStringLiteral(": ") + err.text());
}

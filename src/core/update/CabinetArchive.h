#pragma once
// Cabinet files (the update packages) read and written through libgcab. An entry whose name
// is absolute, carries a drive or climbs out with ".." is never written: the whole package
// is refused before anything lands on disk. A package is never held in memory: its entries
// are listed from its headers and unpacked straight to disk, a block at a time.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CabinetArchive {
public:
    struct Entry {
        QString name;   // as stored, folders separated by "\"
        QByteArray data;
        bool executable = false;   // the cabinet's "run after extraction" attribute
    };

    // The largest unpacked size accepted: an update of the program is a few tens of MB, and
    // a package that would fill the disk (900 MB of zeros pack into 1.5 MB) is no update.
    static constexpr qint64 kMaxUnpackedBytes = qint64(512) << 20;

    // The entry names, from the headers alone. Raises AppError when the file is no readable
    // cabinet.
    static QStringList names(const QString& cabinetPath);
    // The size of every entry unpacked, added up, as the headers declare it.
    static qint64 unpackedSize(const QString& cabinetPath);
    // Unpacks into `folder` (created when missing) and returns the written paths. Raises
    // AppError naming the first unsafe entry, or the first that cannot be written beside the
    // others (a file that is also another entry's folder), or saying that the package is
    // larger than kMaxUnpackedBytes unpacked, with nothing written.
    static QStringList extract(const QString& cabinetPath, const QString& folder);
    // Writes a cabinet of the entries (compressed); raises AppError on failure.
    static void write(const QString& cabinetPath, const QList<Entry>& entries);

    // A relative name without "..", drive or leading separator ("\" and "/" both separate).
    static bool isSafeEntryName(const QString& name);
    // "Il pacchetto di aggiornamento è troppo grande ...": what the operator is told of a
    // package of `bytes` (its file, or what it unpacks to) past kMaxUnpackedBytes.
    static QString tooLargeText(const QString& cabinetPath, qint64 bytes, bool unpacked);
};

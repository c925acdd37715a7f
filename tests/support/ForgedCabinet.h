#pragma once
// A cabinet file laid out byte by byte, one uncompressed entry whose header declares the size
// the test wants: a forged package that claims to unpack to far more than it holds, without
// the test making (or the disk holding) that much.
#include <QByteArray>
#include <QtEndian>

namespace forgedcab {

inline void put16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

inline void put32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// The data block's checksum of the format: the bytes taken four at a time, little-endian,
// XORed; a tail of one to three bytes taken first byte highest.
inline quint32 checksum(const QByteArray& bytes, quint32 seed)
{
    quint32 sum = seed;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype whole = bytes.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum ^= quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 | quint32(p[i + 3]) << 24;
    quint32 tail = 0;
    for (qsizetype i = whole; i < bytes.size(); ++i) tail = tail << 8 | p[i];
    return sum ^ tail;
}

// One folder without compression, one entry `name` declaring `declaredSize` bytes, one data
// block holding `data`.
inline QByteArray cabinet(const QByteArray& name, quint32 declaredSize, const QByteArray& data)
{
    constexpr quint32 kHeader = 36, kFolder = 8;
    const quint32 fileEntry = 16 + quint32(name.size()) + 1;
    const quint32 dataStart = kHeader + kFolder + fileEntry;
    const quint32 total = dataStart + 8 + quint32(data.size());
    QByteArray b("MSCF");
    put32(b, 0);
    put32(b, total);
    put32(b, 0);
    put32(b, kHeader + kFolder);   // the first entry
    put32(b, 0);
    b.append(char(3)).append(char(1));   // version 1.3
    put16(b, 1);   // folders
    put16(b, 1);   // entries
    put16(b, 0);   // flags
    put16(b, 0);   // set
    put16(b, 0);   // number in the set
    put32(b, dataStart);   // the folder's first block
    put16(b, 1);   // blocks
    put16(b, 0);   // no compression
    put32(b, declaredSize);
    put32(b, 0);   // offset in the folder
    put16(b, 0);   // folder
    put16(b, 0x3A21);   // 2009-01-01
    put16(b, 0);
    put16(b, 0x20);   // archive
    b.append(name).append('\0');
    QByteArray sizes;
    put16(sizes, quint16(data.size()));
    put16(sizes, quint16(data.size()));
    put32(b, checksum(sizes, checksum(data, 0)));
    b.append(sizes);
    b.append(data);
    return b;
}

}   // namespace forgedcab

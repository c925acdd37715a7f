#include "base/AppError.h"
#include "core/update/CabinetArchive.h"
#include "ForgedCabinet.h"
#include "TestEnvironment.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

QStringList filesUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

TEST(CabinetArchive, WrittenEntriesComeBackUnpacked)
{
    const QString dir = testenv::newDir(QStringLiteral("cab"));
    const QString cab = dir + QStringLiteral("/package.cab");
    QByteArray big;
    for (int i = 0; i < 20000; ++i) big += QByteArray::number(i) + ' ';
    CabinetArchive::write(cab,
                          {{QStringLiteral("SETUP.BAT"), "echo ok\n", true},
                           {QStringLiteral("files\\data.bin"), big, false},
                           {QStringLiteral("vuoto.txt"), QByteArray(), false}});
    EXPECT_EQ(
        CabinetArchive::names(cab),
        (QStringList {QStringLiteral("SETUP.BAT"), QStringLiteral("files\\data.bin"), QStringLiteral("vuoto.txt")}));

    const QString target = dir + QStringLiteral("/out");
    const QStringList written = CabinetArchive::extract(cab, target);
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(testenv::readFile(target + QStringLiteral("/SETUP.BAT")), QByteArray("echo ok\n"));
    EXPECT_EQ(testenv::readFile(target + QStringLiteral("/files/data.bin")), big);
    EXPECT_EQ(testenv::readFile(target + QStringLiteral("/vuoto.txt")), QByteArray());
    EXPECT_TRUE(QFile::permissions(target + QStringLiteral("/SETUP.BAT")) & QFile::ExeOwner);
}

TEST(CabinetArchive, EntryNamesThatLeaveTheFolderAreRefused)
{
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"SETUP.BAT", true}, {"sub\\setup.exe", true},
        {"a/b/c.txt", true}, {"..name", true},
        {"a..b\\c", true},   {"../x", false},
        {"..\\x", false},    {"/etc/x", false},
        {"\\x", false},      {"C:\\x", false},
        {"c:x", false},      {"sub\\..\\..\\x", false},
        {"a/../x", false},   {"..", false},
        {"", false},         {"dir\\", false},
        {".", false},        {".\\.", false},
        {"sub\\.", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CabinetArchive::isSafeEntryName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST(CabinetArchive, UnsafePackageWritesNothingAtAll)
{
    // "." named the folder itself and was only found out after the entries before it were written.
    for (const char* bad : {"../x", "sub\\..\\..\\x", "/x", ".", ".\\."}) {
        SCOPED_TRACE(bad);
        const QString dir = testenv::newDir(QStringLiteral("cab"));
        const QString cab = dir + QStringLiteral("/evil.cab");
        // The good entry comes first: it must not be written either.
        CabinetArchive::write(
            cab, {{QStringLiteral("SETUP.BAT"), "echo ok\n", false}, {QString::fromLatin1(bad), "escaped", false}});
        const QString target = dir + QStringLiteral("/deep/out");
        try {
            CabinetArchive::extract(cab, target);
            ADD_FAILURE() << "extracted";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description.contains(QStringLiteral("Voce non ammessa"))) << e.description.toStdString();
        }
        EXPECT_EQ(filesUnder(dir), QStringList {cab});
    }
}

TEST(CabinetArchive, EntriesThatCannotAllBeWrittenWriteNone)
{
    const QList<QStringList> packages = {
        {QStringLiteral("a"), QStringLiteral("a\\b")},   // a file, then a file inside it
        {QStringLiteral("a\\b"), QStringLiteral("a")},   // a folder, then a file of its name
        {QStringLiteral("x\\y\\z"), QStringLiteral("x/y")},
    };
    for (const QStringList& names : packages) {
        SCOPED_TRACE(names.join(u' ').toStdString());
        const QString dir = testenv::newDir(QStringLiteral("cab"));
        const QString cab = dir + QStringLiteral("/clash.cab");
        QList<CabinetArchive::Entry> entries {{QStringLiteral("SETUP.BAT"), "echo ok\n", false}};
        for (const QString& name : names) entries.append({name, "data", false});
        CabinetArchive::write(cab, entries);
        EXPECT_THROW(CabinetArchive::extract(cab, dir + QStringLiteral("/out")), AppError);
        EXPECT_EQ(filesUnder(dir), QStringList {cab});
    }
}

TEST(CabinetArchive, ALinkInTheFolderLeadsNowhere)
{
    const QString dir = testenv::newDir(QStringLiteral("cab"));
    const QString outside = testenv::newDir(QStringLiteral("outside"));
    const QString target = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/link")));
    const QString cab = dir + QStringLiteral("/link.cab");
    CabinetArchive::write(cab, {{QStringLiteral("link\\evil.txt"), "escaped", false}});
    EXPECT_THROW(CabinetArchive::extract(cab, target), AppError);
    EXPECT_EQ(filesUnder(outside), QStringList());
}

TEST(CabinetArchive, ReadingKeepsNoMemory)
{
    // Every read lost the lists of entries it walked; the update check reads packages again
    // and again while the program runs.
    const QString dir = testenv::newDir(QStringLiteral("cab"));
    const QString cab = dir + QStringLiteral("/package.cab");
    CabinetArchive::write(
        cab, {{QStringLiteral("SETUP.BAT"), "echo ok\n", true}, {QStringLiteral("files\\data.bin"), "data", false}});
    const auto readHeaders = [&] {
        (void)CabinetArchive::names(cab);
        (void)CabinetArchive::unpackedSize(cab);
    };
    for (int i = 0; i < 100; ++i) readHeaders();
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 3000; ++i) readHeaders();
    const size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 32 * 1024) << "heap grew from " << before << " to " << after;
}

TEST(CabinetArchive, OtherFilesAreNoCabinet)
{
    const QString dir = testenv::newDir(QStringLiteral("cab"));
    const QString notCab = dir + QStringLiteral("/text.cab");
    QFile f(notCab);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MSCF but not really a cabinet at all");
    f.close();
    EXPECT_THROW(CabinetArchive::names(notCab), AppError);
    EXPECT_THROW(CabinetArchive::names(dir + QStringLiteral("/missing.cab")), AppError);
    EXPECT_THROW(CabinetArchive::extract(notCab, dir + QStringLiteral("/out")), AppError);
    EXPECT_EQ(filesUnder(dir), QStringList {notCab});
}

TEST(CabinetArchive, WhatTheHeadersDeclareBoundsWhatIsUnpacked)
{
    // A forged package claims sizes its data does not hold: past the limit it is refused from
    // its headers alone (900 MB of zeros pack into 1.5 MB, and were unpacked into memory
    // twice over); under it, an entry never grows past its declared size on disk, and one
    // whose data falls short leaves nothing.
    struct Case {
        quint32 declared;
        int dataBytes;
        const char* outcome;   // "refused", "failed" or the bytes unpacked
    };
    const Case cases[] = {
        {quint32(CabinetArchive::kMaxUnpackedBytes) + 1, 100, "refused"},
        {900000000u, 100, "refused"},
        {quint32(CabinetArchive::kMaxUnpackedBytes), 100, "failed"},
        {10, 1000, "10"},
        {100, 100, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        const QString dir = testenv::newDir(QStringLiteral("cab"));
        const QString cab = dir + QStringLiteral("/forged.cab");
        testenv::writeFile(cab, forgedcab::cabinet("SETUP.BAT", c.declared, QByteArray(c.dataBytes, 'z')));
        EXPECT_EQ(CabinetArchive::names(cab), QStringList {QStringLiteral("SETUP.BAT")});
        EXPECT_EQ(CabinetArchive::unpackedSize(cab), qint64(c.declared));
        const QString target = dir + QStringLiteral("/out");
        const std::string outcome = c.outcome;
        try {
            const QStringList written = CabinetArchive::extract(cab, target);
            EXPECT_EQ(written, QStringList {target + QStringLiteral("/SETUP.BAT")});
            EXPECT_EQ(QString::number(testenv::readFile(written.value(0)).size()).toStdString(), outcome);
        } catch (const AppError& e) {
            if (outcome == "refused")
                EXPECT_EQ(e.description, CabinetArchive::tooLargeText(cab, c.declared, true));
            else
                EXPECT_EQ(outcome, "failed") << e.description.toStdString();
            EXPECT_EQ(filesUnder(dir), QStringList {cab});
        }
    }
    EXPECT_EQ(CabinetArchive::tooLargeText(QStringLiteral("/u/p.cab"), 900000000, true),
              QStringLiteral("Il pacchetto di aggiornamento è troppo grande una volta estratto: 859 MB, al massimo 512 "
                             "MB.\r\rL'aggiornamento non è stato installato.\r\rFILE: /u/p.cab"));
}

}   // namespace

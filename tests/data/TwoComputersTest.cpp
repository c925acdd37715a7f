// Two counters on two computers sharing the shop's folder, each the developer's tool run as the
// program runs, with its own settings. A process played as another computer (the library
// OtherComputer.cpp preloaded) keeps its maps of a log's index to itself, as two computers
// share no memory, while the files and their locks are shared as on a network share.
#if defined(MV_MVTOOL_EXE) && defined(MV_OTHER_COMPUTER_LIB)
#include "TestEnvironment.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// A computer of the shop: its own settings, the shop's folder shared.
struct Computer {
    QProcessEnvironment env;

    std::unique_ptr<QProcess> start(const QStringList& args) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(MV_MVTOOL_EXE), args);
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    // Runs the tool to its end: its status and what it printed.
    std::pair<int, QString> run(const QStringList& args, const QByteArray& input = {}) const
    {
        auto p = start(args);
        p->write(input);
        p->closeWriteChannel();
        if (!p->waitForFinished(180000)) return {-1, QStringLiteral("did not finish")};
        return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, QString::fromUtf8(p->readAll())};
    }
};

// `other`: played as another computer; `accessMode`: its "Accesso ai dati".
Computer computer(const QString& name, const QString& shopFolder, int accessMode, bool other)
{
    Computer c;
    c.env = QProcessEnvironment::systemEnvironment();
    const QString home = testenv::newDir(name);
    c.env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    c.env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    c.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (other) c.env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MV_OTHER_COMPUTER_LIB));
    for (const QString& setting : {QStringLiteral("Configuration/AccessMode=%1").arg(accessMode),
                                   QStringLiteral("Configuration/RootDir=%1").arg(shopFolder)}) {
        const auto [status, out] = c.run({QStringLiteral("config-set"), setting});
        EXPECT_EQ(status, 0) << out.toStdString();
    }
    return c;
}

// Hands the lines to a running tool (which reads them as they come), whole.
void send(QProcess& p, const QByteArray& lines)
{
    p.write(lines);
    while (p.bytesToWrite() > 0 && p.waitForBytesWritten(30000)) { }
}

QByteArray saleOf(int lines)
{
    QByteArray sale = "new Vendite\nsave\nlist Articoli\n";
    for (int i = 0; i < lines; ++i) sale += "new ScaricoArticoli\nparent PANE\nsave\n";
    return sale;
}

// Read as it stands, after every program on it has ended.
QString scalar(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

class TwoComputers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testenv::newDir("shop-folder");
        path = folder + QStringLiteral("/Mirtavolia.mdb");
    }
    // The shop with 1,000 pieces of PANE, made by the computer given.
    void makeShop(const Computer& c)
    {
        ASSERT_EQ(c.run({QStringLiteral("db-init"), path}).first, 0);
        const auto [status, out] = c.run(
            {QStringLiteral("run"), path},
            "new Articoli\nset Codice=PANE\nset Descrizione=Pane\nset PrezzoVendita=3\nset ValoreScorta=1000\nsave\n");
        ASSERT_EQ(status, 0) << out.toStdString();
    }
    QString stock() const
    {
        return scalar(path, "SELECT CAST(ValoreScorta AS INTEGER) FROM Articoli WHERE Codice='PANE'");
    }
    QString lines() const { return scalar(path, "SELECT count(*) FROM ScaricoArticoli"); }
    // Waits until the file holds `n` sale lines (another program is storing them).
    void waitForLines(int n) const
    {
        QElapsedTimer waited;
        waited.start();
        while (lines().toInt() < n && waited.elapsed() < 120000) QThread::msleep(50);
        ASSERT_GE(lines().toInt(), n);
    }
    void expectWhole() const { EXPECT_EQ(scalar(path, "PRAGMA integrity_check"), QStringLiteral("ok")); }

    QString folder, path;
};

// The README's two counters, five rounds, on two computers in "Multiutente": each round takes
// exactly 200, both runs end with status 0, every line is stored.
TEST_F(TwoComputers, EachSellingAHundredPiecesTakesExactlyTwoHundredARound)
{
    const Computer first = computer("first", folder, 1, true);
    const Computer second = computer("second", folder, 1, true);
    makeShop(first);
    const QByteArray sale = saleOf(100) + "up\nsave\n";
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        auto a = first.start({QStringLiteral("run"), path});
        auto b = second.start({QStringLiteral("run"), path});
        for (QProcess* p : {a.get(), b.get()}) {
            p->write(sale);
            p->closeWriteChannel();
        }
        for (QProcess* p : {a.get(), b.get()}) {
            ASSERT_TRUE(p->waitForFinished(180000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        }
        EXPECT_EQ(stock(), QString::number(1000 - 200 * round));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    }
    EXPECT_EQ(lines(), QStringLiteral("1000"));
    expectWhole();
}

// A counter killed in the middle of a sale while the other sells: the dead one's sale is given
// up at the next opening of the shop, the other's is whole.
TEST_F(TwoComputers, ACounterKilledInASaleLosesItsSaleAndNothingOfTheOthers)
{
    const Computer first = computer("killed", folder, 1, true);
    const Computer second = computer("selling", folder, 1, true);
    makeShop(first);
    auto dying = first.start({QStringLiteral("run"), path});
    send(*dying, saleOf(40));
    waitForLines(40);
    auto selling = second.start({QStringLiteral("run"), path});
    selling->write(saleOf(100) + "up\nsave\n");
    selling->closeWriteChannel();
    QThread::msleep(200);
    dying->kill();
    dying->waitForFinished(30000);
    ASSERT_TRUE(selling->waitForFinished(180000));
    EXPECT_EQ(selling->exitCode(), 0) << selling->readAll().toStdString();

    // The next opening of the working database gives the dead counter's sale up.
    const auto [status, out] = first.run({QStringLiteral("reminders")});
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_EQ(stock(), QStringLiteral("900"));
    EXPECT_EQ(lines(), QStringLiteral("100"));
    EXPECT_EQ(scalar(path, "SELECT count(*) FROM Vendite"), QStringLiteral("1"));
    expectWhole();
}

// A counter in "Normale" on the computer that shares the folder and one in "Multiutente" on
// the other, either started first and then idle: the file is never worked with the
// write-ahead log by both. Second in, the "Multiutente" one is refused and stores nothing;
// first in, it keeps the file with the journal, which the "Normale" one then keeps too.
TEST_F(TwoComputers, NormaleOnOneAndMultiutenteOnTheOtherNeverShareTheLog)
{
    for (const bool normaleFirst : {true, false}) {
        SCOPED_TRACE(normaleFirst ? "Normale first" : "Multiutente first");
        SetUp();
        const Computer normale = computer(QStringLiteral("normale-%1").arg(normaleFirst), folder, 0, false);
        const Computer shared = computer(QStringLiteral("shared-%1").arg(normaleFirst), folder, 1, true);
        const Computer& early = normaleFirst ? normale : shared;
        const Computer& late = normaleFirst ? shared : normale;
        makeShop(early);
        auto idle = early.start({QStringLiteral("run"), path});
        send(*idle, saleOf(10));
        waitForLines(10);
        const auto [status, out] = late.run({QStringLiteral("run"), path}, saleOf(100) + "up\nsave\n");
        send(*idle, "up\nsave\n");
        idle->closeWriteChannel();
        ASSERT_TRUE(idle->waitForFinished(60000));
        EXPECT_EQ(idle->exitCode(), 0) << idle->readAll().toStdString();
        if (normaleFirst) {
            EXPECT_NE(status, 0);
            EXPECT_TRUE(out.contains(QStringLiteral("in uso in modo \"Normale (monoutente)\""))) << out.toStdString();
            EXPECT_EQ(stock(), QStringLiteral("990"));
        } else {
            EXPECT_EQ(status, 0) << out.toStdString();
            EXPECT_EQ(stock(), QStringLiteral("890"));
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
            EXPECT_EQ(scalar(path, "PRAGMA journal_mode"), QStringLiteral("delete"));
        }
        expectWhole();
    }
}

}   // namespace
#endif

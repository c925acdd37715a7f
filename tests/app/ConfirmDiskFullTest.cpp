// A sale or a supply confirmed at the counter while the disk is full (strace's error injection:
// ENOSPC on one write of the database, in turn on each of the confirm's writes, or on every
// write from the completion on). The program runs headless and a cashier answers it a line at a
// time through a pipe, as it asks. Whatever write the disk refuses, the operator is told whether
// the document was kept open, registered or given up; the file holds it whole or not at all
// (open, noted, and on screen while the window keeps it), and the stock is the first stock moved
// by the lines the file holds. Confirmed again once the disk takes writes, the document counts
// once; given up while the disk is still full, the next start gives it up.
#if defined(MV_MIRTAVOLIA_EXE) && defined(MV_MVTOOL_EXE)
#include "TestEnvironment.h"
#include "TracedFiles.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace confirmdiskfull {

// What tells the sale's run from the supply's.
struct Kind {
    const char* name;
    const char* command;   // the main window's
    const char* window;
    const char* table;
    const char* lines;
    const char* quantity;
    int sign;   // what a line does to the stock
    const char* payments;
    const char* keptOpen;
    const char* registered;
    const char* lost;
    const char* giveUp;   // the question "Annulla" asks
    const char* undone;   // the next start's count of what it gave up
    double after;   // the stock of 8001 once the document is confirmed
};

const Kind kSupply {"Supply",
                    "<Fornitura>",
                    "frmForniture",
                    "Forniture",
                    "CaricoArticoli",
                    "ValoreCarico",
                    +1,
                    "AcquistoFornitori",
                    "La fornitura non è stata registrata e resta aperta com'era",
                    "La fornitura è stata registrata.",
                    "La fornitura non è stata registrata: è stata annullata",
                    "Confermi l'annullamento della Fornitura ?",
                    "Annullati i documenti rimasti aperti: 1 fornitura",
                    101};
const Kind kSale {"Sale",
                  "<Vendita>",
                  "frmVendite",
                  "Vendite",
                  "ScaricoArticoli",
                  "ValoreScarico",
                  -1,
                  "PagamentiCliente",
                  "La vendita non è stata registrata e resta aperta com'era",
                  "La vendita è stata registrata.",
                  "La vendita non è stata registrata: è stata annullata",
                  "Confermi l'annullamento della vendita ?",
                  "Annullati i documenti rimasti aperti: 1 vendita",
                  99};

QString u8(const char* text) { return QString::fromUtf8(text); }

// A home of its own: settings, data, runtime and temporary folders.
struct Home {
    QString root = testenv::newDir(QStringLiteral("diskfull"));

    Home()
    {
        for (const char* d : {"config", "data/Mirtavolia", "runtime", "tmp"}) QDir(root).mkpath(QString::fromLatin1(d));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString dataFolder() const { return root + QStringLiteral("/data/Mirtavolia"); }
    QString database() const { return dataFolder() + QStringLiteral("/Mirtavolia.mdb"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("MIRTAVOLIA_PROMPTS"));
        env.remove(QStringLiteral("MIRTAVOLIA_PROMPT_LOG"));
        return env;
    }
    bool tool(const QStringList& args, const QByteArray& input = QByteArray()) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(MV_MVTOOL_EXE), args);
        p.write(input);
        p.closeWriteChannel();
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The file as it stands, read beside the program.
    QVariant value(const QString& sql) const
    {
        const QString name = QUuid::createUuid().toString();
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next()) v = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return v;
    }
    void copyTo(const Home& other) const
    {
        for (const QString& f : QDir(dataFolder()).entryList(QDir::Files))
            QFile::copy(dataFolder() + u'/' + f, other.dataFolder() + u'/' + f);
    }
};

// The program headless, its answers written to a pipe a line at a time, its questions read
// from its log.
class Program {
public:
    Program(const Home& home, const QString& strace, const QStringList& straceArgs)
    {
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(8);
        m_pipePath = home.root + QStringLiteral("/answers-") + id;
        m_log = home.root + QStringLiteral("/log-") + id;
        ::mkfifo(QFile::encodeName(m_pipePath).constData(), 0600);
        QProcessEnvironment env = home.environment();
        env.insert(QStringLiteral("MIRTAVOLIA_PROMPTS"), m_pipePath);
        env.insert(QStringLiteral("MIRTAVOLIA_PROMPT_LOG"), m_log);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (strace.isEmpty())
            m_process.start(QStringLiteral(MV_MIRTAVOLIA_EXE), QStringList());
        else
            m_process.start(strace, straceArgs + QStringList {QStringLiteral("--"), QStringLiteral(MV_MIRTAVOLIA_EXE)});
        // The program opens its end of the pipe at its start.
        QElapsedTimer t;
        t.start();
        while (m_pipe < 0 && t.elapsed() < 60000 && m_process.state() != QProcess::NotRunning) {
            m_pipe = ::open(QFile::encodeName(m_pipePath).constData(), O_WRONLY | O_NONBLOCK);
            if (m_pipe < 0) QThread::msleep(20);
        }
        if (m_pipe >= 0) ::fcntl(m_pipe, F_SETFL, ::fcntl(m_pipe, F_GETFL) & ~O_NONBLOCK);
    }
    ~Program()
    {
        if (m_pipe >= 0) ::close(m_pipe);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The next question, none once the program has ended.
    std::optional<QString> next()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            const QStringList questions = lines().filter(QRegularExpression(QStringLiteral("^(INPUT|MSGBOX): ")));
            if (questions.size() > m_asked) return questions[m_asked++];
            if (m_process.state() == QProcess::NotRunning) return std::nullopt;
            m_process.waitForFinished(20);
        }
        ADD_FAILURE() << "the program asked nothing more:\n" << lines().join(u'\n').toStdString();
        return std::nullopt;
    }
    void answer(const QString& line)
    {
        const QByteArray bytes = (line + u'\n').toUtf8();
        EXPECT_EQ(::write(m_pipe, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    int finish()
    {
        if (m_pipe >= 0) ::close(m_pipe);
        m_pipe = -1;
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000)) return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QStringList lines() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
        return out;
    }
    QString logPath() const { return m_log; }
    bool started() const { return m_pipe >= 0; }

private:
    QProcess m_process;
    QString m_pipePath, m_log;
    int m_pipe = -1;
    qsizetype m_asked = 0;
};

// The person at the counter: logs in, makes the document of two articles (a delivery from the
// supplier, a sale to the occasional customer) and confirms it; after a confirm that failed,
// confirms again (the disk has room again) or gives the document up (it has not). Then closes
// the program.
struct Cashier {
    explicit Cashier(const Kind& kind) : kind(kind) { }

    enum class Then { ConfirmAgain, GiveUp };
    const Kind& kind;
    Then then = Then::ConfirmAgain;
    // At the message that tells what the failed confirm left, the file is looked at.
    std::function<void(const QString& message)> told;

    QStringList scans;
    QString failure;   // the error shown, empty when none
    QString outcome;   // what the operator was told the document became
    bool givingUp = false;
    bool done = false;

    bool completed(const Home& home) const
    {
        return home.value(QStringLiteral("SELECT count(*) FROM %1 WHERE Completato").arg(u8(kind.table))).toInt() > 0;
    }

    // The answer to one question; none to stop.
    std::optional<QString> answer(const QString& q, const Home& home)
    {
        const auto is = [&](const QString& start) { return q.startsWith(start); };
        if (is(QStringLiteral("INPUT: [frmSelectOper]"))) return QStringLiteral("Amministratore");
        if (is(QStringLiteral("INPUT: [frmPassword]"))) return QString();
        if (is(QStringLiteral("INPUT: [frmMain]"))) {
            // The document is made until the file holds it completed, or it was given up.
            if (done || givingUp || completed(home)) return QStringLiteral("<Chiudi>");
            scans = {QStringLiteral("8001"), QStringLiteral("8004")};
            return u8(kind.command);
        }
        if (is(QStringLiteral("INPUT: [PickRowDialog]"))) {
            if (q.contains(QStringLiteral("Fornitori"))) return QStringLiteral("Forno Rossi");
            if (q.contains(QStringLiteral("Tipi Documento"))) return QStringLiteral("Bolla");
            if (q.contains(QStringLiteral("Tipi Pagamento"))) return QStringLiteral("Contanti");
            if (q.contains(QStringLiteral("Clienti"))) return QString();
        }
        if (is(QStringLiteral("INPUT: [RowEditor]"))) return QString();
        if (is(QStringLiteral("INPUT: [%1]").arg(u8(kind.window)))) {
            if (!scans.isEmpty()) return scans.takeFirst();
            // Given up, or confirmed with the next sale waiting empty: the window is closed.
            if (givingUp || completed(home)) {
                done = done || !givingUp;
                return QStringLiteral("<cancel>");
            }
            if (!outcome.isEmpty() && then == Then::GiveUp) {
                givingUp = true;
                return QStringLiteral("<Annulla>");
            }
            return QStringLiteral("<Conferma>");
        }
        if (is(QStringLiteral("MSGBOX: ")) && q.contains(QStringLiteral("Visualizzare dettagli ?"))) {
            if (failure.isEmpty()) failure = q;
            return QStringLiteral("No");
        }
        if (is(QStringLiteral("MSGBOX: "))
            && (q.contains(u8(kind.keptOpen)) || q.contains(u8(kind.registered)) || q.contains(u8(kind.lost)))) {
            outcome = q.mid(8);
            if (told) told(outcome);
            return QStringLiteral("OK");
        }
        if (is(QStringLiteral("MSGBOX: Operazione confermata."))) {
            done = true;
            return QStringLiteral("Cancel");
        }
        if (is(QStringLiteral("MSGBOX: ") + u8(kind.giveUp))) return QStringLiteral("Yes");
        if (is(QStringLiteral("MSGBOX: Annullamento effettuato."))) return QStringLiteral("No");
        ADD_FAILURE() << "a question the cashier does not know: " << q.toStdString();
        return std::nullopt;
    }

    // Answers until the program ends; its exit status.
    int serve(Program& program, const Home& home)
    {
        for (int asked = 0; asked < 80; ++asked) {
            const std::optional<QString> q = program.next();
            if (!q) break;
            const std::optional<QString> a = answer(*q, home);
            if (!a) break;
            program.answer(*a);
        }
        return program.finish();
    }
};

// What the file holds: its documents, their state, and the stock against their lines.
struct Stored {
    int documents = 0, completed = 0, noted = 0, lines = 0, payments = 0;
    bool stockIsLines = false;   // each article: its first stock moved by the lines of it the file holds

    static Stored of(const Home& home, const Kind& k)
    {
        Stored s;
        const auto count = [&](const char* sql, const char* table) {
            return home.value(QString::fromLatin1(sql).arg(u8(table))).toInt();
        };
        s.documents = count("SELECT count(*) FROM %1", k.table);
        s.completed = count("SELECT count(*) FROM %1 WHERE Completato", k.table);
        s.noted = count("SELECT count(*) FROM _objdb_open WHERE Tabella = '%1'", k.table);
        s.lines = count("SELECT count(*) FROM %1", k.lines);
        s.payments = count("SELECT count(*) FROM %1", k.payments);
        s.stockIsLines = home.value(QStringLiteral("SELECT count(*) FROM Articoli a WHERE ValoreScorta <> "
                                                   "(CASE Codice WHEN '8001' THEN 100 ELSE 40 END) + %1 * "
                                                   "(SELECT coalesce(sum(%2), 0) FROM %3 l WHERE l.objParent = a.OID)")
                                        .arg(k.sign)
                                        .arg(u8(k.quantity), u8(k.lines)))
                             .toInt()
            == 0;
        return s;
    }
};

class ConfirmDiskFull : public ::testing::TestWithParam<const Kind*> {
protected:
    static void SetUpTestSuite()
    {
        s_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (s_strace.isEmpty()) return;
        QProcess probe;
        probe.start(s_strace,
                    {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            s_strace.clear();
    }

    void SetUp() override
    {
        if (s_strace.isEmpty())
            GTEST_SKIP() << "strace is not installed (scripts/deps.sh installs it) or may not trace here";
        // Two articles (100 and 40 in stock) and a supplier.
        ASSERT_TRUE(m_shop.tool({QStringLiteral("db-init"), m_shop.database()}));
        ASSERT_TRUE(m_shop.tool({QStringLiteral("run"), m_shop.database()},
                                "new Articoli\nset Codice=8001\nset Descrizione=Pane\nset PrezzoVendita=2\n"
                                "set PrezzoAcquisto=1\nset ValoreScorta=100\nsave\n"
                                "new Articoli\nset Codice=8004\nset Descrizione=Olio\nset PrezzoVendita=49\n"
                                "set PrezzoAcquisto=30\nset ValoreScorta=40\nsave\n"
                                "new Fornitori\nset Descrizione=Forno Rossi\nsave\n"));
    }

    // A fresh home holding the shop.
    Home fresh() const
    {
        Home h;
        m_shop.copyTo(h);
        return h;
    }

    // The n-th writes of the database (as strace counts the program's writes to the files of
    // the data folder, kept to them by -P) from the confirm on, in a run where nothing fails:
    // from the answer that confirms to the beep that says the document was confirmed; and of
    // them, the completion's, after the payment's editor. `files` names the files written, in
    // the data folder.
    struct Writes {
        QList<int> all, completion;
        QStringList files;
    };
    // strace's arguments that count, in the home `h`, the writes `moments` counted.
    static QStringList writesOf(const Writes& moments, const Home& h)
    {
        QStringList paths;
        for (const QString& f : moments.files) paths << h.dataFolder() + u'/' + f;
        return tracedfiles::keptTo(paths);
    }
    Writes confirmWrites(const Kind& kind)
    {
        const Home h = fresh();
        const QString trace = h.root + QStringLiteral("/trace.txt");
        Program program(h, s_strace,
                        {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-s"), QStringLiteral("80"),
                         QStringLiteral("-e"), QStringLiteral("trace=pwrite64,write"), QStringLiteral("-o"), trace});
        EXPECT_TRUE(program.started());
        Cashier cashier(kind);
        EXPECT_EQ(cashier.serve(program, h), 0);
        EXPECT_TRUE(cashier.done);
        EXPECT_TRUE(cashier.failure.isEmpty()) << cashier.failure.toStdString();

        QFile f(trace);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        while (!f.atEnd()) lines << QString::fromUtf8(f.readLine()).trimmed();
        const QStringList written = tracedfiles::touched(lines, {h.dataFolder()});
        const QString window = QStringLiteral("INPUT: [%1]").arg(u8(kind.window));
        QString main;
        int writes = 0;
        Writes moments;
        for (const QString& path : written) moments.files << path.mid(h.dataFolder().size() + 1);
        tracedfiles::Call call;
        for (const QString& text : lines) {
            if (!tracedfiles::parse(text, call)) continue;
            if (main.isEmpty()) main = call.pid;
            if (call.pid != main) continue;
            const QString& args = call.args;
            if (call.name == QLatin1String("pwrite64")) {
                if (tracedfiles::names(call, written)) {
                    ++writes;
                    moments.all << writes;
                    moments.completion << writes;
                }
            } else if (args.contains(program.logPath())) {
                // The window's last question is the one "<Conferma>" answers; the confirm ends
                // with its beep.
                if (args.contains(QStringLiteral("\"BEEP: "))) break;
                if (args.contains(window)) moments.all.clear();
                if (args.contains(QStringLiteral("INPUT: [RowEditor]"))) moments.completion.clear();
            }
        }
        return moments;
    }

    static QString s_strace;
    Home m_shop;
};

QString ConfirmDiskFull::s_strace;

// The disk refuses one write, in turn each of the confirm's: the document ends completed once.
TEST_P(ConfirmDiskFull, OneWriteRefusedAtTheConfirmLeavesTheDocumentWholeAndItCountsOnce)
{
    const Kind& kind = *GetParam();
    const Writes moments = confirmWrites(kind);
    ASSERT_FALSE(moments.completion.isEmpty());
    ASSERT_GT(moments.all.size(), moments.completion.size());
    // Every write of the completion (the confirm's last ones), and a few of those before it.
    QList<int> tried = moments.completion;
    const qsizetype before = moments.all.size() - moments.completion.size();
    for (qsizetype i = 0; i < before; i += 4) tried << moments.all[i];

    int failed = 0;
    for (const int when : tried) {
        SCOPED_TRACE("ENOSPC on write " + std::to_string(when));
        const Home h = fresh();
        Program program(h, s_strace,
                        QStringList {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("-e"), QStringLiteral("trace=pwrite64"), QStringLiteral("-e"),
                                     QStringLiteral("inject=pwrite64:error=ENOSPC:when=%1").arg(when)}
                            + writesOf(moments, h));
        ASSERT_TRUE(program.started());
        Cashier cashier(kind);
        cashier.told = [&](const QString& message) {
            const Stored s = Stored::of(h, kind);
            EXPECT_TRUE(s.stockIsLines);
            if (message.startsWith(u8(kind.keptOpen))) {
                // Still on screen: open in the file, noted, its two lines counted once.
                EXPECT_EQ(s.documents, 1);
                EXPECT_EQ(s.completed, 0);
                EXPECT_EQ(s.noted, 1);
                EXPECT_EQ(s.lines, 2);
            } else if (message.startsWith(u8(kind.registered))) {
                EXPECT_EQ(s.completed, 1);
                EXPECT_EQ(s.noted, 0);
            } else {
                EXPECT_EQ(s.documents, 0);
                EXPECT_EQ(s.lines, 0);
            }
        };
        EXPECT_EQ(cashier.serve(program, h), 0) << program.lines().join(u'\n').toStdString();
        if (!cashier.failure.isEmpty()) {
            ++failed;
            EXPECT_TRUE(cashier.failure.contains(QStringLiteral("disco pieno"))) << cashier.failure.toStdString();
            EXPECT_FALSE(cashier.outcome.isEmpty()) << "the operator is told what became of the document";
        }
        const Stored s = Stored::of(h, kind);
        EXPECT_EQ(s.documents, 1);
        EXPECT_EQ(s.completed, 1);
        EXPECT_EQ(s.noted, 0);
        EXPECT_EQ(s.lines, 2);
        EXPECT_EQ(s.payments, 1);
        EXPECT_TRUE(s.stockIsLines) << "the document counts once";
        EXPECT_EQ(h.value(QStringLiteral("SELECT ValoreScorta FROM Articoli WHERE Codice = '8001'")).toDouble(),
                  kind.after);
    }
    EXPECT_EQ(failed, tried.size()) << "every write tried is one of the confirm's";
}

// The disk stays full from the completion on: the document is kept open, then given up; the
// give-up cannot be written either, and the next start gives the document up, its stock back.
TEST_P(ConfirmDiskFull, ADocumentGivenUpOnAFullDiskIsGivenUpAtTheNextStart)
{
    const Kind& kind = *GetParam();
    const Writes moments = confirmWrites(kind);
    ASSERT_FALSE(moments.completion.isEmpty());
    const Home h = fresh();
    {
        Program program(
            h, s_strace,
            QStringList {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                         QStringLiteral("trace=pwrite64"), QStringLiteral("-e"),
                         QStringLiteral("inject=pwrite64:error=ENOSPC:when=%1+").arg(moments.completion.first())}
                + writesOf(moments, h));
        ASSERT_TRUE(program.started());
        Cashier cashier(kind);
        cashier.then = Cashier::Then::GiveUp;
        cashier.serve(program, h);
        EXPECT_TRUE(cashier.outcome.startsWith(u8(kind.keptOpen))) << program.lines().join(u'\n').toStdString();
        EXPECT_TRUE(cashier.givingUp);
        EXPECT_FALSE(program.lines().filter(QStringLiteral("Errore in annullamento dati")).isEmpty())
            << "the give-up could not be written either";
    }
    Stored s = Stored::of(h, kind);
    EXPECT_EQ(s.documents, 1);
    EXPECT_EQ(s.completed, 0);
    EXPECT_EQ(s.noted, 1) << "left noted for the next start";
    EXPECT_TRUE(s.stockIsLines);

    Program again(h, QString(), {});
    ASSERT_TRUE(again.started());
    Cashier closing(kind);
    closing.done = true;
    EXPECT_EQ(closing.serve(again, h), 0);
    EXPECT_FALSE(again.lines().filter(u8(kind.undone)).isEmpty()) << again.lines().join(u'\n').toStdString();
    s = Stored::of(h, kind);
    EXPECT_EQ(s.documents, 0);
    EXPECT_EQ(s.lines, 0);
    EXPECT_EQ(s.noted, 0);
    EXPECT_TRUE(s.stockIsLines);
    EXPECT_EQ(h.value(QStringLiteral("SELECT ValoreScorta FROM Articoli WHERE Codice = '8001'")).toDouble(), 100.0);
}

INSTANTIATE_TEST_SUITE_P(Counter, ConfirmDiskFull, ::testing::Values(&kSale, &kSupply),
                         [](const ::testing::TestParamInfo<const Kind*>& info) {
                             return std::string(info.param->name);
                         });

}   // namespace confirmdiskfull

#endif

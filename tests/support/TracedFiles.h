#pragma once
// The files a run traced by strace (-y) touched, and the calls that touched them, counted as
// strace counts them when its tracing is kept to those files (-P). A fault injected at "the
// n-th write" then meets the same write in every run: the calls of a run on other things (the
// event loop's wake-ups, a log, another thread's work) vary with the machine's load, and
// strace counts none of them under -P.
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace tracedfiles {

// One line of a trace: "PID call(args".
struct Call {
    QString pid, name, args;
};

inline bool parse(const QString& line, Call& call)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)\\s+(\\w+)\\((.*)$"));
    const auto m = form.match(line);
    if (!m.hasMatch()) return false;
    call = {m.captured(1), m.captured(2), m.captured(3)};
    return true;
}

// The files a call names, as strace's -P reads them: the paths of the calls that take one,
// and the open files (a descriptor shown by -y as 5</path>) of every call. A file deleted
// while open ("5</path>(deleted)") matches no path, for -P as here.
inline QStringList files(const Call& call)
{
    static const QSet<QString> pathCalls {"open",   "openat",   "creat",     "link",   "linkat",
                                          "rename", "renameat", "renameat2", "unlink", "unlinkat"};
    static const QRegularExpression descriptor(QStringLiteral("(?:^|, )\\d+<([^>]*)>(?!\\(deleted\\))"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList out;
    for (auto it = descriptor.globalMatch(call.args); it.hasNext();) out << it.next().captured(1);
    if (pathCalls.contains(call.name))
        for (auto it = quoted.globalMatch(call.args); it.hasNext();) out << it.next().captured(1);
    return out;
}

inline bool within(const QString& file, const QStringList& folders)
{
    for (const QString& folder : folders)
        if (file == folder || file.startsWith(folder + u'/')) return true;
    return false;
}

// Every file (and folder) of `folders` a line of the trace names, in the order first met.
inline QStringList touched(const QStringList& lines, const QStringList& folders)
{
    QStringList out;
    Call call;
    for (const QString& line : lines) {
        if (!parse(line, call)) continue;
        for (const QString& f : files(call))
            if (within(f, folders) && !out.contains(f)) out << f;
    }
    return out;
}

inline bool names(const Call& call, const QStringList& paths)
{
    const QStringList f = files(call);
    return std::any_of(f.begin(), f.end(), [&](const QString& p) { return paths.contains(p); });
}

// strace's arguments that keep its tracing, and so the counts of an injection, to `paths`.
inline QStringList keptTo(const QStringList& paths)
{
    QStringList args;
    for (const QString& p : paths) args << QStringLiteral("-P") << p;
    return args;
}

}   // namespace tracedfiles

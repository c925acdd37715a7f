#include "AltLetters.h"
#include "widgets/KeyboardRules.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest/QTest>
#include <map>
#include <vector>

namespace {
struct Underlined {
    QChar letter;   // upper case
    QWidget* control;
    QString caption;
};

QChar letterOf(const QString& caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty()) return {};
    const int code = key[0].key();
    return code > 0 && code < 0x10000 ? QChar(code).toUpper() : QChar();
}

bool shownIn(const QWidget& w, const QWidget& window) { return w.window() == &window && w.isVisible(); }

std::vector<Underlined> underlined(QWidget& window)
{
    std::vector<Underlined> out;
    const auto add = [&out](QWidget* control, const QString& caption) {
        if (const QChar c = letterOf(caption); !c.isNull()) out.push_back({c, control, caption});
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!shownIn(*w, window)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b, b->text());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            add(l, l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g, g->title());
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) add(t, t->tabText(i));
        else if (auto* m = qobject_cast<QMenuBar*>(w))
            for (QAction* a : m->actions())
                if (a->isVisible()) add(m, a->text());
    }
    return out;
}

// A box is what a person types into or chooses in; its state is what an Alt letter must leave.
QString stateOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly() ? QString() : e->text();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        const QModelIndex at = v->currentIndex();
        return QStringLiteral("%1,%2").arg(at.row()).arg(at.column());
    }
    return QString();
}

bool isBox(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

std::vector<QWidget*> boxes(QWidget& window)
{
    std::vector<QWidget*> out;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (shownIn(*w, window) && w->isEnabled() && isBox(w) && w->focusPolicy() != Qt::NoFocus) out.push_back(w);
    return out;
}

// The box by its name, or by the name of the control it is part of.
QString nameOf(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p == w ? p->objectName() : name + QStringLiteral(" in ") + p->objectName();
    return name;
}

// Takes the press a shortcut gives a control, so that only who got it is known.
class Presses final : public QObject {
public:
    struct Press {
        QObject* control;
        bool ambiguous;
    };
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut) return false;
        got.push_back({watched, static_cast<QShortcutEvent*>(event)->isAmbiguous()});
        return true;
    }
    std::vector<Press> got;
};

QString quoted(const QString& s) { return u'"' + s + u'"'; }

// An open menu, of the menu bar or of a right click, chooses by the underlined letter too: two
// entries of one menu with one letter choose neither. An entry hidden now counts: the window
// shows it when it applies.
void menuFaults(const QMenu& menu, QStringList& faults)
{
    std::map<QChar, QStringList> byLetter;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        if (const QChar c = letterOf(a->text()); !c.isNull()) byLetter[c] << quoted(a->text());
    }
    for (const auto& [letter, entries] : byLetter)
        if (entries.size() > 1)
            faults << QStringLiteral("menu %1, %2: %3")
                          .arg(quoted(menu.title()), letter, entries.join(QStringLiteral(" and ")));
}
}

QStringList altletters::Faults(QWidget& window)
{
    const InstalledKeyboardRules rules;
    QStringList faults;
    window.show();
    window.activateWindow();
    // The window itself: a dialog counts as active with its owner for some styles.
    if (!QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 30000))
        return {QStringLiteral("the window never took the keys")};

    // Two controls shown with one letter are at fault even while one of them is disabled: the
    // window enables it as the work goes on.
    const std::vector<Underlined> letters = underlined(window);
    std::map<QChar, std::vector<const Underlined*>> byLetter;
    for (const Underlined& u : letters) byLetter[u.letter].push_back(&u);
    for (const auto& [letter, controls] : byLetter) {
        if (controls.size() < 2) continue;
        QStringList captions;
        for (const Underlined* u : controls) captions << quoted(u->caption);
        faults << QStringLiteral("Alt+%1: %2").arg(letter, captions.join(QStringLiteral(" and ")));
    }
    // A letter no control shows, "G" first as in "Aggiungi...".
    for (const QMenu* menu : window.findChildren<QMenu*>()) menuFaults(*menu, faults);
    QChar unused;
    for (const char c : QByteArrayLiteral("GQWXZJKYVHBUFPODNRTSLIMECA")) {
        if (byLetter.count(QChar::fromLatin1(c))) continue;
        unused = QChar::fromLatin1(c);
        break;
    }

    Presses presses;
    for (const Underlined& u : letters) u.control->installEventFilter(&presses);
    std::vector<QWidget*> starts = boxes(window);
    if (starts.empty() && QApplication::focusWidget()) starts.push_back(QApplication::focusWidget());

    const auto snapshot = [&window] {
        std::vector<std::pair<QString, QString>> s;
        for (QWidget* b : boxes(window)) s.emplace_back(nameOf(b), stateOf(b));
        return s;
    };
    for (QWidget* start : starts) {
        start->setFocus(Qt::OtherFocusReason);
        QWidget* typedInto = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        const auto press = [&](QChar letter) {
            const auto before = snapshot();
            presses.got.clear();
            QTest::keyClick(typedInto, letter.toLower().toLatin1(), Qt::AltModifier);
            const auto after = snapshot();
            for (size_t i = 0; i < before.size() && i < after.size(); ++i)
                if (before[i] != after[i])
                    faults << QStringLiteral("Alt+%1 in %2 changed %3: %4 -> %5")
                                  .arg(letter, nameOf(start), before[i].first, quoted(before[i].second),
                                       quoted(after[i].second));
        };
        for (const auto& [letter, controls] : byLetter) {
            press(letter);
            const Underlined& u = *controls.front();
            if (controls.size() > 1 || !u.control->isEnabled()) continue;
            if (presses.got.size() != 1 || presses.got.front().control != u.control || presses.got.front().ambiguous)
                faults
                    << QStringLiteral("Alt+%1 in %2 does not press %3").arg(letter, nameOf(start), quoted(u.caption));
        }
        if (!unused.isNull()) {
            press(unused);
            if (!presses.got.empty())
                faults << QStringLiteral("Alt+%1 pressed a control that does not show it").arg(unused);
        }
    }
    for (const Underlined& u : letters) u.control->removeEventFilter(&presses);
    faults.removeDuplicates();
    return faults;
}

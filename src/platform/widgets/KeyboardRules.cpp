#include "KeyboardRules.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {
// An Alt letter that reaches a control as a key press is one no control of the window took as
// its underlined letter: Qt offers every key press to the window's shortcuts first.
bool isUnclaimedAltLetter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers m = key.modifiers();
    if (!m.testFlag(Qt::AltModifier) || m.testFlag(Qt::ControlModifier) || m.testFlag(Qt::MetaModifier)) return false;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

class AltLettersTypeNothing final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        // An open menu, or the menu bar, chooses its entries by letter, Alt or not.
        if (qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched)) return false;
        return isUnclaimedAltLetter(*static_cast<QKeyEvent*>(event));
    }
};

bool takesKeys(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible() || !w->isEnabled()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class KeysKeptByAWindow final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (event->type() == QEvent::WindowActivate) {
            if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) remember(w);
        } else if (event->type() == QEvent::Hide && hadTheKeys(w)) {
            // Looked at once the closing has settled: a window opened right after this one
            // (a message the closing window left) keeps the keys it took.
            const QPointer<QWidget> closing = w;
            QTimer::singleShot(0, this, [this, closing] { giveBack(closing); });
        }
        return false;
    }

private:
    void remember(QWidget* w)
    {
        std::erase_if(m_activated, [w](const QPointer<QWidget>& p) { return !p || p == w; });
        m_activated.push_back(w);
    }

    // The last window activated is the one a person was typing into, as long as the program
    // has the keys at all: a window closing while the person works in another program takes
    // nothing from it.
    bool hadTheKeys(const QWidget* w) const
    {
        return !m_activated.empty() && m_activated.back() == w
            && QGuiApplication::applicationState() == Qt::ApplicationActive;
    }

    void giveBack(const QWidget* closing)
    {
        const QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible()) return;
        if (QWidget* next = nextWindow(closing)) next->activateWindow();
    }

    QWidget* nextWindow(const QWidget* closing) const
    {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != closing && takesKeys(modal)) return modal;
        if (closing && closing->parentWidget()) {
            QWidget* owner = closing->parentWidget()->window();
            if (takesKeys(owner)) return owner;
        }
        for (auto it = m_activated.rbegin(); it != m_activated.rend(); ++it)
            if (*it != closing && takesKeys(*it)) return *it;
        // The main window, shown before any window took the keys (the log-in's windows open
        // over it): the one window that belongs to no other.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != closing && !w->parentWidget() && w->windowType() == Qt::Window && takesKeys(w)) return w;
        return nullptr;
    }

    std::vector<QPointer<QWidget>> m_activated;
};
}

InstalledKeyboardRules::InstalledKeyboardRules()
{
    auto* app = QCoreApplication::instance();
    static QPointer<QObject> installed;
    if (!app || installed) return;
    m_altLetters = installed = new AltLettersTypeNothing(app);
    app->installEventFilter(m_altLetters);
    m_keysKept = new KeysKeptByAWindow(app);
    app->installEventFilter(m_keysKept);
}

InstalledKeyboardRules::~InstalledKeyboardRules()
{
    // Gone with the application already when it ended first.
    delete m_keysKept.data();
    delete m_altLetters.data();
}

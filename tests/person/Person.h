#pragma once
// A person at the counter, played with Qt Test's key presses and mouse clicks on the real
// windows. The person's steps are a list of "when this is so, do that": the program runs its
// own event loop meanwhile, and a step that opens a window that waits (a modal window, a
// message box) does not hold up the steps after it, which go on inside that window's wait,
// as a person goes on looking at the screen.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>
#include <functional>

class QAbstractButton;
class QMainWindow;
class QWidget;

class Person {
public:
    using Check = std::function<bool()>;
    using Act = std::function<void()>;

    // Waits until `ready` holds, then does `act`. `what` names the step when it never comes.
    Person& when(const QString& what, Check ready, Act act = {});
    // A step on a pick list: its search box clicked, `typed` typed there, OK. With a title,
    // the list must be the one of that title.
    Person& picks(const QString& what, const QString& typed, const QString& title = QString());
    // The screen has no window manager: no one gives the keys back to a window when the one
    // that had them closes, and a window takes them only when the program gives them.
    Person& withoutWindowManager()
    {
        m_windowManager = false;
        return *this;
    }
    // Starts the steps in the event loop about to run; once they are all done (or a check
    // failed, or `timeoutMs` passed), every event loop is left.
    void start(int timeoutMs = 60000);
    bool done() const { return m_steps.empty() && m_finished; }
    // The program has returned from its loop: nothing more is ended.
    void programEnded();
    // The step that never came, empty when none.
    QString stuckAt() const { return m_stuck; }

    // ---- what a person sees -------------------------------------------------------------
    // The modal window on top, when it is the one of that object name (a message box: any).
    static QWidget* modal(const QString& name = QString());
    static bool modalIs(const QString& name) { return modal(name) != nullptr; }
    // The message box on top, with its text; null when none is shown.
    static QWidget* messageBox();
    static QString messageText();
    // The widget that has the keyboard focus.
    static QWidget* focus();
    // The focus widget's object name (its class when it has none), "<none>" without focus:
    // what a failed check on the focus prints.
    static QString focusName();
    // No modal window, the main window shown and enabled.
    static bool atMainWindow();

    // ---- what a person does ------------------------------------------------------------
    // Clicks through the main window's menu bar: the menu, sub-menus, the entry (captions
    // without '&'). Each must be visible and enabled, as a person finds it.
    static void chooseMenu(QMainWindow& window, const QStringList& path);
    // Clicks the node of that text in the main window's section tree, the window made the
    // active one first as a window manager makes it on a click.
    static void clickTreeNode(QMainWindow& window, const QString& text);
    // Clicks the tool bar button of that tool tip or text.
    static void clickToolButton(QMainWindow& window, const QString& caption);
    // Types into whatever has the focus, each key as a key press; "\n" is Enter.
    static void type(const QString& text);
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the button of that caption (without '&') in the window on top.
    static void click(const QString& caption);
    static void click(QAbstractButton& button);
    // Clicks into a widget of the window on top (a box: it takes the focus).
    static void clickInto(QWidget& widget);
    // The button of that caption in `window`, null when none.
    static QAbstractButton* button(QWidget& window, const QString& caption);
    // Answers the message box on top with the button of that caption ("Yes", "OK"...).
    static void answerBox(const QString& caption);

private:
    void poll();
    static void giveBackActivation();
    void schedule();
    void finish(const QString& stuck);

    struct Step {
        QString what;
        Check ready;
        Act act;
    };
    std::deque<Step> m_steps;
    // The steps' timers live on this: they go with the person, never left for the next test.
    QObject m_timers;
    std::unique_ptr<QTimer> m_ending;
    QString m_stuck;
    bool m_finished = false;
    bool m_windowManager = true;
};

// The main window of the running program.
QMainWindow* MainWindow();

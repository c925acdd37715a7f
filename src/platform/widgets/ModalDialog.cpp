#include "ModalDialog.h"
#include <QApplication>
#include <QPointer>
#include <QTimer>

bool ModalDialog::runModal()
{
    m_open = true;
    m_accepted = false;
    const bool accepted = ui().runModal(*this);
    m_open = false;
    return accepted;
}

void ModalDialog::done(int result)
{
    m_open = false;
    m_accepted = result == QDialog::Accepted;
    setResult(result);
    // A window never shown (a headless run, a test driving its buttons) has nothing to
    // close: closing it would also delete a window made to delete itself on close. Those
    // that watch it still hear that it ended, as they would from a shown one.
    if (isVisible()) {
        const QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
        QDialog::done(result);
        // The window it was opened from takes the keys back when nothing else took them: a
        // counter's bare screen has no window manager to give them. Looked at once the closing
        // has settled, so that a window opened right after this one keeps them.
        if (owner)
            QTimer::singleShot(0, owner, [owner] {
                QWidget* waiting = QApplication::activeModalWidget();
                if (owner && !QApplication::activeWindow() && owner->isVisible() && owner->isEnabled()
                    && (!waiting || waiting == owner))
                    owner->activateWindow();
            });
        return;
    }
    if (result == QDialog::Accepted)
        emit accepted();
    else if (result == QDialog::Rejected)
        emit rejected();
    emit finished(result);
}

bool AnswerReaches(const QWidget& window, const QWidget& control, const QString& name)
{
    if (!control.isVisibleTo(&window) && &control != &window) {
        ui().refused(window.objectName(), name + QStringLiteral(" hidden"));
        return false;
    }
    if (!control.isEnabled()) {
        ui().refused(window.objectName(), name + QStringLiteral(" disabled"));
        return false;
    }
    return true;
}

void ModalAdapter::applyAnswer(const QString& answer)
{
    m_accepted = m_answer(answer);
    m_open = false;
}

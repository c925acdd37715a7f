// The window's keys and codes: the code box's framing of a code, the keys the window sees
// before its controls, and the lines of an answer file, which go through the same controls.
#include "DocumentForm.h"

#include "core/helpers/SystemHelpers.h"
#include "core/serial/SerialLines.h"
#include "objdb/ui/ObjDataGrid.h"
#include "base/UiServices.h"
#include "widgets/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace {

// The keys an answer line names in angle brackets.
int namedKey(const QString& name)
{
    if (name.size() >= 2 && name.size() <= 3 && name[0] == u'F') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12) return Qt::Key_F1 + n - 1;
    }
    if (name.compare(QStringLiteral("Canc"), Qt::CaseInsensitive) == 0) return Qt::Key_Delete;
    if (name.compare(QStringLiteral("Ins"), Qt::CaseInsensitive) == 0) return Qt::Key_Insert;
    if (name.compare(QStringLiteral("Home"), Qt::CaseInsensitive) == 0) return Qt::Key_Home;
    return 0;
}

// A digit key pressed with Shift held reports the symbol over it ("!" for 1); the code typed
// with Ctrl+Shift wants the digit. The main keyboard's digit row, by its key position.
int physicalKey(const QKeyEvent& k)
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        const quint32 scan = k.nativeScanCode();
        if (scan >= 10 && scan <= 19) return Qt::Key_0 + int(scan - 9) % 10;
    }
    return k.key();
}

// A box where the operator writes text of the document (a note, a document number): its
// editing keys stay its own.
bool isTextBox(QObject* watched, const QLineEdit* codeBox)
{
    if (watched == codeBox) return false;
    if (auto* line = qobject_cast<QLineEdit*>(watched)) return !line->isReadOnly();
    return qobject_cast<QPlainTextEdit*>(watched) != nullptr;
}

bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_Insert:
    case Qt::Key_Down:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

}   // namespace

// ---- a code typed over a question -------------------------------------------------------------------------

CodeTypedOverQuestion::CodeTypedOverQuestion() { qApp->installEventFilter(this); }

CodeTypedOverQuestion::~CodeTypedOverQuestion() { qApp->removeEventFilter(this); }

bool CodeTypedOverQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !qobject_cast<QMessageBox*>(w->window())) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        m_ended = m_ended || !m_code.isEmpty();
        return false;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    if (text.isEmpty() || !text.front().isPrint()) return false;
    if (!m_ended) m_code += text;
    return true;
}

// ---- the code box ------------------------------------------------------------------------------------------

// A code is complete when the box holds a line end: the reader sends one after each code,
// Enter adds one to a typed code.
void DocumentForm::codeChanged(const QString& text)
{
    if (m_inCommand || m_confirming || text.isEmpty() || !codesAccepted()) return;
    const QString line = GetFirstLine(text);
    if (line.isEmpty()) return;
    {
        const QSignalBlocker quiet(m_txtCode_Articolo);
        m_txtCode_Articolo->setText(line);
    }
    cmdAutoAdd_Click();
}

void DocumentForm::takeWaitingCode() { codeChanged(m_txtCode_Articolo->text()); }

bool DocumentForm::codeBoxKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // Ctrl+Enter types a line feed: in an empty box it yields no code until the box is emptied.
    const QChar end = (event->modifiers() & Qt::ControlModifier) ? QChar(u'\n') : QChar(u'\r');
    if (end == u'\r' && m_txtCode_Articolo->text().isEmpty()) {
        cmdConfirm_Click();
        return true;
    }
    m_txtCode_Articolo->setText(m_txtCode_Articolo->text() + end);
    return true;
}

// ---- keys --------------------------------------------------------------------------------------------------

void DocumentForm::watchKeys()
{
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    m_dgArticoli->View()->installEventFilter(this);
}

bool DocumentForm::runCommand(RowKeyCommand command, QObject* watched)
{
    switch (command) {
    case RowKeyCommand::None: return false;
    case RowKeyCommand::FocusGrid:
        if (watched == m_dgArticoli->View()) return false;
        m_dgArticoli->View()->setFocus();
        return true;
    case RowKeyCommand::DeleteRow: cmdDeleteItem_Click(); return true;
    case RowKeyCommand::AddArticle: cmdAutoAdd_Click(); return true;
    case RowKeyCommand::EditQuantity: cmdEdit_Quantita_Click(); return true;
    case RowKeyCommand::EditRow: cmdEdit_Click(); return true;
    case RowKeyCommand::SwitchAdditional:
        m_chkFind_Aggiuntivo->setChecked(!m_chkFind_Aggiuntivo->isChecked());
        return true;
    case RowKeyCommand::EmptyCodeBox:
        m_txtCode_Articolo->clear();
        m_txtCode_Articolo->setFocus();
        return true;
    default: return formCommand(command);
    }
}

bool DocumentForm::formKeyDown(QKeyEvent* event, QObject* watched)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Escape && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        // A pop-up menu of the window (the grid's, the archive mark's) closes by itself.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != this) return false;
        escapePressed();
        return true;
    }
    const bool inCodeBox = watched == m_txtCode_Articolo;
    if (key == Qt::Key_Control || key == Qt::Key_Shift) {
        if (m_keyEntry.keyDown(key, mods, inCodeBox).action == KeyboardCodeEntry::Action::Start) {
            m_txtCode_Articolo->clear();
            m_txtCode_Articolo->setFocus();
            return true;
        }
        return false;
    }
    // In a note or a document number the editing keys edit the text: Delete there must not
    // remove a row of the document.
    const bool textBox = isTextBox(watched, m_txtCode_Articolo);
    if (!(textBox && isEditingKey(key)) && runCommand(KeyCommand(m_kind, key, mods, backupMarkOn()), watched))
        return true;
    if (m_keyEntry.active()) {
        const KeyboardCodeEntry::Step step = m_keyEntry.keyDown(physicalKey(*event), mods, inCodeBox);
        if (step.action == KeyboardCodeEntry::Action::Append) {
            m_txtCode_Articolo->setText(m_txtCode_Articolo->text() + step.text);
            return true;
        }
    }
    if (watched == m_dgArticoli->View() && (key == Qt::Key_Up || key == Qt::Key_PageUp)
        && m_dgArticoli->CurrentRow() <= 0) {
        focusCodeBox();
        return true;
    }
    const QString typed = event->text();
    if ((typed == QStringLiteral("+") || typed == QStringLiteral("-"))
        && (inCodeBox || watched == m_dgArticoli->View())) {
        if (typed == QStringLiteral("+"))
            cmdAdd_Click();
        else
            cmdSub_Click();
        return true;
    }
    return inCodeBox && codeBoxKeyPress(event);
}

bool DocumentForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (formKeyDown(static_cast<QKeyEvent*>(event), watched)) return true;
        break;
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!k->isAutoRepeat() && m_keyEntry.keyUp(k->key()).action == KeyboardCodeEntry::Action::Finish
            && focusWidget() == m_txtCode_Articolo && !m_txtCode_Articolo->text().isEmpty())
            cmdAutoAdd_Click();
        break;
    }
    case QEvent::FocusIn:
        if (watched == m_txtCode_Articolo) m_txtCode_Articolo->selectAll();
        break;
    default: break;
    }
    return ModalDialog::eventFilter(watched, event);
}

// Esc is "&Annulla", as in every other window it leaves: the document is given up, after
// the question when it has rows (Esc on that question keeps it). While the cancel is not to
// be had (a confirm under way) it does nothing.
void DocumentForm::escapePressed()
{
    if (m_cmdCancel->isVisibleTo(this) && m_cmdCancel->isEnabled()) cmdCancel_Click();
}

// Esc reaches the window's own handler only with a modifier (formKeyDown takes it alone): it
// closes nothing. Enter presses no button: it belongs to the row entry.
void DocumentForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: ModalDialog::keyPressEvent(event);
    }
}

// ---- headless answers ---------------------------------------------------------------------------------------

QString DocumentForm::answerPrompt() const { return QStringLiteral("Articolo:"); }

void DocumentForm::applyAnswer(const QString& answer)
{
    // Codes and keys are typed in the code box, as the reader and a person type them.
    const auto codeBoxReached
        = [this] { return AnswerReaches(*this, *m_txtCode_Articolo, QStringLiteral("Articolo")); };
    if (!(answer.size() > 2 && answer.startsWith(u'<') && answer.endsWith(u'>'))) {
        // As the barcode reader hands a code over: the line and its end.
        if (codeBoxReached()) m_txtCode_Articolo->setText(answer + u'\r');
        return;
    }
    const QString name = answer.mid(1, answer.size() - 2);
    const auto pressed
        = [this](QPushButton* button, const QString& caption) { return AnswerReaches(*this, *button, caption); };
    if (const int key = namedKey(name)) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        if (codeBoxReached()) (void)formKeyDown(&press, m_txtCode_Articolo);
    } else if (name == QStringLiteral("+")) {
        if (pressed(m_cmdAdd, name)) cmdAdd_Click();
    } else if (name == QStringLiteral("-")) {
        if (pressed(m_cmdSub, name)) cmdSub_Click();
    } else if (name.compare(QStringLiteral("Invio"), Qt::CaseInsensitive) == 0) {
        if (codeBoxReached()) {
            m_txtCode_Articolo->clear();
            cmdConfirm_Click();
        }
    } else if (name.compare(QStringLiteral("Conferma"), Qt::CaseInsensitive) == 0) {
        if (pressed(m_cmdConfirm, QStringLiteral("Conferma"))) cmdConfirm_Click();
    } else if (name.compare(QStringLiteral("Annulla"), Qt::CaseInsensitive) == 0) {
        if (pressed(m_cmdCancel, QStringLiteral("Annulla"))) cmdCancel_Click();
    } else if (!answerButton(name)) {
        ui().msgBox(QStringLiteral("Comando sconosciuto: ") + answer, int(Msg::OKOnly) + Msg::Exclamation, AppTitle());
    }
}

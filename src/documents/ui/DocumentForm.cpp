#include "DocumentForm.h"

#include "core/seams/CounterServices.h"
#include "objdb/CurrencyInfo.h"
#include "objdb/Database.h"
#include "core/databasefiles/DatabaseFiles.h"
#include "DocumentDisplay.h"
#include "dialogs/FormUtilities.h"
#include "dialogs/LineEditBarcodeTarget.h"
#include "objdb/ui/GridLayout.h"
#include "objdb/ui/LibraryApplication.h"
#include "LibraryDocumentOperator.h"
#include "core/seams/MainWindowServices.h"
#include "core/seams/RegisterNews.h"
#include "objdb/ui/ObjDataGrid.h"
#include "core/serial/SerialLines.h"
#include "core/helpers/SystemHelpers.h"
#include "objdb/TableData.h"
#include "base/UiServices.h"

#include <QScopedValueRollback>
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

DocumentForm::DocumentForm(DocumentKind kind, Database& db, QWidget* owner) : ModalDialog(owner), m_db(db), m_kind(kind)
{
    // A window of its own beside the main window, with its own size and close box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    m_lblArticolo = label("Label4", QStringLiteral("Articolo:"));
    m_txtCode_Articolo = new QLineEdit(this);
    m_txtCode_Articolo->setObjectName(QStringLiteral("txtCode_Articolo"));
    m_txtCode_Articolo->setToolTip(
        QStringLiteral("Codice articolo (usa il lettore oppure premi Ctrl+Shift e Digita il codice)"));
    m_lblArticolo->setBuddy(m_txtCode_Articolo);
    m_cmdAutoAdd = button("cmdAutoAdd", QStringLiteral("Agg. [F2]"));
    m_cmdAdd = button("cmdAdd", QStringLiteral("+"), QString::fromUtf8("Aggiunge la quantità all'articolo corrente"));
    m_cmdSub = button("cmdSub", QStringLiteral("-"), QString::fromUtf8("Sottrae la quantità all'articolo corrente"));
    m_cmdEdit_Quantita
        = button("cmdEdit_Quantita", QString::fromUtf8("&Quantità [F5]"),
                 QString::fromUtf8("Modifica la quantità dell'articolo selezionato (negativa per Reso)"));
    m_cmdEdit = button("cmdEdit", QStringLiteral("&Modifica [F12]"), QStringLiteral("Modifica l'articolo selezionato"));
    m_cmdDeleteItem = button("cmdDeleteItem", QStringLiteral("&Elimina [F10]"),
                             QStringLiteral("Elimina l'articolo selezionato (tasto [Canc])"));
    m_cmdAddItem
        = button("cmdAddItem", QStringLiteral("&Definisci"), QStringLiteral("Definisci l'articolo manualmente"));
    m_chkFind_Aggiuntivo = new QCheckBox(QStringLiteral("Cerca codice a&ggiuntivo [F8]"), this);
    m_chkFind_Aggiuntivo->setObjectName(QStringLiteral("chkFind_Aggiuntivo"));
    m_chkFind_Aggiuntivo->setToolTip(QStringLiteral("Attiva la ricerca degli articoli anche con Codice Aggiuntivo"));
    m_cmdGridSetting = button("cmdGridSetting", QStringLiteral("..."), QStringLiteral("Impostazioni Griglia"));
    m_dgArticoli = new ObjDataGrid(this, QStringLiteral("dgArticoli"));
    m_lblRegistratore = label("lblRegistratore", QString());
    m_lblRegistratore->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    m_lblRegistratore->setWordWrap(true);
    m_lblRegistratore->setVisible(false);

    m_mnuGridSetting = new QMenu(QStringLiteral("&Impostazione Griglia"), this);
    m_mnuGridSetting->setObjectName(QStringLiteral("mnuGridSetting"));
    QAction* all = m_mnuGridSetting->addAction(QStringLiteral("Visualizza &tutti i campi"));
    all->setObjectName(QStringLiteral("mnuGridFldAll"));
    m_mnuGridSetting->addSeparator();
    m_mnuGridFldSequence = m_mnuGridSetting->addAction(QStringLiteral("Imposta &sequenza campi..."));
    m_mnuGridFldSequence->setObjectName(QStringLiteral("mnuGridFldSequence"));
    m_mnuGridFldSequence->setCheckable(true);
    QAction* reset = m_mnuGridSetting->addAction(QStringLiteral("Annulla sequenza campi e dimensioni"));
    reset->setObjectName(QStringLiteral("mnuGridCancel"));
    connect(all, &QAction::triggered, this, [this] { mnuGridFldAll_Click(); });
    connect(m_mnuGridFldSequence, &QAction::triggered, this, [this] { mnuGridFldSequence_Click(); });
    connect(reset, &QAction::triggered, this, [this] { mnuGridCancel_Click(); });

    connect(m_cmdAutoAdd, &QPushButton::clicked, this, [this] { cmdAutoAdd_Click(); });
    connect(m_cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(m_cmdSub, &QPushButton::clicked, this, [this] { cmdSub_Click(); });
    connect(m_cmdEdit_Quantita, &QPushButton::clicked, this, [this] { cmdEdit_Quantita_Click(); });
    connect(m_cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(m_cmdDeleteItem, &QPushButton::clicked, this, [this] { cmdDeleteItem_Click(); });
    connect(m_cmdAddItem, &QPushButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(m_cmdGridSetting, &QPushButton::clicked, this, [this] {
        m_mnuGridSetting->exec(m_cmdGridSetting->mapToGlobal(QPoint(0, m_cmdGridSetting->height())));
        focusCodeBox();
    });
    connect(m_chkFind_Aggiuntivo, &QCheckBox::toggled, this, [this](bool on) {
        if (DocumentRows* rows = rowEntry()) rows->findAdditionalCode = on;
    });
    connect(m_txtCode_Articolo, &QLineEdit::textChanged, this, [this](const QString& text) { codeChanged(text); });
    connect(m_dgArticoli, &ObjDataGrid::RowColChange, this, [this] { selectedRowChanged(); });
    connect(&RegisterNews::instance(), &RegisterNews::switched, this,
            [this](bool on, const QString& told) { registerNews(on, told); });
}

DocumentForm::~DocumentForm()
{
    // The grid's rows go with this window, the grid after it.
    m_dgArticoli->Detach();
    if (m_openSlot && *m_openSlot == this) *m_openSlot = nullptr;
}

Database* DocumentForm::workingDatabase(TableData* document)
{
    if (!g_objDatabase || (document && document->HasNoCurrentRow())) return nullptr;
    return g_objDatabase.get();
}

QPushButton* DocumentForm::button(const char* name, const QString& caption, const QString& tip)
{
    // Enter belongs to the code box, never to a button.
    QPushButton* b = CommandButton(this, name, caption, tip);
    b->setDefault(false);
    return b;
}

QLineEdit* DocumentForm::shownText(const char* name, const QString& tip)
{
    auto* t = new QLineEdit(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setToolTip(tip);
    return t;
}

QLabel* DocumentForm::label(const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

DocumentOperator& DocumentForm::documentOperator(DocumentOperator* op)
{
    if (op) return *op;
    if (!m_ownOperator) m_ownOperator = std::make_unique<LibraryDocumentOperator>(this);
    return *m_ownOperator;
}

void DocumentForm::setCaption(const char* name, const QString& caption)
{
    setObjectName(QString::fromLatin1(name));
    m_caption = caption;
    showCaption();
}

void DocumentForm::showCaption(bool edited)
{
    setWindowTitle(edited ? m_caption + QStringLiteral(" - MODIFICA ") : m_caption);
}

namespace {
// A total's label keeps its size while the amounts fit it: a label that follows its text
// has the whole window laid out again at every scan. It grows when an amount needs more.
void fitTotal(QLabel* label, const QString& text)
{
    if (label->text() == text) return;
    label->setText(text);
    const QSize wanted = label->sizeHint();
    if (wanted.width() > label->maximumWidth() || wanted.height() > label->maximumHeight())
        label->setFixedSize(wanted.expandedTo(label->minimumSize()));
}

// The size a total's label starts with: as wide as the window ever made it, as high as its font.
void sizeTotal(QLabel* label, int width)
{
    label->setText(QStringLiteral("0,00"));
    label->setFixedSize(label->sizeHint().expandedTo(QSize(width, 0)));
    label->clear();
}
}   // namespace

void DocumentForm::buildTotals(const QString& confirmTip, const QString& cancelTip)
{
    m_lblTotale = label("lblTotale", QString());
    QFont big = m_lblTotale->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_lblTotale->setFont(big);
    m_lblTotale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeTotal(m_lblTotale, 160);
    m_lblAltraValuta = label("lblAltraValuta", QString());
    m_lblTotaleConv = label("lblTotaleConv", QString());
    sizeTotal(m_lblTotaleConv, 0);
    m_cmdConfirm = button("cmdConfirm", QStringLiteral("&Conferma"), confirmTip);
    m_cmdCancel = button("cmdCancel", QStringLiteral("&Annulla"), cancelTip);
    connect(m_cmdConfirm, &QPushButton::clicked, this, [this] { cmdConfirm_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void DocumentForm::layOut(QGridLayout* header, std::initializer_list<QWidget*> marks)
{
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_lblArticolo);
    codeRow->addWidget(m_txtCode_Articolo, 1);
    for (QWidget* w :
         {static_cast<QWidget*>(m_cmdAutoAdd), static_cast<QWidget*>(m_cmdAdd), static_cast<QWidget*>(m_cmdSub),
          static_cast<QWidget*>(m_cmdEdit_Quantita), static_cast<QWidget*>(m_cmdEdit),
          static_cast<QWidget*>(m_cmdDeleteItem), static_cast<QWidget*>(m_cmdAddItem)})
        codeRow->addWidget(w);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(m_chkFind_Aggiuntivo);
    optionRow->addSpacing(16);
    for (QWidget* w : marks) optionRow->addWidget(w);
    optionRow->addStretch(1);
    optionRow->addWidget(m_cmdGridSetting);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(label("Label5", QStringLiteral("Totale:")));
    bottom->addWidget(m_lblTotale);
    bottom->addSpacing(16);
    bottom->addWidget(m_lblAltraValuta);
    bottom->addWidget(m_lblTotaleConv);
    bottom->addStretch(1);
    bottom->addWidget(m_cmdConfirm);
    bottom->addWidget(m_cmdCancel);

    auto* box = new QVBoxLayout(this);
    box->addLayout(header);
    box->addLayout(codeRow);
    box->addLayout(optionRow);
    box->addWidget(m_dgArticoli, 1);
    box->addWidget(m_lblRegistratore);
    box->addWidget(pnlBottom);
    setMinimumSize(720, 420);
    resize(900, 600);
    orderTabs(header, marks);
}

namespace {
// The controls of a header laid out in a grid, as they are read: row by row, each row from
// the left.
QList<QWidget*> readingOrder(QGridLayout* grid)
{
    QList<QWidget*> order;
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            QWidget* w = item ? item->widget() : nullptr;
            // A control spanning several cells is met once, at its top left one.
            if (!w || order.contains(w)) continue;
            int r = 0, c = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(w), &r, &c, &rows, &columns);
            if (r == row && c == column) order << w;
        }
    return order;
}
}   // namespace

// Tab walks the window as it is read: the document's header, the code box and its rows, the
// row commands with their options, then confirm and cancel. Controls that take no focus, or
// are hidden or disabled at the time, are passed over by Qt itself.
void DocumentForm::orderTabs(QGridLayout* header, std::initializer_list<QWidget*> marks)
{
    QList<QWidget*> order = readingOrder(header);
    order << m_txtCode_Articolo << m_dgArticoli->View() << m_cmdAutoAdd << m_cmdAdd << m_cmdSub << m_cmdEdit_Quantita
          << m_cmdEdit << m_cmdDeleteItem << m_cmdAddItem << m_chkFind_Aggiuntivo;
    for (QWidget* w : marks) order << w;
    order << m_cmdGridSetting << m_cmdConfirm << m_cmdCancel;
    QWidget* before = nullptr;
    for (QWidget* w : order) {
        if (w->focusPolicy() == Qt::NoFocus) continue;
        if (before) setTabOrder(before, w);
        before = w;
    }
}

void DocumentForm::loadTotals()
{
    m_lblTotale->clear();
    m_lblTotaleConv->clear();
    const auto second = m_db.ConversionCurrency();
    m_lblAltraValuta->setText(second ? second->Name() + u':' : QString());
    m_lblAltraValuta->setVisible(second != nullptr);
    m_lblTotaleConv->setVisible(second != nullptr);
    // A tip that speaks of the converted total names its currency.
    if (second && !m_lblTotaleConv->toolTip().isEmpty())
        m_lblTotaleConv->setToolTip(m_lblTotaleConv->toolTip() + u' ' + second->Name());
}

void DocumentForm::showTotals(Currency total, bool converted, Currency convertedTotal)
{
    fitTotal(m_lblTotale, AmountText(m_db, total));
    fitTotal(m_lblTotaleConv, converted ? AmountText(m_db, convertedTotal, true) : QString());
}

void DocumentForm::confirming(bool on)
{
    m_confirming = on;
    m_cmdConfirm->setEnabled(!on);
    m_cmdCancel->setEnabled(!on);
}

QStringList DocumentForm::hiddenColumns() const { return rowNames(m_kind).hiddenColumns; }

void DocumentForm::answerButtons(
    std::initializer_list<std::tuple<const char*, QWidget*, std::function<void()>>> buttons)
{
    for (const auto& [name, control, press] : buttons)
        m_answerButtons.append({QString::fromLatin1(name), control, press});
}

bool DocumentForm::answerButton(const QString& name)
{
    for (const AnswerButton& b : m_answerButtons)
        if (name.compare(b.name, Qt::CaseInsensitive) == 0) {
            if (!b.control || AnswerReaches(*this, *b.control, b.name)) b.press();
            return true;
        }
    return false;
}

// ---- the document ---------------------------------------------------------------------------------------

DocumentRows* DocumentForm::rowEntry() { return m_session ? &m_session->rowEntry() : nullptr; }

TableData* DocumentForm::documentRows() { return m_session ? m_session->rows() : nullptr; }

qint64 DocumentForm::documentKey() const
{
    TableData* document = m_session ? m_session->document() : nullptr;
    return document && !document->HasNoCurrentRow() ? document->GetOID() : 0;
}

bool DocumentForm::Activate()
{
    if (m_activating || unloaded()) return !unloaded();
    // A confirm or a cancel under way asks itself whether a next document follows: the
    // window coming forward meanwhile (a click on it, a dialog over it closing) must not start
    // one of its own behind the question.
    if (m_ending && !m_session->isOpen()) return true;
    m_activating = true;
    const bool open = m_session->isOpen();
    if (!open) {
        focusCodeBox();
        documentComing();
    }
    const bool ok = m_session->Activate(codeBoxTarget());
    m_activating = false;
    if (!ok) {
        unload();
        return false;
    }
    if (!open) after(DocumentSession::After::Next);
    return true;
}

bool DocumentForm::Edit(TableData* dataSet)
{
    if (!m_session->EditDocument(dataSet)) {
        unload();
        return false;
    }
    if (m_session->isEditing()) showCaption(true);
    showDocument();
    return true;
}

void DocumentForm::changeEvent(QEvent* event)
{
    ModalDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !unloaded()) (void)Activate();
}

void DocumentForm::after(DocumentSession::After next)
{
    switch (next) {
    case DocumentSession::After::Stay:
        showHeader();
        focusCodeBox();
        break;
    case DocumentSession::After::Next:
        // A new document is no edit, whatever the one before was.
        showCaption();
        documentComing();
        showDocument();
        break;
    case DocumentSession::After::Unload:
        documentClosed();
        unload();
        break;
    }
}

void DocumentForm::cmdConfirm_Click()
{
    if (m_session->busy() || !m_session->isOpen()) return;
    const QScopedValueRollback ending(m_ending, true);
    const DocumentSession::After next = confirmDocument([this] { return m_session->Confirm(); });
    confirmEnded();
    if (next != DocumentSession::After::Stay) m_txtCode_Articolo->clear();
    after(next);
    if (next == DocumentSession::After::Stay) takeWaitingCode();
}

void DocumentForm::cmdCancel_Click()
{
    if (m_session->busy()) return;
    const QScopedValueRollback ending(m_ending, true);
    QString typedOver;
    const DocumentSession::After next = [&] {
        const CodeTypedOverQuestion reader;
        const DocumentSession::After answered = m_session->Cancel();
        typedOver = reader.code();
        return answered;
    }();
    if (next != DocumentSession::After::Unload) m_txtCode_Articolo->clear();
    after(next);
    // The document kept, a code the reader typed over the question is the next article.
    if (next == DocumentSession::After::Stay && !typedOver.isEmpty()) m_txtCode_Articolo->setText(typedOver + u'\r');
}

void DocumentForm::cmdSet_Counterpart_Click()
{
    if (m_session->SetCounterpart()) Refresh_Articoli(selectedRow());
    focusCodeBox();
}

// ---- load and unload ------------------------------------------------------------------------------------

void DocumentForm::loadForm()
{
    RestoreFormPosition(this, false, false);
    m_layout = LibraryApplication::Instance().GetGridLayout(QString(), rowNames(m_kind).layoutName);
    m_mnuGridFldSequence->setChecked(hasOwnSequence());
    applyDefaultSequence();
    EnableMainForm(false);
}

std::shared_ptr<BarcodeTarget> DocumentForm::codeBoxTarget() { return LineEditBarcodeTarget(m_txtCode_Articolo); }

void DocumentForm::reject()
{
    // When the system ends the program nobody is there to answer: the document is given up.
    if (!m_unloaded && !systemEnding() && !m_session->QueryClose()) {
        focusCodeBox();
        return;
    }
    unload();
}

void DocumentForm::unload()
{
    if (m_unloaded) return;
    m_unloaded = true;
    documentClosed();
    m_session->Unload();
    syncGrid(0);
    SaveFormPosition(this, false);
    if (m_layout && m_layout->IsChanged()) (void)m_layout->Save();
    EnableMainForm(true);
    if (MainWindowServices* mw = mainWindowServices())
        if (QWidget* main = mw->mainWidget(); main && main->isVisible() && main->isEnabled()) main->activateWindow();
    done(QDialog::Rejected);
}

// The register's switch as the main window makes it: off, the reason is shown above the
// totals, where the cashier looks before confirming, with a beep; back on, it goes.
void DocumentForm::registerNews(bool on, const QString& told)
{
    if (unloaded()) return;
    if (on) {
        m_lblRegistratore->clear();
        m_lblRegistratore->setVisible(false);
    } else {
        // One line of text: a message box's breaks mean nothing in a label.
        m_lblRegistratore->setText(told.isEmpty() ? QStringLiteral("Registratore di cassa disattivato")
                                                  : told.simplified());
        m_lblRegistratore->setVisible(true);
        ui().beep();
    }
    registerSwitched(on);
}

// ---- the rows -----------------------------------------------------------------------------------------

qint64 DocumentForm::selectedRow() const
{
    if (!m_gridRows) return 0;
    const std::optional<qint64> bookmark = m_dgArticoli->Bookmark();
    return bookmark.value_or(0);
}

void DocumentForm::Refresh_Articoli(qint64 row)
{
    m_session->Refresh_Articoli(row);
    syncGrid(row);
    rowsChanged();
    focusCodeBox();
}

// The grid reads a copy of the document's rows: the document may drop its own data set (a
// confirmed sale, a supply's rows read anew) while a dialog still lets the grid paint.
void DocumentForm::syncGrid(qint64 row)
{
    TableData* rows = m_unloaded ? nullptr : documentRows();
    if (!rows) {
        m_dgArticoli->Detach();
        m_gridRows.reset();
        m_boundRows = nullptr;
        return;
    }
    const qint64 owner = documentKey();
    if (!m_gridRows || rows != m_boundRows || owner != m_boundOwner) {
        std::unique_ptr<TableData> copy = rows->Clone();
        m_boundHidden = hiddenColumns();
        m_dgArticoli->BindLayout(m_layout, m_boundHidden);
        m_dgArticoli->SetDataSet(copy.get());
        m_gridRows = std::move(copy);
        m_boundRows = rows;
        m_boundOwner = owner;
    } else if (hiddenColumns() != m_boundHidden) {
        bindGrid();
    } else {
        m_dgArticoli->Refresh();
    }
    const qint64 current = row ? row : (rows->HasNoCurrentRow() ? 0 : rows->GetOID());
    if (current) m_dgArticoli->SetBookmark(current);
}

void DocumentForm::bindGrid()
{
    if (!m_gridRows) return;
    const std::optional<qint64> current = m_dgArticoli->Bookmark();
    m_boundHidden = hiddenColumns();
    m_dgArticoli->BindLayout(m_layout, m_boundHidden);
    m_dgArticoli->SetDataSet(m_gridRows.get());
    if (current) m_dgArticoli->SetBookmark(*current);
}

// The rows' own fields alone say little at the counter: the grid shows a row's article (its
// code and description) unless the operator chose the columns.
void DocumentForm::applyDefaultSequence()
{
    if (m_layout && m_layout->FieldSequence().isEmpty()) m_layout->SetFieldSequence(rowNames(m_kind).defaultColumns);
}

bool DocumentForm::hasOwnSequence() const
{
    return m_layout && !m_layout->FieldSequence().isEmpty()
        && m_layout->FieldSequence() != rowNames(m_kind).defaultColumns;
}

void DocumentForm::focusCodeBox()
{
    if (m_txtCode_Articolo->isVisibleTo(this) && m_txtCode_Articolo->isEnabled()) m_txtCode_Articolo->setFocus();
}

void DocumentForm::show(const DocumentRows::Result& result)
{
    if (result.clearCode) m_txtCode_Articolo->clear();
    if (result.changed)
        refreshRows(result.row);
    else
        focusCodeBox();
}

// A scan changes the rows and the totals only: the header is not read again for it.
void DocumentForm::refreshRows(qint64 row)
{
    m_session->Refresh_Articoli(row);
    syncGrid(row);
    rowsEdited();
    focusCodeBox();
}

template <class F> void DocumentForm::rowCommand(F&& command)
{
    DocumentRows* rows = rowEntry();
    // One command at a time: a code scanned while a command's dialog is open waits in the box.
    if (!rows || m_inCommand || m_confirming || !documentRows()) {
        focusCodeBox();
        return;
    }
    m_inCommand = true;
    DocumentRows::Result result;
    try {
        result = command(*rows);
    } catch (...) {
        m_inCommand = false;
        throw;
    }
    m_inCommand = false;
    show(result);
}

void DocumentForm::cmdAutoAdd_Click()
{
    rowCommand([this](DocumentRows& rows) { return rows.AddArticle(m_txtCode_Articolo->text()); });
}

void DocumentForm::cmdAdd_Click()
{
    rowCommand([this](DocumentRows& rows) { return rows.Increment(selectedRow(), m_txtCode_Articolo->text()); });
}

void DocumentForm::cmdSub_Click()
{
    rowCommand([this](DocumentRows& rows) { return rows.Decrement(selectedRow()); });
}

void DocumentForm::cmdEdit_Quantita_Click()
{
    rowCommand([this](DocumentRows& rows) { return rows.EditQuantity(selectedRow()); });
}

void DocumentForm::cmdDeleteItem_Click()
{
    rowCommand([this](DocumentRows& rows) { return rows.DeleteRow(selectedRow()); });
}

void DocumentForm::cmdEdit_Click()
{
    rowCommand([this](DocumentRows& rows) { return rows.EditRow(selectedRow()); });
}

void DocumentForm::cmdAddItem_Click()
{
    rowCommand([](DocumentRows& rows) { return rows.DefineRow(); });
}

// ---- the grid menu ----------------------------------------------------------------------------------------

void DocumentForm::mnuGridFldAll_Click()
{
    if (m_dgArticoli->isVisibleTo(this) && m_gridRows) m_dgArticoli->ShowAllFields();
    focusCodeBox();
}

void DocumentForm::mnuGridFldSequence_Click()
{
    if (m_dgArticoli->isVisibleTo(this) && m_gridRows && m_dgArticoli->FieldSequenceDialog()) bindGrid();
    m_mnuGridFldSequence->setChecked(hasOwnSequence());
    focusCodeBox();
}

void DocumentForm::mnuGridCancel_Click()
{
    if (m_dgArticoli->isVisibleTo(this) && m_gridRows && m_layout
        && ui().msgBox(QStringLiteral("Vuoi ripristinare le impostazioni predefinite per la griglia corrente?"),
                       int(Msg::YesNo) + Msg::Question, AppTitle())
            == Msg::Yes) {
        m_layout->Reset();
        applyDefaultSequence();
        bindGrid();
        m_mnuGridFldSequence->setChecked(false);
    }
    focusCodeBox();
}

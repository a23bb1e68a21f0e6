/*
 * Builds the table windows and their dialogs on top of TableData. The temperature dialog, the
 * separator dialog, the MDI area, the chooser and the shared digits setting all reach a window
 * through TableContext, so each dialog keeps what was last entered. After every change to Data a
 * TableWindow calls ShowData, which rebuilds the whole grid. Each menu action reads the current
 * grid column or asks the user, changes Data and then redraws. TabulateExpression picks or creates
 * the target window, may fill the temperature dialog from an origin range, and adds the column
 * last.
 */
#include "plots/table_window.h"

#include "foundation/codepage.h"
#include "plots/table_file.h"
#include "plots/target_chooser.h"
#include "substance_info/info_model.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/input_box.h"
#include "widgets/keypad.h"
#include "widgets/mdi_placement.h"
#include "widgets/qtext.h"
#include "widgets/whole_spin.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace termika {
namespace {

// Its value after the increment names each new window, so the first window is "Таблица 1" and
// closing a window frees no number.
int TableCount = 0; // table windows created in this run, never decreased

QString ColumnHint()
{
    return QStringLiteral(
        "Перед выполнением этой операции выделите одну из ячеек нужного столбца, (столбец температур исключается)");
}

} // namespace

// ---- the temperature dialog ----

TemperaturesDialog::TemperaturesDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры таблицы"));
    setFixedSize(300, 150);
    // The labels are children of the dialog, so Qt deletes them with it, and no pointer to them is
    // kept.
    const auto label = [this](const char* text, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(10, y, 170, 24);
    };
    label("Начальная температура", 10);
    label("Шаг по температуре", 40);
    label("Количество точек", 70);
    StartEdit = new QLineEdit(QStringLiteral("300"), this);
    StartEdit->setGeometry(180, 10, 110, 24);
    StepEdit = new QLineEdit(QStringLiteral("1"), this);
    StepEdit->setGeometry(180, 40, 110, 24);
    new KeypadField(StartEdit); // the keypad; both go with the dialog
    new KeypadField(StepEdit);
    CountSpin = new WholeSpin(this); // a text that is no number gives 1
    // Count is limited to the rows that ReadTableParams accepts without clamping.
    CountSpin->setRange(1, kTableMaxRows);
    CountSpin->setSingleStep(5);
    CountSpin->setValue(10);
    CountSpin->setGeometry(180, 70, 110, 24);
    CancelButton = new QPushButton(QStringLiteral("отменить"), this);
    CancelButton->setGeometry(84, 112, 100, 28);
    // Only OK reacts to Enter, because Cancel is not an auto-default button.
    CancelButton->setAutoDefault(false);
    OkButton = new QPushButton(QStringLiteral("далее >>"), this);
    OkButton->setGeometry(190, 112, 100, 28);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TemperaturesDialog::Execute()
{
    // A wrong entry reports the message and shows the dialog again with the texts as they were
    // typed; only cancelling leaves the loop without a result.
    for (;;) {
        if (exec() != QDialog::Accepted)
            return false;
        const auto read
            = ReadTableParams(StartEdit->text().toStdString(), StepEdit->text().toStdString(), CountSpin->value());
        if (!read.Params) {
            ReportError(this, ToQ(read.Error));
            continue;
        }
        // Params changes only after a successful read, so a cancelled dialog leaves the last
        // confirmed values in place.
        Params = *read.Params;
        return true;
    }
}

SeparatorDialog::SeparatorDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Сохранение в файл"));
    setFixedSize(300, 140);
    auto* group = new QGroupBox(QStringLiteral("Использовать в качестве десятичной точки"), this);
    group->setGeometry(10, 8, 280, 80);
    PointRadio = new QRadioButton(QStringLiteral("точку"), group);
    PointRadio->setGeometry(12, 24, 200, 22);
    // Point is preselected only at construction; afterwards the buttons keep the user's last
    // choice between showings.
    PointRadio->setChecked(true);
    CommaRadio = new QRadioButton(QStringLiteral("запятую"), group);
    CommaRadio->setGeometry(12, 50, 200, 22);
    CancelButton = new QPushButton(QStringLiteral("отменить"), this);
    CancelButton->setGeometry(84, 100, 100, 28);
    CancelButton->setAutoDefault(false);
    OkButton = new QPushButton(QStringLiteral("далее >>"), this);
    OkButton->setGeometry(190, 100, 100, 28);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

char SeparatorDialog::Separator() const
{
    // Any state other than comma checked gives '.'.
    return CommaRadio->isChecked() ? ',' : '.';
}

// ---- the window ----

TableWindow::TableWindow(const TableContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    ++TableCount;
    // A shared digits setting replaces the default of 2. It is clamped because the value comes
    // from outside this window.
    if (context_.Digits)
        Data.Digits = std::clamp(*context_.Digits, kTableMinDigits, kTableMaxDigits);
    // TableCount already includes this window, so the third window created is titled "Таблица 3".
    setWindowTitle(QStringLiteral("Таблица ") + QString::number(TableCount));
    resize(kWidth, kHeight);
    Grid = new QTableWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setDefaultSectionSize(128);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A name wider than its column is cut at its end only; the whole name is its tool tip.
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // Cells are not editable: the grid only displays Data, and ShowData replaces every item.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Single selection gives one current cell, whose column the rename and delete actions act on.
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);

    TableMenu = new QMenu(QStringLiteral("&Таблица"), this);
    TemperaturesAction
        = TableMenu->addAction(QStringLiteral("значения &температуры"), this, [this] { SetTemperatures(); });
    RenameColumnAction = TableMenu->addAction(QStringLiteral("&название столбца"), this, [this] { OnRenameColumn(); });
    DeleteColumnAction = TableMenu->addAction(QStringLiteral("&удалить столбец"), this, [this] { OnDeleteColumn(); });
    SaveTextAction = TableMenu->addAction(QStringLiteral("&записать в файл"), this, [this] { OnSaveText(); });
    SaveTextAction->setShortcut(QKeySequence::Save);
    DigitsAction = TableMenu->addAction(QStringLiteral("&число значащих цифр..."), this, [this] { AskDigits(); });
    TableMenu->addSeparator();
    // The clipboard gets the FullRows texts with 17 significant digits, not the digits the grid
    // shows.
    CopyTable = TableMenu->addAction(QStringLiteral("&Копировать таблицу в буфер"), this,
        [this] { QApplication::clipboard()->setText(ClipboardText()); });
    SaveWorkbookAction = TableMenu->addAction(QStringLiteral("&Сохранить как книгу Excel..."), this, [this] {
        const QString name
            = AskSaveFileName(this, QStringLiteral("Книга Excel (*.xlsx);;все файлы (*)"), QStringLiteral("xlsx"));
        // An empty name means the save dialog was cancelled, and nothing is written.
        if (!name.isEmpty())
            SaveWorkbook(name);
    });
    // Before any temperatures are set, this first ShowData shows only the "T, K" header and no
    // rows.
    ShowData();
}

TableWindow::~TableWindow() = default;

QList<QAction*> TableWindow::MenuBarActions() const
{
    return { TableMenu->menuAction() };
}

void TableWindow::ShowData()
{
    const auto rows = Data.Rows();
    // Rows always contains the header row, so front() exists and the data row count is rows.size()
    // − 1.
    Grid->setColumnCount(static_cast<int>(rows.front().size()));
    Grid->setRowCount(static_cast<int>(rows.size()) - 1);
    QStringList header;
    for (const auto& h : rows.front())
        header << ToQ(h);
    Grid->setHorizontalHeaderLabels(header);
    // Each header gets its full text as a tool tip, because the header itself may be elided.
    for (int c = 0; c < Grid->columnCount(); ++c)
        Grid->horizontalHeaderItem(c)->setToolTip(header.value(c));
    const QColor blue(0, 0, 255);
    for (int r = 1; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c) {
            auto* item = new QTableWidgetItem(ToQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            // Column(0) is null, so the temperature column is never marked. Grid column c is Data
            // column c because Index is position + 1, and grid row r − 1 is cell r − 1.
            if (const TableColumn* col = Data.Column(c))
                if (col->Cells[static_cast<std::size_t>(r - 1)].Marked)
                    item->setForeground(blue);
            // setItem gives the item to the grid, which deletes the item that was there before.
            Grid->setItem(r - 1, c, item);
        }
}

bool TableWindow::SetTemperatures()
{
    // Without a shared temperature dialog, or when the dialog is cancelled, Data is left as it was
    // and false is returned.
    if (!context_.Temperatures || !context_.Temperatures->Execute())
        return false;
    Data.SetTemperatures(context_.Temperatures->Params, DecimalSeparator());
    ShowData();
    return true;
}

void TableWindow::AddColumn(const std::string& name, std::unique_ptr<Expr> expression)
{
    // When the window sits in an MDI subwindow, a minimized one is restored and made active before
    // the column is added.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (context_.Mdi)
            context_.Mdi->setActiveSubWindow(sub);
    }
    raise();
    Data.AddColumn(name, std::move(expression), DecimalSeparator());
    ShowData();
}

void TableWindow::AskDigits()
{
    bool ok = false;
    // ok is false when the user cancels; the number is bounded to
    // kTableMinDigits..kTableMaxDigits.
    const int digits = AskNumber(this, QStringLiteral("Число значащих цифр"),
        QStringLiteral("Значащих цифр в таблицах (%1–%2)").arg(kTableMinDigits).arg(kTableMaxDigits), Data.Digits,
        kTableMinDigits, kTableMaxDigits, &ok);
    if (!ok)
        return;
    if (context_.Digits)
        *context_.Digits = digits; // every table from now on, and the settings file at exit
    // Every open table shows the new digits at once.
    QList<TableWindow*> tables { this };
    if (context_.Mdi)
        for (QMdiSubWindow* sub : context_.Mdi->subWindowList())
            if (auto* t = dynamic_cast<TableWindow*>(sub->widget()); t && t != this)
                tables << t;
    for (TableWindow* t : tables) {
        t->Data.SetDigits(digits, DecimalSeparator());
        t->ShowData();
    }
}

int TableWindow::CurrentColumn() const
{
    // Returns −1 when no cell is current, which Column maps to null.
    return Grid->currentColumn();
}

bool TableWindow::CheckValueColumn()
{
    if (Data.Column(CurrentColumn()))
        return true;
    ReportError(this, ColumnHint()); // nothing selected, or the temperature column
    return false;
}

void TableWindow::OnRenameColumn()
{
    if (!CheckValueColumn())
        return;
    // This is never null, because CheckValueColumn has just found this column.
    TableColumn* column = Data.Column(CurrentColumn());
    bool ok = false;
    const QString preset = ToQ(column->Name);
    const QString name
        = AskText(this, QStringLiteral("Изменение названия столбца"), QStringLiteral("Новое название"), preset, &ok);
    try {
        // A cancelled input sets the old name again. An exception from the conversion or the
        // assignment is reported, and the grid is redrawn either way.
        column->SetName(FromQ(ok ? name : preset));
    } catch (const std::exception& e) {
        ReportError(this, e);
    }
    ShowData();
}

void TableWindow::OnDeleteColumn()
{
    if (!CheckValueColumn())
        return;
    // The column is read before the confirmation is asked, so the column deleted is the one that
    // was selected when the command began.
    const int column = CurrentColumn();
    if (!AskConfirmation(this, QStringLiteral("Подтвердите удаление столбца")))
        return;
    Data.DeleteColumn(column);
    ShowData();
}

void TableWindow::OnSaveText()
{
    const QString name
        = AskSaveFileName(this, QStringLiteral("Файл данных (*.txt);;Все файлы (*)"), QStringLiteral("txt"));
    if (name.isEmpty())
        return;
    // The file name is asked first and the separator after it; cancelling either one writes
    // nothing.
    if (!context_.SaveSeparator || context_.SaveSeparator->exec() != QDialog::Accepted)
        return;
    SaveText(name, context_.SaveSeparator->Separator());
}

bool TableWindow::SaveText(const QString& fileName, char separator)
{
    // The program's code page, byte for byte; an old file is replaced only by a complete new one.
    if (!FileUsable(this, fileName, true))
        return false;
    // The file uses Rows, not FullRows, so it holds the values with the digits the grid shows.
    const std::string text = TableText(Data.Rows(), separator);
    QSaveFile f(fileName);
    // A short write fails the whole save. Without commit, QSaveFile discards what it wrote and
    // leaves any old file as it was.
    const bool ok = f.open(QIODevice::WriteOnly)
        && f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) && f.commit();
    if (!ok)
        ReportError(this, QStringLiteral("Ошибка. Сохранить файл не удалось."));
    return ok;
}

QString TableWindow::ClipboardText() const
{
    const auto rows = Data.FullRows(DecimalSeparator());
    return ToQ(TableClipboardText(rows, 0, rows.size() - 1));
}

void TableWindow::SaveWorkbook(const QString& fileName)
{
    try {
        const auto shown = Data.Rows();
        // The workbook receives both the full-precision rows and the shown texts. A failure
        // arrives as an exception and is reported in a message.
        WriteTableWorkbook(Data.FullRows(DecimalSeparator()), fileName.toStdString(), &shown);
    } catch (const std::exception& e) {
        ReportError(this, e);
    }
}

// ---- a new column for a table ----

void TabulateExpression(
    const TableContext& context, const std::string& name, std::unique_ptr<Expr> expression, const TableOrigin* origin)
{
    // Without an MDI area or a chooser there is nowhere to place a table, and the expression is
    // dropped.
    if (!context.Mdi || !context.Chooser)
        return;
    TableWindow* target = nullptr;
    // When the choice is confirmed but target is left null, a new table is created below.
    if (!ChooseTarget(*context.Chooser, context.Mdi, QStringLiteral("(новая таблица)"), target))
        return; // the expression is destroyed
    if (!target) {
        target = new TableWindow(context);
        QMdiSubWindow* sub = context.Mdi->addSubWindow(target);
        // With WA_DeleteOnClose, closing the subwindow deletes it together with the TableWindow
        // inside it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(TableWindow::kWidth, TableWindow::kHeight);
        sub->show();
        PlaceInside(sub, true);
        if (origin && context.Temperatures) {
            // The sending window's range: its rows from From to To by Step.
            const auto from = ReadTableParams(origin->From.toStdString(), origin->Step.toStdString(), 1);
            const auto to = ReadTableParams(origin->To.toStdString(), origin->Step.toStdString(), 1);
            // The range is offered only when the step is positive and To is not below From;
            // otherwise the dialog keeps its previous texts.
            if (from.Params && to.Params && from.Params->Step > 0 && to.Params->Start >= from.Params->Start) {
                // From 300, To 400 and Step 25 give floor(4 + 1e-6) + 1 = 5 rows. The 1e-6 keeps a
                // quotient such as 3.9999999 from losing a row, and the count is then capped at
                // kTableMaxRows.
                const double rows = std::floor((static_cast<double>(to.Params->Start) - from.Params->Start)
                        / from.Params->Step + 1e-6) + 1;
                // The fields get the origin's texts as given, in the shown unit, rather than
                // reformatted numbers.
                context.Temperatures->StartEdit->setText(origin->From);
                context.Temperatures->StepEdit->setText(origin->Step);
                context.Temperatures->CountSpin->setValue(static_cast<int>(std::min<double>(rows, kTableMaxRows)));
            }
        }
        // Cancelling the temperature dialog closes the new subwindow, which WA_DeleteOnClose then
        // deletes, and the expression is dropped.
        if (!target->SetTemperatures()) {
            sub->close();
            return;
        }
        // Only a new table takes the origin's digits, and only when they exceed its own. The
        // shared setting in the context is left unchanged.
        if (origin && origin->Digits > target->Data.Digits)
            target->Data.SetDigits(std::min(origin->Digits, kTableMaxDigits), DecimalSeparator());
    }
    // A chosen table and a new table both get the column here, computed at once from their
    // temperatures.
    target->AddColumn(name, std::move(expression));
}

} // namespace termika

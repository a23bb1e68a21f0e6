/*
 * Builds the coefficient import window and runs one import at a time. Open clears the last result
 * and starts a worker thread that reads the file with ReadCoefficientFile and fits it with
 * PlanImport. The worker hands progress, the finished plan or an error back through queued calls
 * that run on the GUI thread. A shared Job carries the stop request, the done flag and the
 * receiver pointer, and a generation counter drops results from a read that a newer Open has
 * replaced. ShowPlan turns Plan into one table row per species, row r for item r. OnWrite passes
 * the checked rows to WriteImport and marks the rows that were written.
 */
#include "coefficients/import_window.h"

#include "database/new_substance.h"
#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "widgets/error_report.h"
#include "widgets/help_viewer.h"
#include "widgets/qtext.h"

#include "widgets/file_dialogs.h"
#include <QComboBox>
#include <QCoreApplication>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace termika {
namespace {

// Column indexes of SpeciesTable; kColumns comes last and is their count, so it is also the
// table's width. The kName cell also holds each row's check box.
enum Column { kName, kFormula, kState, kRange, kPolys, kCp, kCpAt, kG, kGAt, kRemark, kColumns };

// Joins every message ErrorMessages gives for e, one per line, for the status label and the
// failure text.
QString ErrorText(const std::exception& e)
{
    return ErrorMessages(e).join(QLatin1Char('\n'));
    }

    // Remark colours: kWarning for rows that can be written but need a look (fit worse than the
    // target, name taken), kFault for rows whose species has a problem and cannot be written.
    const QColor kWarning(190, 100, 0);
    const QColor kFault(192, 0, 0);

} // namespace

// Lays out the file row, progress bar, status line, species table and bottom row, then wires the
// buttons; Read and Write start disabled until there is a path and a plan.
ImportWindow::ImportWindow(const DatabaseSet& databases, std::function<void(int)> showHelp, QWidget* parent)
    : QWidget(parent)
    , databases_(databases)
    , showHelp_(std::move(showHelp))
{
    setWindowTitle(QStringLiteral("Импорт коэффициентов"));
    auto* top = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Файл:"), this));
    FileEdit = new QLineEdit(this);
    FileEdit->setPlaceholderText(QStringLiteral("путь к файлу: выберите, наберите или вставьте"));
    fileRow->addWidget(FileEdit, 1);
    ChooseButton = new QPushButton(QStringLiteral("Выбрать…"), this);
    fileRow->addWidget(ChooseButton);
    fileRow->addWidget(new QLabel(QStringLiteral("Формат:"), this));
    FormatCombo = new QComboBox(this);
    FormatCombo->addItems({ QStringLiteral("по содержимому"), QStringLiteral("NASA-7 (CHEMKIN)"),
        QStringLiteral("NASA-9"), QStringLiteral("Shomate (NIST)") });
    fileRow->addWidget(FormatCombo);
    ReadButton = new QPushButton(QStringLiteral("Прочитать"), this);
    ReadButton->setEnabled(false);
    fileRow->addWidget(ReadButton);
    StopButton = new QPushButton(QStringLiteral("Стоп"), this);
    StopButton->setEnabled(false);
    fileRow->addWidget(StopButton);
    top->addLayout(fileRow);

    Progress = new QProgressBar(this);
    // Shown only while a worker runs; SetBusy toggles it.
    Progress->setVisible(false);
    top->addWidget(Progress);

    StatusLabel = new QLabel(
        QStringLiteral("Выберите файл коэффициентов: NASA-7 (термодинамика механизма CHEMKIN), NASA-9 или Shomate."),
        this);
    StatusLabel->setWordWrap(true);
    top->addWidget(StatusLabel);

    SpeciesTable = new QTableWidget(0, kColumns, this);
    SpeciesTable->setHorizontalHeaderLabels({ QStringLiteral("Имя в базе 0"), QStringLiteral("Формула"),
        QStringLiteral("Состояние"), QStringLiteral("Интервал, K"), QStringLiteral("Полиномов"),
        QStringLiteral("макс. ΔCp, %"), QStringLiteral("при T, K"), QStringLiteral("макс. ΔG, Дж/моль"),
        QStringLiteral("при T, K"), QStringLiteral("Замечание") });
    SpeciesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpeciesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    SpeciesTable->verticalHeader()->setVisible(false);
    SpeciesTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    SpeciesTable->horizontalHeader()->setStretchLastSection(true);
    SpeciesTable->resizeColumnsToContents(); // whole captions before a file is read
    top->addWidget(SpeciesTable, 1);

    auto* bottom = new QHBoxLayout;
    CheckAllButton = new QPushButton(QStringLiteral("Отметить все"), this);
    CheckNoneButton = new QPushButton(QStringLiteral("Снять отметки"), this);
    bottom->addWidget(CheckAllButton);
    bottom->addWidget(CheckNoneButton);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("Имя уже есть в базе 0:"), this));
    SkipRadio = new QRadioButton(QStringLiteral("пропустить"), this);
    SuffixRadio = new QRadioButton(QStringLiteral("записать с номером"), this);
    // Skip is the default, so a taken name is written under a numbered name only when the user
    // picks the second choice.
    SkipRadio->setChecked(true);
    bottom->addWidget(SkipRadio);
    bottom->addWidget(SuffixRadio);
    bottom->addStretch(1);
    WriteButton = new QPushButton(QStringLiteral("Записать"), this);
    WriteButton->setEnabled(false);
    bottom->addWidget(WriteButton);
    HelpButton = new QPushButton(QStringLiteral("Справка"), this);
    bottom->addWidget(HelpButton);
    top->addLayout(bottom);

    connect(ChooseButton, &QPushButton::clicked, this, [this] { OnChooseFile(); });
    connect(ReadButton, &QPushButton::clicked, this, [this] { Open(FileEdit->text()); });
    // A typed or pasted path is read with Enter, as with the button.
    connect(FileEdit, &QLineEdit::textChanged, this, [this] { ReadButton->setEnabled(!running_ && !FileEdit->text().isEmpty()); });
    // Same guard as the Read button, so a second read cannot start while one runs.
    connect(FileEdit, &QLineEdit::returnPressed, this, [this] {
        if (!running_ && !FileEdit->text().isEmpty())
            Open(FileEdit->text());
    });
    connect(StopButton, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(WriteButton, &QPushButton::clicked, this, [this] { OnWrite(); });
    // Changes only checkable rows; rows with a problem and rows already written keep their state.
    const auto checkAll = [this](bool on) {
        for (int r = 0; r < SpeciesTable->rowCount(); ++r)
            if (QTableWidgetItem* item = SpeciesTable->item(r, kName); item && (item->flags() & Qt::ItemIsUserCheckable))
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(CheckAllButton, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(CheckNoneButton, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (showHelp_)
            showHelp_(kHelpImport);
    });
}

// Closing the window never waits for a fit: a running worker is told to stop and left to finish on
// its own.
ImportWindow::~ImportWindow() { ReleaseWorker(); }

void ImportWindow::ReleaseWorker()
{
    // Clearing the receiver under the same mutex that post holds means that, once this block ends,
    // the old worker can queue nothing more for this window.
    if (job_) {
        const std::lock_guard lock(job_->mutex);
        job_->receiver = nullptr;
        job_->stop = true;
    }
    // A finished worker is joined. A running one is detached, and from then on only its copy of
    // the shared Job keeps that Job alive.
    if (worker_.joinable()) {
        if (job_ && !job_->done)
            worker_.detach();
        else
            worker_.join();
    }
    // Drops the window's share of the Job; a detached worker keeps its own copy.
    job_.reset();
}

void ImportWindow::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

// Once the worker is joined, every post it made is already queued, so one processEvents runs them
// all, the last one included, and Plan is filled; the JoinWorker inside that last post then does
// nothing.
void ImportWindow::WaitForPlan()
{
    JoinWorker();
    QCoreApplication::processEvents(); // what the worker posted
}

void ImportWindow::OnChooseFile()
{
    const QString path = AskOpenFileName(this, QStringLiteral("Файл коэффициентов"),
        QStringLiteral("Коэффициенты (*.dat *.inp *.txt *.thermo *.therm);;все файлы (*)"), QStringLiteral("import"),
        FileEdit->text());
    if (!path.isEmpty())
        Open(path);
}

// Keeps the busy state in one place. While a worker runs only Stop is usable, and Write also needs
// a plan with at least one item.
void ImportWindow::SetBusy(bool busy)
{
    running_ = busy;
    Progress->setVisible(busy);
    StopButton->setEnabled(busy);
    ChooseButton->setEnabled(!busy);
    ReadButton->setEnabled(!busy && !FileEdit->text().isEmpty());
    FormatCombo->setEnabled(!busy);
    WriteButton->setEnabled(!busy && !Plan.items.empty());
}

void ImportWindow::Open(const QString& path)
{
    // The previous worker is released first, so only the new worker's posts can reach the window
    // from here on.
    ReleaseWorker();
    FileEdit->setText(path);
    Plan = {};
    SpeciesTable->setRowCount(0);
    // Combo index 0 leaves format empty, so ReadCoefficientFile recognises the format from the
    // text; indexes 1 to 3 force NASA-7, NASA-9 and Shomate.
    std::optional<import::CoefficientFormat> format;
    switch (FormatCombo->currentIndex()) {
    case 1:
        format = import::CoefficientFormat::Nasa7;
        break;
    case 2:
        format = import::CoefficientFormat::Nasa9;
        break;
    case 3:
        format = import::CoefficientFormat::Shomate;
        break;
    default:
        break;
    }
    // Names already in database 0 are read here on the GUI thread and moved into the worker, which
    // never uses databases_ itself.
    std::vector<std::string> taken;
    try {
        taken = NamesInDatabase(databases_, 0);
    } catch (const std::exception& e) {
        // A failure here starts no worker: the table is already empty and the status shows the
        // message.
        ShowFailure(ErrorText(e));
        return;
    }
    // Each Open raises the generation. Posts carry the value they were made with and run only
    // while it still matches, so events an earlier read queued before it was released are dropped.
    const unsigned generation = ++generation_;
    StatusLabel->setStyleSheet({});
    StatusLabel->setText(QStringLiteral("Чтение файла…"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator until the species count is known.
    Progress->setRange(0, 0);
    SetBusy(true);
    const std::filesystem::path file(path.toStdString());
    job_ = std::make_shared<Job>();
    job_->receiver = this;
    // The worker gets its own copies of the job, generation, path, format and taken names, and it
    // reaches the window only through post.
    worker_ = std::thread([this, job = job_, generation, file, format, taken = std::move(taken)] {
        // Everything that touches the window runs on the GUI thread while the window lives: the
        // receiver is checked under the lock, and Qt drops the events of a deleted receiver.
        const auto post = [this, &job, generation](auto&& f) {
            // Holding the lock across invokeMethod means ReleaseWorker, which clears receiver
            // under the same lock, cannot finish between the check and the call.
            const std::lock_guard lock(job->mutex);
            if (!job->receiver)
                return;
            QMetaObject::invokeMethod(
                job->receiver,
                [this, generation, f = std::forward<decltype(f)>(f)]() mutable {
                    if (generation == generation_)
                        f();
                },
                Qt::QueuedConnection);
        };
        try {
            const import::CoefficientFile read = import::ReadCoefficientFile(file, format);
            const auto fmt = read.format;
            // Once the file is read, the bar switches to a range of 0 to n over the species to
            // fit.
            post([this, fmt, n = static_cast<int>(read.species.size())] {
                Progress->setRange(0, n);
                Progress->setValue(0);
                StatusLabel->setText(QStringLiteral("Формат %1: подгонка полиномов…").arg(QLatin1String(import::FormatName(fmt))));
            });
            import::ImportPlan plan = import::PlanImport(
                read.species, taken,
                [&](std::size_t done, std::size_t) {
                    // Each fitted species moves the bar forward; returning false asks PlanImport
                    // to stop.
                    post([this, done] { Progress->setValue(static_cast<int>(done)); });
                    return !job->stop;
                },
                [&] { return job->stop.load(); });
            // The finished plan goes to the window in one post, even one cut short by Stop;
            // JoinWorker there waits only for the worker's last steps after it posted.
            post([this, plan = std::move(plan), fmt]() mutable {
                JoinWorker();
                Plan = std::move(plan);
                SetBusy(false);
                ShowPlan();
                // ShowPlan has just set the summary, and the format name is put in front of it.
                StatusLabel->setText(StatusLabel->text().prepend(
                    QStringLiteral("Формат %1. ").arg(QLatin1String(import::FormatName(fmt)))));
            });
        } catch (const std::exception& e) {
            // A read or fit fault crosses threads as its message text, built on the worker thread.
            post([this, message = ErrorText(e)] {
                JoinWorker();
                ShowFailure(message);
            });
        }
        // Set after the last post; ReleaseWorker reads it to choose between join and detach.
        job->done = true;
    });
}

void ImportWindow::OnStop()
{
    // Only sets the flag; the worker sees it through PlanImport's callbacks, and the result still
    // arrives through the usual final post.
    if (job_)
        job_->stop = true;
}

// Clears the plan and the table so Write has nothing to write, and leaves the window idle.
void ImportWindow::ShowFailure(const QString& message)
{
    Plan = {};
    SpeciesTable->setRowCount(0);
    SetBusy(false);
    StatusLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    StatusLabel->setText(message + QStringLiteral("\nНичего не записано."));
}

void ImportWindow::ShowPlan()
{
    const char sep = DecimalSeparator();
    SpeciesTable->setRowCount(static_cast<int>(Plan.items.size()));
    // usable counts rows without a problem. taken counts usable rows whose name clashes with
    // database 0 or with an earlier row of the file; these start unchecked. outside counts usable
    // rows whose fit is worse than the target.
    int usable = 0, outside = 0, taken = 0;
    for (int r = 0; r < static_cast<int>(Plan.items.size()); ++r) {
        const import::ImportCandidate& c = Plan.items[static_cast<std::size_t>(r)];
        // Creates the cell in column col of the current row; the table takes ownership of the
        // item.
        const auto set = [&](int col, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(align);
            SpeciesTable->setItem(r, col, item);
            return item;
        };
        const auto number = [&](int col, double v, int decimals) {
            set(col, ToQ(RealToStrFixed(v, 15, decimals, sep)), Qt::AlignRight | Qt::AlignVCenter);
        };
        QTableWidgetItem* name = set(kName, ToQ(c.name));
        set(kFormula, ToQ(c.formula));
        set(kState, c.condensed ? QStringLiteral("конд") : QStringLiteral("газ"));
        QString remark;
        QColor colour;
        if (c.problem.empty()) {
            ++usable;
            set(kRange, ToQ(RealToStrG(7, c.tMin, sep)) + QStringLiteral("–") + ToQ(RealToStrG(7, c.tMax, sep)));
            set(kPolys, QString::number(c.substance.polys.size()), Qt::AlignRight | Qt::AlignVCenter);
            // The file's intervals one by one, as a hint over the row's name.
            QStringList intervals;
            // The tooltip gives, for each interval, its Cp error in percent and its G error in
            // J/mol, each with the temperature where it occurs.
            for (const import::IntervalReport& iv : c.intervals)
                intervals << QStringLiteral("%1–%2 K: Cp %3 % при %4 K, G %5 Дж/моль при %6 K")
                                 .arg(ToQ(RealToStrG(7, iv.tMin, sep)), ToQ(RealToStrG(7, iv.tMax, sep)),
                                     ToQ(RealToStrFixed(100 * iv.error.cpRel, 15, 4, sep)),
                                     ToQ(RealToStrFixed(iv.error.atCp, 15, 1, sep)),
                                     ToQ(RealToStrFixed(iv.error.g, 15, 2, sep)),
                                     ToQ(RealToStrFixed(iv.error.atG, 15, 1, sep)));
            name->setToolTip(intervals.join(QLatin1Char('\n')));
            number(kCp, 100 * c.worst.cpRel, 4);
            number(kCpAt, c.worst.atCp, 1);
            number(kG, c.worst.g, 2);
            number(kGAt, c.worst.atG, 1);
            name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
            if (!c.withinTarget) {
                ++outside;
                remark = QStringLiteral("хуже цели (Cp 0,1 %, G 5 Дж/моль)");
                colour = kWarning;
            }
            // A clash with database 0 is named in preference to a clash with an earlier row of the
            // file; a fit remark already set is kept after a semicolon.
            if (c.nameTaken) {
                ++taken;
                remark = QStringLiteral("имя уже есть в базе 0") + (remark.isEmpty() ? QString() : QStringLiteral("; ") + remark);
                colour = kWarning;
            } else if (c.sameNameAs >= 0) {
                ++taken;
                const import::ImportCandidate& first = Plan.items[static_cast<std::size_t>(c.sameNameAs)];
                remark = QStringLiteral("имя как у %1 (строка %2) выше в файле")
                             .arg(QString::fromUtf8(first.fileName.c_str()))
                             .arg(first.line)
                    + (remark.isEmpty() ? QString() : QStringLiteral("; ") + remark);
                colour = kWarning;
            }
            // Clashing rows start unchecked; every other usable row starts checked.
            name->setCheckState(c.nameTaken || c.sameNameAs >= 0 ? Qt::Unchecked : Qt::Checked);
        } else {
            // Rows with a problem lose the checkable flag, so both checkAll and OnWrite pass them
            // by.
            name->setFlags(name->flags() & ~Qt::ItemIsUserCheckable);
            remark = ToQ(c.problem);
            colour = kFault;
        }
        QTableWidgetItem* rem = set(kRemark, remark);
        // A default QColor is invalid, so a row with no warning or fault keeps the table's normal
        // text colour.
        if (colour.isValid())
            rem->setForeground(colour);
        rem->setToolTip(remark);
    }
    SpeciesTable->resizeColumnsToContents();
    // The count of what "Записать" would write as the rows are checked now; names already taken
    // are left unchecked and counted apart.
    QString text = QStringLiteral("Веществ в файле: %1, отмечено для записи: %2").arg(Plan.items.size()).arg(usable - taken);
    // Example: 10 species, 2 of them with a problem and 3 of the other 8 clashing, give 10 in the
    // file and 5 marked, then 3 here.
    if (taken > 0)
        text += QStringLiteral(", имя уже есть (не отмечены): %1").arg(taken);
    if (outside > 0)
        text += QStringLiteral(", хуже цели подгонки: %1").arg(outside);
    // After a stop the table holds only the species fitted before it.
    if (Plan.stopped)
        text += QStringLiteral(". Остановлено: показаны подогнанные до остановки");
    StatusLabel->setStyleSheet({});
    StatusLabel->setText(text + QLatin1Char('.'));
}

void ImportWindow::OnWrite()
{
    // chosen is indexed like Plan.items because ShowPlan put item r in row r; the loop bound keeps
    // r inside Plan.items.
    std::vector<bool> chosen(Plan.items.size(), false);
    std::size_t count = 0;
    for (int r = 0; r < SpeciesTable->rowCount() && static_cast<std::size_t>(r) < chosen.size(); ++r) {
        const QTableWidgetItem* item = SpeciesTable->item(r, kName);
        chosen[static_cast<std::size_t>(r)] = item && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked;
        count += chosen[static_cast<std::size_t>(r)] ? 1 : 0;
    }
    if (count == 0) {
        ReportError(this, QStringLiteral("Не отмечено ни одного вещества"));
        return;
    }
    // Skip leaves a taken name unwritten, while Suffix writes it under a numbered name.
    const auto clash = SuffixRadio->isChecked() ? import::NameClash::Suffix : import::NameClash::Skip;
    import::ImportOutcome out;
    QString failure; // a write that stopped part way: its rows still show what was written
    // An ImportWriteError carries in done the outcome up to the fault. That outcome updates the
    // rows just as a full result would, and the failure text then takes the place of the summary.
    try {
        out = import::WriteImport(databases_, Plan, chosen, clash);
    } catch (const import::ImportWriteError& e) {
        ReportError(this, e);
        failure = ErrorText(e);
        out = e.done;
    } catch (const std::exception& e) {
        ReportError(this, e);
        StatusLabel->setStyleSheet(QStringLiteral("color: #c00000"));
        StatusLabel->setText(ErrorText(e));
        return;
    }
    // What was written is no longer offered; a second press writes nothing twice.
    for (int r = 0; r < SpeciesTable->rowCount(); ++r) {
        const auto k = static_cast<std::size_t>(r);
        // out.items runs parallel to Plan.items; rows not chosen, or past its end, keep their
        // state.
        if (!chosen[k] || k >= out.items.size())
            continue;
        QTableWidgetItem* item = SpeciesTable->item(r, kName);
        QTableWidgetItem* remark = SpeciesTable->item(r, kRemark);
        // An empty name marks a chosen row that was not written; it stays checked and checkable,
        // and its remark gives the reason.
        if (out.items[k].name.empty()) {
            remark->setText(QStringLiteral("пропущено: ") + ToQ(out.items[k].why));
            remark->setForeground(kWarning);
            continue;
        }
        // The checkable flag is removed as well as the check, so neither checkAll nor a later
        // OnWrite can pick the row again.
        remark->setText(QStringLiteral("записано как ") + ToQ(out.items[k].name));
        remark->setForeground(QColor(0, 120, 0));
        item->setCheckState(Qt::Unchecked);
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    SpeciesTable->resizeColumnToContents(kRemark);
    if (!failure.isEmpty()) {
        StatusLabel->setStyleSheet(QStringLiteral("color: #c00000"));
        StatusLabel->setText(failure);
        return;
    }
    StatusLabel->setStyleSheet({});
    // Both counts come from the outcome's written and skipped lists.
    StatusLabel->setText(QStringLiteral("Записано в пользовательскую базу данных: %1, пропущено: %2. Новые вещества "
                                        "найдёт поиск по их элементам (база 0).")
                             .arg(out.written.size())
                             .arg(out.skipped.size()));
}

} // namespace termika

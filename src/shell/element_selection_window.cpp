/*
 * Runs the modal element chooser. Each click on an element button or a database check box reruns a
 * preview search, which refills the grid and enables "Готово" when rows were found. "Готово" then
 * runs the full search into FoundSubstances and accepts the dialog. SelectedElements is the state
 * kept between openings: Preview and OnDone write it, and showEvent and OnCancel set the buttons
 * from it. The rec3 size is loaded from the settings on construction and written back on
 * destruction.
 */
#include "shell/element_selection_window.h"

#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "widgets/error_report.h"
#include "widgets/form_fields.h"
#include "widgets/grid.h"
#include "widgets/help_viewer.h"
#include "widgets/qtext.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace termika {

ElementSelectionWindow::ElementSelectionWindow(
    Environment& env, std::function<bool()> calorieChecked, std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent)
    , env_(env)
    , calorieChecked_(std::move(calorieChecked))
    , showHelp_(std::move(showHelp))
{
    setWindowTitle(QStringLiteral("Термика"));
    setFixedSize(703, 324);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The rec3 size is set on the databases before any search can run, and the destructor writes
    // the final value back to the same settings.
    env_.Databases.SetRec3Size(ReadRec3Size(*env_.Settings));

    for (int r = 1; r <= kLayoutRows; ++r) {
        for (int c = 1; c <= kLayoutColumns; ++c) {
            const int n = PeriodicLayout(r, c);
            // A 0 from PeriodicLayout leaves that cell of the table without a button.
            if (n == 0)
                continue;
            // A pressed button must be plain to see: a warm background and a darker border.
            QToolButton* b = ElementKey(this, n, r, c, 10,
                QStringLiteral("QToolButton:checked { background: #ffd75e; border: 1px solid #7a5c00; }"));
            b->setCheckable(true);
            connect(b, &QToolButton::clicked, this, [this] { Preview(); });
            // Keyed by element number, so PressedElements and RestoreButtons map each button to
            // its own bit of the ElementSet.
            ElementButtons[n] = b;
        }
    }

    auto* found = new QGroupBox(QStringLiteral(" Список найденных веществ "), this);
    found->setGeometry(376, 8, 321, 169);
    PreviewGrid = new QTableWidget(found);
    PreviewGrid->setGeometry(8, 16, 305, 145);
    // The number and database columns as wide as their longest texts in this font (a four-digit
    // number, "Пользовательская"); the formula takes the rest of the 279 pixels.
    const QFontMetrics metrics(PreviewGrid->font());
    // Example: if "9999" measures 28 pixels and "Пользовательская" 110, the number column gets 38,
    // the database column 124 and the formula 279 - 38 - 124 = 117; the floors 24, 123 and 80
    // apply when the measured widths come out smaller.
    const int numberWidth = std::max(24, metrics.horizontalAdvance(QStringLiteral("9999")) + 10);
    const int baseWidth = std::max(123, metrics.horizontalAdvance(QStringLiteral("Пользовательская")) + 14);
    SetUpGrid(PreviewGrid, { QStringLiteral("№"), QStringLiteral("Формула"), QStringLiteral("База-источник") },
        { numberWidth, std::max(80, 279 - numberWidth - baseWidth), baseWidth }, 18);

    ClearListButton = new QPushButton(QStringLiteral("Очистить список"), this);
    ClearListButton->setGeometry(378, 192, 113, 25);
    connect(ClearListButton, &QPushButton::clicked, this, [this] { OnClearList(); });

    auto* bases = new QGroupBox(QStringLiteral(" Искать в Базах: "), this);
    bases->setGeometry(520, 192, 177, 121);
    for (int d = 0; d < kDatabaseCount; ++d) {
        DatabaseChecks[d] = new QCheckBox(ToQ(Databases(d).Caption), bases);
        DatabaseChecks[d]->setGeometry(16, 20 + 24 * d, 153, 17);
        // Only the first two databases, indices 0 and 1, start checked.
        DatabaseChecks[d]->setChecked(d <= 1);
        // A database without its index file keeps its check mark but cannot be changed.
        DatabaseChecks[d]->setEnabled(env_.Databases.IndexExists(d));
        connect(DatabaseChecks[d], &QCheckBox::clicked, this, [this] { Preview(); });
    }
    // The fourth database still gets a check box and a bit in CheckedDatabases. Because its box is
    // never shown, it stays unchecked and the user cannot change it.
    DatabaseChecks[3]->hide();

    HelpButton = new QPushButton(this);
    HelpButton->setGeometry(284, 292, 33, 25);
    HelpButton->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    HelpButton->setToolTip(QStringLiteral("Справка"));
    connect(HelpButton, &QPushButton::clicked, this, [this] { showHelp_(kHelpElementSelection); });
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setGeometry(336, 292, 75, 25);
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    DoneButton = new QPushButton(QStringLiteral("Готово"), this);
    DoneButton->setGeometry(414, 292, 75, 25);
    // Stays disabled until a preview finds at least one row.
    DoneButton->setEnabled(false);
    connect(DoneButton, &QPushButton::clicked, this, [this] { OnDone(); });

    ResetGrid();
}

ElementSelectionWindow::~ElementSelectionWindow()
{
    WriteRec3Size(*env_.Settings, env_.Databases.Rec3Size());
}

void ElementSelectionWindow::ResetGrid()
{
    PreviewGrid->clearContents();
    // Leaves one row with the placeholder in the formula column; ShowPreviewRows overwrites row 0
    // and inserts the rows after it, so it depends on this single row being there.
    PreviewGrid->setRowCount(1);
    PreviewGrid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("ничего не найдено")));
    PreviewGrid->setEnabled(false);
}

ElementSet ElementSelectionWindow::PressedElements() const
{
    ElementSet set;
    for (const auto& [n, b] : ElementButtons)
        if (b->isChecked())
            set.set(static_cast<std::size_t>(n));
    return set;
}

DatabaseMask ElementSelectionWindow::CheckedDatabases() const
{
    DatabaseMask mask;
    for (int d = 0; d < kDatabaseCount; ++d)
        if (DatabaseChecks[d]->isChecked())
            mask.set(static_cast<std::size_t>(d));
    return mask;
}

void ElementSelectionWindow::RestoreButtons()
{
    // The buttons follow the text, not the last pressed set, so an empty text releases every
    // button.
    const ElementSet selected = SelectionFromText(SelectedElements);
    for (const auto& [n, b] : ElementButtons)
        b->setChecked(selected.test(static_cast<std::size_t>(n)));
}

void ElementSelectionWindow::showEvent(QShowEvent* e)
{
    // Each opening starts from SelectedElements, not from whatever the buttons showed when the
    // dialog last closed.
    RestoreButtons();
    QDialog::showEvent(e);
}

void ElementSelectionWindow::Preview()
{
    const ElementSet selection = PressedElements();
    const DatabaseMask databases = CheckedDatabases();
    // With no database checked the text is cleared, so the next opening or cancel releases every
    // button.
    SelectedElements = databases.any() ? SelectionToText(selection) : std::string();
    ResetGrid();
    std::vector<PreviewRow> rows;
    try {
        PreviewSearch(env_.Databases, selection, databases, rows);
    } catch (const std::exception& e) {
        ShowPreviewRows(rows); // the rows found before the failing database stay
        ReportError(this, e);
        return; // "Готово" keeps its state
    }
    ShowPreviewRows(rows);
    // The button follows the result: an empty preview disables it.
    DoneButton->setEnabled(!rows.empty());
}

void ElementSelectionWindow::ShowPreviewRows(const std::vector<PreviewRow>& rows)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Row 0 already exists from ResetGrid; only the later rows are inserted.
        if (k > 0)
            PreviewGrid->insertRow(static_cast<int>(k));
        PreviewGrid->setItem(static_cast<int>(k), 0, new QTableWidgetItem(QString::number(rows[k].Number)));
        PreviewGrid->setItem(static_cast<int>(k), 1, new QTableWidgetItem(ToQ(rows[k].Formula)));
        PreviewGrid->setItem(static_cast<int>(k), 2, new QTableWidgetItem(ToQ(rows[k].Caption)));
    }
    if (!rows.empty())
        PreviewGrid->setEnabled(true);
}

void ElementSelectionWindow::OnClearList()
{
    // Releases the buttons and empties the grid, but leaves SelectedElements and the "Готово"
    // button as they were.
    ResetGrid();
    for (const auto& [n, b] : ElementButtons)
        b->setChecked(false);
}

void ElementSelectionWindow::OnCancel()
{
    RestoreButtons();
    reject();
}

void ElementSelectionWindow::OnDone()
{
    // The energy unit checked in the frame's settings menu is applied before the search runs.
    ApplyEnergyUnit(calorieChecked_());
    const ElementSet selection = PressedElements();
    const DatabaseMask databases = CheckedDatabases();
    SelectedElements = databases.any() ? SelectionToText(selection) : std::string();
    try {
        // Fills FoundSubstances. If the search throws, the error is shown and the dialog stays
        // open instead of being accepted.
        SearchSubstances(env_.Databases, selection, databases, FoundSubstances);
    } catch (const std::exception& e) {
        ReportError(this, e);
        return;
    }
    accept();
}

} // namespace termika

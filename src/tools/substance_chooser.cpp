/*
 * Implements the modal chooser. FillLists drops the previous choice and fills the substance table
 * from ChooserRows. Selecting a row calls OnSubstanceSelected, which resolves the row's stored
 * list position to Chosen and fills the polynomial grid. After exec returns, Execute turns the
 * grid's current row and the automatic check into PolyNumber. The dialog keeps only a reference to
 * the substance list, so Chosen points into that list.
 */
#include "tools/substance_chooser.h"

#include "widgets/grid.h"
#include "widgets/markup_delegate.h"
#include "widgets/qtext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace termika {
namespace {
// The position is kept as item data because filtering leaves out substances, so a row number
// cannot be mapped back to the list.
constexpr int kIndexRole = Qt::UserRole; // the substance's position in the list, on column 0
} // namespace

SubstanceChooser::SubstanceChooser(const SubstanceList& list, QWidget* parent)
    : QDialog(parent)
    , list_(list)
{
    setWindowTitle(QStringLiteral("Выбор вещества и полинома"));
    setFixedSize(560, 300);

    SubstanceTable = new QTableWidget(this);
    SubstanceTable->setGeometry(8, 8, 336, 284);
    SetUpGrid(SubstanceTable,
        { QStringLiteral("хим. формула"), QStringLiteral("агр.сост"), QStringLiteral("база-источник"), QString() },
        { 130, 60, 120, 2 }, 20, QAbstractItemView::SingleSelection, true);
    SubstanceTable->setItemDelegate(new MarkupDelegate(SubstanceTable));
    SubstanceTable->horizontalHeader()->setMinimumSectionSize(2); // the index column is 2 pixels wide
    SubstanceTable->setColumnWidth(3, 2);
    UseLightSelection(SubstanceTable);
    connect(SubstanceTable, &QTableWidget::itemSelectionChanged, this, [this] { OnSubstanceSelected(); });
    // A double click goes through OnSubstanceDoubleClicked, which accepts only when a valid
    // selection has enabled NextButton. Double-clicking "ничего не найдено" therefore does
    // nothing.
    connect(SubstanceTable, &QTableWidget::cellDoubleClicked, this, [this] { OnSubstanceDoubleClicked(); });

    PolynomialGroup = new QGroupBox(QStringLiteral(" Полином "), this);
    PolynomialGroup->setGeometry(352, 4, 200, 250);
    PolynomialGrid = new QTableWidget(PolynomialGroup);
    PolynomialGrid->setGeometry(8, 20, 184, 194);
    SetUpGrid(PolynomialGrid, { QStringLiteral(" №"), QStringLiteral("  T min"), QStringLiteral("  T max") },
        { 23, 64, 64 }, 18, QAbstractItemView::SingleSelection);
    AutomaticCheck = new QCheckBox(QStringLiteral("автоматический выбор"), PolynomialGroup);
    AutomaticCheck->setGeometry(8, 222, 184, 20);
    AutomaticCheck->setChecked(true);
    connect(AutomaticCheck, &QCheckBox::toggled, this, [this] { OnAutomaticToggled(); });

    CancelButton = new QPushButton(QStringLiteral("отменить"), this);
    CancelButton->setGeometry(352, 264, 96, 28);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    NextButton = new QPushButton(QStringLiteral("далее >>"), this);
    NextButton->setGeometry(456, 264, 96, 28);
    NextButton->setDefault(true);
    connect(NextButton, &QPushButton::clicked, this, &QDialog::accept);

    // setChecked(true) ran before the toggled connection was made, so the grid's disabled state
    // has to be set here by hand.
    OnAutomaticToggled();
    ResetGrid();
}

void SubstanceChooser::ResetGrid()
{
    PolynomialGrid->clearContents();
    // One blank row is kept so the grid is never without rows until a substance is selected.
    PolynomialGrid->setRowCount(1);
}

void SubstanceChooser::FillLists(const SubstanceFilter& filter)
{
    // A substance of an earlier call may have been freed by a search since: start empty.
    Chosen = nullptr;
    PolyNumber = 0;
    NextButton->setEnabled(false);
    ResetGrid();

    const auto rows = ChooserRows(list_, filter);
    // Repainting is held off during the fill and done once when updates are enabled again.
    SubstanceTable->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(SubstanceTable); // filling is no click
        SubstanceTable->clearContents();
        // An empty result still gets one row for the message. That row has no kIndexRole data, so
        // it can never become Chosen.
        SubstanceTable->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
        if (rows.empty()) {
            auto* none = new QTableWidgetItem(QStringLiteral("ничего не найдено"));
            none->setForeground(QColor(255, 0, 0)); // column 0 is red in every row
            SubstanceTable->setItem(0, 0, none);
        }
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const ChooserRow& row = rows[static_cast<std::size_t>(r)];
            auto* name = new QTableWidgetItem(ToQ(row.Name));
            name->setForeground(QColor(255, 0, 0));
            name->setData(kIndexRole, static_cast<qulonglong>(row.Index));
            SubstanceTable->setItem(r, 0, name);
            SubstanceTable->setItem(r, 1, new QTableWidgetItem(ToQ(row.State)));
            SubstanceTable->setItem(r, 2, new QTableWidgetItem(ToQ(row.Caption)));
            SubstanceTable->setItem(r, 3, new QTableWidgetItem(QString::number(row.Index)));
        }
        // No row is current after filling, and signals are blocked, so OnSubstanceSelected does
        // not run and NextButton stays disabled until the user picks a row.
        SubstanceTable->clearSelection();
        SubstanceTable->setCurrentCell(-1, -1);
    }
    SubstanceTable->setUpdatesEnabled(true);
}

bool SubstanceChooser::Execute(const SubstanceFilter& filter)
{
    FillLists(filter);
    // An accepted dialog with no substance chosen counts as cancelled.
    const bool ok = exec() == QDialog::Accepted && Chosen;
    if (ok) {
        // Current row 1 means polynomial 2. No current row (-1) gives 0, which falls to the
        // automatic choice.
        const int row = PolynomialGrid->currentRow() + 1; // grid row n is polynomial n
        PolyNumber = AutomaticCheck->isChecked() || row < 1 || row > Chosen->PolyCount ? 0 : row;
    }
    // Both controls are re-enabled for the next call, whatever state they were left in.
    AutomaticCheck->setEnabled(true);
    PolynomialGroup->setEnabled(true);
    return ok;
}

std::string SubstanceChooser::ResultText() const
{
    return Chosen ? ChooserResultText(*Chosen, PolyNumber) : std::string();
}

void SubstanceChooser::OnSubstanceSelected()
{
    // currentRow can be -1 after a clear; the null item then gives an invalid variant and disables
    // NextButton.
    const QTableWidgetItem* item = SubstanceTable->item(SubstanceTable->currentRow(), 0);
    const QVariant index = item ? item->data(kIndexRole) : QVariant();
    // Only a row of a substance can be confirmed: "ничего не найдено" carries none.
    if (!index.isValid() || index.toULongLong() >= list_.Count()) {
        NextButton->setEnabled(false);
        return;
    }
    NextButton->setEnabled(true);
    Chosen = &list_.At(static_cast<std::size_t>(index.toULongLong()));
    ShowPolynomials(*Chosen);
}

void SubstanceChooser::OnSubstanceDoubleClicked()
{
    if (NextButton->isEnabled())
        accept();
}

void SubstanceChooser::OnAutomaticToggled()
{
    // The grid can be used only with the automatic choice off, and Execute ignores its row while
    // the box is ticked.
    PolynomialGrid->setEnabled(!AutomaticCheck->isChecked());
}

void SubstanceChooser::ShowPolynomials(const Substance& s)
{
    const auto rows = ChooserPolynomialRows(s, DecimalSeparator());
    PolynomialGrid->clearContents();
    // A substance without polynomials keeps one blank row. Selecting it makes Execute compute row
    // 1 > PolyCount 0, which gives PolyNumber 0.
    PolynomialGrid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            PolynomialGrid->setItem(
                r, c, new QTableWidgetItem(ToQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    PolynomialGrid->setCurrentCell(0, 0); // a row is always chosen, and the one shown is the one taken
}

} // namespace termika

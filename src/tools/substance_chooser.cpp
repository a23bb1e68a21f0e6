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
    constexpr int kIndexRole = Qt::UserRole; // the substance's position in the list, on column 0
} // namespace

SubstanceChooser::SubstanceChooser(const SubstanceList& list, QWidget* parent)
    : QDialog(parent)
    , list_(list)
{
    setWindowTitle(QStringLiteral("Выбор вещества и полинома"));
    setFixedSize(560, 300);

    SubList = new QTableWidget(this);
    SubList->setGeometry(8, 8, 336, 284);
    SetUpGrid(SubList, { QStringLiteral("хим. формула"), QStringLiteral("агр.сост"), QStringLiteral("база-источник"), QString() },
        { 130, 60, 120, 2 }, 20, QAbstractItemView::SingleSelection, true);
    SubList->setItemDelegate(new MarkupDelegate(SubList));
    SubList->horizontalHeader()->setMinimumSectionSize(2); // the index column is 2 pixels wide
    SubList->setColumnWidth(3, 2);
    UseLightSelection(SubList);
    connect(SubList, &QTableWidget::itemSelectionChanged, this, [this] { SubListClick(); });
    connect(SubList, &QTableWidget::cellDoubleClicked, this, [this] { SubListDblClick(); });

    GroupPol = new QGroupBox(QStringLiteral(" Полином "), this);
    GroupPol->setGeometry(352, 4, 200, 250);
    Grid = new QTableWidget(GroupPol);
    Grid->setGeometry(8, 20, 184, 194);
    SetUpGrid(Grid, { QStringLiteral(" №"), QStringLiteral("  T min"), QStringLiteral("  T max") }, { 23, 64, 64 }, 18,
        QAbstractItemView::SingleSelection);
    CheckBox1 = new QCheckBox(QStringLiteral("автоматический выбор"), GroupPol);
    CheckBox1->setGeometry(8, 222, 184, 20);
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });

    Button2 = new QPushButton(QStringLiteral("отменить"), this);
    Button2->setGeometry(352, 264, 96, 28);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    ButtonOk = new QPushButton(QStringLiteral("далее >>"), this);
    ButtonOk->setGeometry(456, 264, 96, 28);
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    CheckBox1Click();
    ResetGrid();
}

void SubstanceChooser::ResetGrid()
{
    Grid->clearContents();
    Grid->setRowCount(1);
}

void SubstanceChooser::FillLists(const SubstanceFilter& filter)
{
    // A substance of an earlier call may have been freed by a search since: start empty.
    Chosen = nullptr;
    PolyNumber = 0;
    ButtonOk->setEnabled(false);
    ResetGrid();

    const auto rows = ChooserRows(list_, filter);
    SubList->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(SubList); // filling is no click
        SubList->clearContents();
        SubList->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
        if (rows.empty()) {
            auto* none = new QTableWidgetItem(QStringLiteral("ничего не найдено"));
            none->setForeground(QColor(255, 0, 0)); // column 0 is red in every row
            SubList->setItem(0, 0, none);
        }
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const ChooserRow& row = rows[static_cast<std::size_t>(r)];
            auto* name = new QTableWidgetItem(ToQ(row.Name));
            name->setForeground(QColor(255, 0, 0));
            name->setData(kIndexRole, static_cast<qulonglong>(row.Index));
            SubList->setItem(r, 0, name);
            SubList->setItem(r, 1, new QTableWidgetItem(ToQ(row.State)));
            SubList->setItem(r, 2, new QTableWidgetItem(ToQ(row.Caption)));
            SubList->setItem(r, 3, new QTableWidgetItem(QString::number(row.Index)));
        }
        SubList->clearSelection();
        SubList->setCurrentCell(-1, -1);
    }
    SubList->setUpdatesEnabled(true);
}

bool SubstanceChooser::Execute(const SubstanceFilter& filter)
{
    FillLists(filter);
    const bool ok = exec() == QDialog::Accepted && Chosen;
    if (ok) {
        const int row = Grid->currentRow() + 1; // grid row n is polynomial n
        PolyNumber = CheckBox1->isChecked() || row < 1 || row > Chosen->PolyCount ? 0 : row;
    }
    CheckBox1->setEnabled(true);
    GroupPol->setEnabled(true);
    return ok;
}

std::string SubstanceChooser::ResultText() const { return Chosen ? ChooserResultText(*Chosen, PolyNumber) : std::string(); }

void SubstanceChooser::SubListClick()
{
    const QTableWidgetItem* item = SubList->item(SubList->currentRow(), 0);
    const QVariant index = item ? item->data(kIndexRole) : QVariant();
    // Only a row of a substance can be confirmed: "ничего не найдено" carries none.
    if (!index.isValid() || index.toULongLong() >= list_.Count()) {
        ButtonOk->setEnabled(false);
        return;
    }
    ButtonOk->setEnabled(true);
    Chosen = &list_.At(static_cast<std::size_t>(index.toULongLong()));
    ShowPolynomials(*Chosen);
}

void SubstanceChooser::SubListDblClick()
{
    if (ButtonOk->isEnabled())
        accept();
}

void SubstanceChooser::CheckBox1Click() { Grid->setEnabled(!CheckBox1->isChecked()); }

void SubstanceChooser::ShowPolynomials(const Substance& s)
{
    const auto rows = ChooserPolynomialRows(s, DecimalSeparator());
    Grid->clearContents();
    Grid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            Grid->setItem(r, c, new QTableWidgetItem(ToQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    Grid->setCurrentCell(0, 0); // a row is always chosen, and the one shown is the one taken
}

} // namespace termika

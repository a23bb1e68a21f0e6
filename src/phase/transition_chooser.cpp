/*
 * A modal dialog for picking two different non-gas substances and one transition of each, where
 * the transition from polynomial k to k + 1 sits at the Tmax of polynomial k. Reset fills both
 * substance lists from the substance list and records in listed_ which substance each row stands
 * for. Picking a substance calls OnSubstanceSelected, which refills that side's transition grid
 * through ShowTransitions. Each selection change then calls Validate, which fills Lower, Upper and
 * TTrans for both sides and enables "принять" only when the choice is complete. Execute shows the
 * dialog and can keep the previous choice.
 */
#include "phase/transition_chooser.h"

#include "foundation/numtext.h"
#include "widgets/grid.h"
#include "widgets/qtext.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace termika {

TransitionChooser::TransitionChooser(const SubstanceList& list, QWidget* parent)
    : QDialog(parent)
    , list_(list)
{
    setWindowTitle(QStringLiteral("Диаграмма состояния - выбор полиномов"));
    setFixedSize(560, 330);
    // Builds one side of the dialog; `which` (1 for the left side, 2 for the right) tells
    // OnSubstanceSelected which substance and grid to update.
    const auto side = [this](const QString& caption, int x, QListWidget*& listBox, QTableWidget*& grid, int which) {
        auto* group = new QGroupBox(caption, this);
        group->setGeometry(x, 6, 268, 276);
        listBox = new QListWidget(group);
        listBox->setGeometry(8, 22, 252, 120);
        grid = new QTableWidget(group);
        grid->setGeometry(8, 148, 252, 120);
        SetUpGrid(grid, { QStringLiteral(" №"), QStringLiteral("  T Ф.П.") }, { 64, 96 }, 18);
        // The signals of both lists and both grids are blocked whenever they are refilled, so
        // these slots run only for selections made by the user.
        connect(listBox, &QListWidget::itemSelectionChanged, this, [this, which] { OnSubstanceSelected(which); });
        connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { Validate(); });
    };
    side(QStringLiteral(" Вещество и переход"), 8, FirstList, FirstTransitions, 1);
    side(QStringLiteral("Вещество и переход"), 284, SecondList, SecondTransitions, 2);
    CancelButton = new QPushButton(QStringLiteral("отменить"), this);
    CancelButton->setGeometry(344, 292, 100, 28);
    AcceptButton = new QPushButton(QStringLiteral("принять"), this);
    AcceptButton->setGeometry(452, 292, 100, 28);
    AcceptButton->setDefault(true);
    connect(AcceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Reset();
}

void TransitionChooser::ShowTransitions(QTableWidget* grid, const Substance* s)
{
    // Clearing, refilling and setting the current cell would otherwise emit itemSelectionChanged
    // and call Validate halfway through the update.
    const QSignalBlocker block(grid);
    grid->clearContents();
    // With no substance, or with a single polynomial, there is no transition: a placeholder row is
    // shown and the grid is disabled, and Validate refuses while it is disabled.
    if (!s || s->PolyCount < 2) {
        grid->setRowCount(1);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("---")));
        grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("<нет>")));
        grid->setEnabled(false);
        return;
    }
    // Example: with PolyCount 3 the rows are "1-2" and "2-3", showing the Tmax of polynomials 1
    // and 2.
    grid->setRowCount(s->PolyCount - 1); // row k − 1 is the transition k → k + 1
    for (int k = 1; k < s->PolyCount; ++k) {
        grid->setItem(k - 1, 0,
            new QTableWidgetItem(QLatin1Char(' ') + QString::number(k) + QLatin1Char('-') + QString::number(k + 1)));
        grid->setItem(k - 1, 1, new QTableWidgetItem(ToQ(RealToStrF1(s->Poly(k).Tmax, DecimalSeparator()))));
    }
    grid->setEnabled(true);
    grid->setCurrentCell(0, 0); // a transition is always selected while there is one
}

void TransitionChooser::Reset()
{
    AcceptButton->setEnabled(false);
    Subst1 = Subst2 = nullptr;
    // listed_ must stay aligned with the list rows, because OnSubstanceSelected turns a row index
    // straight into a substance through it.
    listed_.clear();
    for (QListWidget* l : { FirstList, SecondList }) {
        const QSignalBlocker block(l);
        l->clear();
    }
    ShowTransitions(FirstTransitions, nullptr);
    ShowTransitions(SecondTransitions, nullptr);
    for (std::size_t i = 0; i < list_.Count(); ++i) {
        const Substance& s = list_.At(i);
        // Gases are left out, so a row number and an index into list_ differ once any gas precedes
        // it.
        if (s.IsGas())
            continue;
        listed_.push_back(&s);
        FirstList->addItem(ToQ(s.Name));
        SecondList->addItem(ToQ(s.Name));
    }
}

bool TransitionChooser::Execute(bool keep)
{
    // With keep, the earlier substances, transitions and results stay as they were, and showEvent
    // checks them again.
    if (!keep)
        Reset();
    return exec() == QDialog::Accepted;
}

void TransitionChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Checks the choice again on every show, so "принять" matches what is selected at that moment.
    Validate();
}

void TransitionChooser::OnSubstanceSelected(int which)
{
    QListWidget* l = which == 1 ? FirstList : SecondList;
    const auto selected = l->selectedItems();
    const int row = selected.isEmpty() ? -1 : l->row(selected.front());
    // With nothing selected, the substance chosen earlier for that side stays in force.
    if (row < 0 || row >= static_cast<int>(listed_.size()))
        return; // nothing selected
    const Substance* s = listed_[static_cast<std::size_t>(row)];
    (which == 1 ? Subst1 : Subst2) = s;
    // ShowTransitions makes its first row current while signals are blocked, so Validate is called
    // here, after the grid is filled.
    ShowTransitions(which == 1 ? FirstTransitions : SecondTransitions, s);
    Validate();
}

void TransitionChooser::Validate()
{
    AcceptButton->setEnabled(false);
    // The same substance in both lists is refused, and so is a side with a disabled grid (no
    // transition).
    if (!Subst1 || !Subst2 || Subst1 == Subst2 || !FirstTransitions->isEnabled() || !SecondTransitions->isEnabled())
        return;
    // The selected rows (a Ctrl+click can leave a current row that is not selected).
    const auto row = [](QTableWidget* g) {
        const auto rows = g->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    };
    // A missing selection gives row −1 and so k = 0, which the check below rejects; row r stands
    // for the transition r + 1 → r + 2.
    const int k1 = row(FirstTransitions) + 1, k2 = row(SecondTransitions) + 1;
    // Only a data row whose upper polynomial exists can be taken.
    if (k1 < 1 || k1 >= Subst1->PolyCount || k2 < 1 || k2 >= Subst2->PolyCount)
        return;
    // Example: row 1 of a substance with three polynomials gives Lower 2, Upper 3 and TTrans =
    // Tmax of polynomial 2.
    Lower1 = k1;
    Upper1 = k1 + 1;
    Lower2 = k2;
    Upper2 = k2 + 1;
    TTrans1 = Subst1->Poly(Lower1).Tmax;
    TTrans2 = Subst2->Poly(Lower2).Tmax;
    AcceptButton->setEnabled(true);
}

} // namespace termika

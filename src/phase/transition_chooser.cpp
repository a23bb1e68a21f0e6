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
    const auto side = [this](const QString& caption, int x, QListWidget*& listBox, QTableWidget*& grid, int which) {
        auto* group = new QGroupBox(caption, this);
        group->setGeometry(x, 6, 268, 276);
        listBox = new QListWidget(group);
        listBox->setGeometry(8, 22, 252, 120);
        grid = new QTableWidget(group);
        grid->setGeometry(8, 148, 252, 120);
        SetUpGrid(grid, { QStringLiteral(" №"), QStringLiteral("  T Ф.П.") }, { 64, 96 }, 18);
        connect(listBox, &QListWidget::itemSelectionChanged, this, [this, which] { ListClick(which); });
        connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { Validate(); });
    };
    side(QStringLiteral(" Вещество и переход"), 8, List1, StG1, 1);
    side(QStringLiteral("Вещество и переход"), 284, List2, StG2, 2);
    Button2 = new QPushButton(QStringLiteral("отменить"), this);
    Button2->setGeometry(344, 292, 100, 28);
    ButtonOk = new QPushButton(QStringLiteral("принять"), this);
    ButtonOk->setGeometry(452, 292, 100, 28);
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Reset();
}

void TransitionChooser::ShowTransitions(QTableWidget* grid, const Substance* s)
{
    const QSignalBlocker block(grid);
    grid->clearContents();
    if (!s || s->PolyCount < 2) {
        grid->setRowCount(1);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("---")));
        grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("<нет>")));
        grid->setEnabled(false);
        return;
    }
    grid->setRowCount(s->PolyCount - 1); // row k − 1 is the transition k → k + 1
    for (int k = 1; k < s->PolyCount; ++k) {
        grid->setItem(k - 1, 0, new QTableWidgetItem(QLatin1Char(' ') + QString::number(k) + QLatin1Char('-') + QString::number(k + 1)));
        grid->setItem(k - 1, 1, new QTableWidgetItem(ToQ(RealToStrF1(s->Poly(k).Tmax, DecimalSeparator()))));
    }
    grid->setEnabled(true);
    grid->setCurrentCell(0, 0); // a transition is always selected while there is one
}

void TransitionChooser::Reset()
{
    ButtonOk->setEnabled(false);
    Subst1 = Subst2 = nullptr;
    listed_.clear();
    for (QListWidget* l : { List1, List2 }) {
        const QSignalBlocker block(l);
        l->clear();
    }
    ShowTransitions(StG1, nullptr);
    ShowTransitions(StG2, nullptr);
    for (std::size_t i = 0; i < list_.Count(); ++i) {
        const Substance& s = list_.At(i);
        if (s.IsGas())
            continue;
        listed_.push_back(&s);
        List1->addItem(ToQ(s.Name));
        List2->addItem(ToQ(s.Name));
    }
}

bool TransitionChooser::Execute(bool keep)
{
    if (!keep)
        Reset();
    return exec() == QDialog::Accepted;
}

void TransitionChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Validate();
}

void TransitionChooser::ListClick(int which)
{
    QListWidget* l = which == 1 ? List1 : List2;
    const auto selected = l->selectedItems();
    const int row = selected.isEmpty() ? -1 : l->row(selected.front());
    if (row < 0 || row >= static_cast<int>(listed_.size()))
        return; // nothing selected
    const Substance* s = listed_[static_cast<std::size_t>(row)];
    (which == 1 ? Subst1 : Subst2) = s;
    ShowTransitions(which == 1 ? StG1 : StG2, s);
    Validate();
}

void TransitionChooser::Validate()
{
    ButtonOk->setEnabled(false);
    if (!Subst1 || !Subst2 || Subst1 == Subst2 || !StG1->isEnabled() || !StG2->isEnabled())
        return;
    // The selected rows (a Ctrl+click can leave a current row that is not selected).
    const auto row = [](QTableWidget* g) {
        const auto rows = g->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    };
    const int k1 = row(StG1) + 1, k2 = row(StG2) + 1;
    // Only a data row whose upper polynomial exists can be taken.
    if (k1 < 1 || k1 >= Subst1->PolyCount || k2 < 1 || k2 >= Subst2->PolyCount)
        return;
    Lower1 = k1;
    Upper1 = k1 + 1;
    Lower2 = k2;
    Upper2 = k2 + 1;
    TTrans1 = Subst1->Poly(Lower1).Tmax;
    TTrans2 = Subst2->Poly(Lower2).Tmax;
    ButtonOk->setEnabled(true);
}

} // namespace termika

/*
 * Shows the found substances in a three-column table followed by one extra row for a new
 * substance, with six buttons that act on the list. FillList rebuilds the rows from
 * FoundSubstances and ends by calling OnRowSelected, which the table's selection signal also
 * calls, to enable the information and editing buttons for the selected row. The information
 * button and a double click go through OpenSelected to the callback given at construction. The
 * other buttons call callbacks set on the public members afterwards, and each one is skipped while
 * it is empty.
 */
#include "shell/search_results_window.h"

#include "database/substance.h"
#include "foundation/numtext.h"
#include "widgets/grid.h"
#include "widgets/markup_delegate.h"
#include "widgets/qtext.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace termika {

SearchResultsWindow::SearchResultsWindow(std::function<void(const Substance&)> openInfo, QWidget* parent)
    : QWidget(parent)
    , openInfo_(std::move(openInfo))
{
    setWindowTitle(QStringLiteral("Результат поиска"));
    SubstanceTable = new QTableWidget(this);
    // The table's height follows the window: resizeEvent sets the same geometry with the current
    // height, so both places must change together.
    SubstanceTable->setGeometry(4, 4, 353, kHeight - 10);
    SetUpGrid(SubstanceTable,
        { QStringLiteral("Хим. формула"), QStringLiteral("Агр.сост"), QStringLiteral("База-источник") },
        { 124, 59, 142 }, 20, QAbstractItemView::SingleSelection, true);
    // The columns keep their narrow widths: little padding, so the bold captions fit.
    SubstanceTable->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
    SubstanceTable->setItemDelegateForColumn(0, new MarkupDelegate(SubstanceTable));
    QPalette pal = SubstanceTable->palette();
    // The empty part of the table takes the window colour instead of the usual white base.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window)); // the dialog colour
    SubstanceTable->setPalette(pal);
    UseLightSelection(SubstanceTable);
    connect(SubstanceTable, &QTableWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });

    ButtonsGroup = new QGroupBox(this);
    ButtonsGroup->setGeometry(364, 4, 265, 217);
    const auto button = [this](const char* caption, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), ButtonsGroup);
        b->setGeometry(12, top, 237, 25);
        return b;
    };
    StandardValuesButton = button("Стандартные величины", 20);
    VapourButton = button("Давление насыщенных паров", 52);
    CalculatorButton = button("Термодинамический калькулятор", 84);
    ReactionButton = button("Реакция", 116);
    EquilibriumButton = button("Равновесный состав", 148);
    EditDataButton = button("Редактирование данных", 184);
    // Both start disabled, because no row is selected yet; OnRowSelected enables them once one is.
    StandardValuesButton->setEnabled(false);
    EditDataButton->setEnabled(false);
    connect(StandardValuesButton, &QPushButton::clicked, this, [this] { OpenSelected(); });
    connect(VapourButton, &QPushButton::clicked, this, [this] {
        if (OpenVapour)
            OpenVapour();
    });
    connect(CalculatorButton, &QPushButton::clicked, this, [this] {
        if (OpenCalculator)
            OpenCalculator();
    });
    connect(ReactionButton, &QPushButton::clicked, this, [this] {
        if (OpenReaction)
            OpenReaction();
    });
    connect(EquilibriumButton, &QPushButton::clicked, this, [this] {
        if (OpenEquilibrium)
            OpenEquilibrium();
    });
    connect(EditDataButton, &QPushButton::clicked, this, [this] {
        const int row = SubstanceTable->currentRow();
        // The last row is always the new-substance row, since FillList makes one more row than
        // there are substances.
        if (row == SubstanceTable->rowCount() - 1) {
            // Comparing the count before and after the callback shows whether NewSubstance added a
            // substance. If it did, the list is rebuilt and its last substance selected: 3
            // substances become 4, and row 3 is selected, just above the new-substance row.
            const std::size_t before = FoundSubstances.Count();
            if (NewSubstance)
                NewSubstance();
            if (FoundSubstances.Count() != before) {
                FillList(); // the new substance is in the list now, saved or not
                SubstanceTable->selectRow(static_cast<int>(FoundSubstances.Count()) - 1);
            }
        } else if (row >= 0 && row < static_cast<int>(FoundSubstances.Count()) && EditSubstance) {
            EditSubstance(FoundSubstances.At(static_cast<std::size_t>(row)));
        }
    });
    connect(SubstanceTable, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });

    resize(kWidth, kHeight);
    FillList();
}

void SearchResultsWindow::FillList()
{
    const int count = static_cast<int>(FoundSubstances.Count());
    // The row index is read before setRowCount so the same index can be selected again. Any index
    // up to count stays valid, because the table then has count + 1 rows.
    const int selected = SubstanceTable->currentRow();
    SubstanceTable->setRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const Substance& s = FoundSubstances.At(static_cast<std::size_t>(i));
        // Column 0 is drawn by the MarkupDelegate set in the constructor, so the formula is passed
        // as markup text.
        auto* name = new QTableWidgetItem(ToQ(FormulaToMarkup(s.Name)));
        name->setForeground(QColor(255, 0, 0));
        SubstanceTable->setItem(i, 0, name);
        SubstanceTable->setItem(i, 1, new QTableWidgetItem(s.IsGas() ? QStringLiteral("газ") : QStringLiteral("конд")));
        SubstanceTable->setItem(i, 2, new QTableWidgetItem(ToQ(Databases(s.DbIndex).Caption)));
    }
    auto* fresh = new QTableWidgetItem(QStringLiteral("НОВОЕ В-ВО"));
    fresh->setForeground(QColor(255, 0, 0));
    SubstanceTable->setItem(count, 0, fresh);
    if (selected >= 0 && selected <= count)
        SubstanceTable->selectRow(selected);
    // Called even when no row was reselected, so the buttons always match the rebuilt list.
    OnRowSelected();
}

void SearchResultsWindow::OnRowSelected()
{
    const int row = SubstanceTable->currentRow();
    const int last = SubstanceTable->rowCount() - 1;
    if (row < 0) {
        StandardValuesButton->setEnabled(false);
        EditDataButton->setEnabled(false);
        return;
    }
    const bool isNew = row == last;
    // Editing is offered on the new-substance row and on substances whose DbIndex is 0. The
    // information button is offered on every real substance row.
    EditDataButton->setEnabled(isNew || FoundSubstances.At(static_cast<std::size_t>(row)).DbIndex == 0);
    StandardValuesButton->setEnabled(!isNew);
}

void SearchResultsWindow::OpenSelected()
{
    const int row = SubstanceTable->currentRow();
    if (row < 0 || row >= static_cast<int>(FoundSubstances.Count()) || !openInfo_)
        return; // the new-substance row has no information
    openInfo_(FoundSubstances.At(static_cast<std::size_t>(row)));
}

void SearchResultsWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only the height follows the window; the table's width and the button group stay fixed.
    SubstanceTable->setGeometry(4, 4, 353, height() - 10);
}

} // namespace termika

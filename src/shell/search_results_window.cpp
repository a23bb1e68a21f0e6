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
    SubList = new QTableWidget(this);
    SubList->setGeometry(4, 4, 353, kHeight - 10);
    SetUpGrid(SubList, { QStringLiteral("Хим. формула"), QStringLiteral("Агр.сост"), QStringLiteral("База-источник") },
        { 124, 59, 142 }, 20, QAbstractItemView::SingleSelection, true);
    // The columns keep their narrow widths: little padding, so the bold captions fit.
    SubList->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
    SubList->setItemDelegateForColumn(0, new MarkupDelegate(SubList));
    QPalette pal = SubList->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window)); // the dialog colour
    SubList->setPalette(pal);
    UseLightSelection(SubList);
    connect(SubList, &QTableWidget::itemSelectionChanged, this, [this] { SubListClick(); });

    GB1 = new QGroupBox(this);
    GB1->setGeometry(364, 4, 265, 185);
    const auto button = [this](const char* caption, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), GB1);
        b->setGeometry(12, top, 237, 25);
        return b;
    };
    Button1 = button("Стандартные величины", 20);
    Button2 = button("Давление насыщенных паров", 52);
    Button4 = button("Термодинамический калькулятор", 84);
    Button5 = button("Редактирование данных", 144);
    Button1->setEnabled(false);
    Button5->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, [this] { OpenSelected(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (OpenVapour)
            OpenVapour();
    });
    connect(Button4, &QPushButton::clicked, this, [this] {
        if (OpenCalculator)
            OpenCalculator();
    });
    connect(Button5, &QPushButton::clicked, this, [this] {
        const int row = SubList->currentRow();
        if (row == SubList->rowCount() - 1) {
            const std::size_t before = FoundSubstances.Count();
            if (NewSubstance)
                NewSubstance();
            if (FoundSubstances.Count() != before) {
                FillList(); // the new substance is in the list now, saved or not
                SubList->selectRow(static_cast<int>(FoundSubstances.Count()) - 1);
            }
        } else if (row >= 0 && row < static_cast<int>(FoundSubstances.Count()) && EditSubstance) {
            EditSubstance(FoundSubstances.At(static_cast<std::size_t>(row)));
        }
    });
    connect(SubList, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });

    resize(kWidth, kHeight);
    FillList();
}

void SearchResultsWindow::FillList()
{
    const int count = static_cast<int>(FoundSubstances.Count());
    const int selected = SubList->currentRow();
    SubList->setRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const Substance& s = FoundSubstances.At(static_cast<std::size_t>(i));
        auto* name = new QTableWidgetItem(ToQ(FormulaToMarkup(s.Name)));
        name->setForeground(QColor(255, 0, 0));
        SubList->setItem(i, 0, name);
        SubList->setItem(i, 1, new QTableWidgetItem(s.IsGas() ? QStringLiteral("газ") : QStringLiteral("конд")));
        SubList->setItem(i, 2, new QTableWidgetItem(ToQ(Databases(s.DbIndex).Caption)));
    }
    auto* fresh = new QTableWidgetItem(QStringLiteral("НОВОЕ В-ВО"));
    fresh->setForeground(QColor(255, 0, 0));
    SubList->setItem(count, 0, fresh);
    if (selected >= 0 && selected <= count)
        SubList->selectRow(selected);
    SubListClick();
}

void SearchResultsWindow::SubListClick()
{
    const int row = SubList->currentRow();
    const int last = SubList->rowCount() - 1;
    if (row < 0) {
        Button1->setEnabled(false);
        Button5->setEnabled(false);
        return;
    }
    const bool isNew = row == last;
    Button5->setEnabled(isNew || FoundSubstances.At(static_cast<std::size_t>(row)).DbIndex == 0);
    Button1->setEnabled(!isNew);
}

void SearchResultsWindow::OpenSelected()
{
    const int row = SubList->currentRow();
    if (row < 0 || row >= static_cast<int>(FoundSubstances.Count()) || !openInfo_)
        return; // the new-substance row has no information
    openInfo_(FoundSubstances.At(static_cast<std::size_t>(row)));
}

void SearchResultsWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SubList->setGeometry(4, 4, 353, height() - 10);
}

} // namespace termika

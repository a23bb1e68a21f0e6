/*
 * Applies the program's shared table look to a QTableWidget: captions and widths, hidden row
 * numbers, read-only whole-row selection and an optional bold header, plus an optional light
 * highlight palette.
 */
#include "widgets/grid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace termika {

void SetUpGrid(QTableWidget* grid, const QStringList& captions, const std::vector<int>& widths, int rowHeight,
    QAbstractItemView::SelectionMode mode, bool boldHeader)
{
    grid->setColumnCount(static_cast<int>(captions.size()));
    grid->setHorizontalHeaderLabels(captions);
    // Widths apply by index; a negative entry keeps Qt's default width, and a widths list shorter
    // than the captions leaves the remaining columns at their default.
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (widths[c] >= 0)
            grid->setColumnWidth(static_cast<int>(c), widths[c]);
    grid->verticalHeader()->hide();
    // The vertical header is hidden, but its default section size still sets the height of every
    // row.
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(mode);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (boldHeader) {
        QFont bold = grid->horizontalHeader()->font();
        bold.setBold(true);
        grid->horizontalHeader()->setFont(bold);
    }
}

} // namespace termika

namespace termika {

void UseLightSelection(QTableWidget* grid)
{
    QPalette pal = grid->palette();
    // Only these two palette roles are replaced; the rest of the grid's palette stays as it was.
    pal.setColor(QPalette::Highlight, QColor(190, 215, 245));
    pal.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    grid->setPalette(pal);
}

} // namespace termika

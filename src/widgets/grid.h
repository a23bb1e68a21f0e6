#pragma once
// The look every grid of the program shares: a header row, no row numbers, whole rows selected,
// cells read-only.

#include <QAbstractItemView>
#include <QStringList>
#include <vector>

class QTableWidget;

namespace termika {

//! Sets up a grid with these column captions and widths (−1 keeps the default width).
void SetUpGrid(QTableWidget* grid, const QStringList& captions, const std::vector<int>& widths, int rowHeight,
    QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection, bool boldHeader = false);

//! A light selection colour with black text, on which red substance names stay readable.
void UseLightSelection(QTableWidget* grid);

} // namespace termika

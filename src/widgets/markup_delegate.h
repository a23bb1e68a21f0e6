#pragma once
// Grid cells in the small markup of formulas and exponents: <SUB>, <SUP> and
// <FONT color=… height=…>, drawn by an item delegate; every grid of the program uses it.

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <vector>

namespace termika {

//! One run of text of one style.
struct MarkupRun {
    QString text;
    int shift = 0; //!< −1 lowered (subscript), +1 raised (superscript)
    QColor color; //!< invalid: the cell's own colour
    int pointSize = 0; //!< 0: the cell's own size
};

//! Splits markup into runs; unknown tags are dropped, unmatched closing tags ignored.
std::vector<MarkupRun> ParseMarkup(const QString& markup);
//! The markup's text without its tags.
QString MarkupToPlain(const QString& markup);
//! A colour name of the markup ("clblue", "clred", …) as a colour; invalid when unknown.
QColor MarkupColor(const QString& name);

class MarkupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace termika

/*
 * Creates small child widgets at fixed pixel positions, each parented to the given widget, which
 * owns it.
 */
#include "widgets/form_fields.h"

#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "widgets/qtext.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace termika {

QLineEdit* ReadOnlyField(QWidget* parent, int x, int y, int w)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFrame(false);
    e->setGeometry(x, y, w, 20);
    QPalette p = e->palette();
    // Copying the window colour into Base makes the field blend into its background, so it reads
    // as a shown value rather than an input.
    p.setColor(QPalette::Base, p.color(QPalette::Window)); // the button-face colour
    e->setPalette(p);
    return e;
}

QLabel* FieldLabel(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

QToolButton* ElementKey(QWidget* parent, int n, int r, int c, int topShift, const QString& extraStyle)
{
    auto* b = new QToolButton(parent);
    // Columns are 34 px apart and rows 21 px, each key 1 px smaller than its cell; column 1 starts
    // at x = 14, and row 1 with topShift 0 starts at y = 21.
    b->setGeometry(34 * c - 20, 21 * r - topShift, 33, 20);
    b->setText(ToQ(TrimText(Element(n).Symbol)));
    b->setToolTip(ToQ(TrimText(Element(n).RusName)));
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(8);
    b->setFont(f);
    const Rgb col = ElementColor(n);
    b->setStyleSheet(
        QStringLiteral("QToolButton { color: rgb(%1,%2,%3); }").arg(col.r).arg(col.g).arg(col.b) + extraStyle);
    return b;
}

} // namespace termika

/*
 * Draws grid cells whose text carries a small HTML-like markup of SUB, SUP and FONT tags.
 * ParseMarkup splits the text into runs, each with a vertical shift, a colour and a point size.
 * paint lets the style draw the cell without its text, then draws the runs one after another along
 * a shared baseline. sizeHint measures the same runs to get the width, and MarkupToPlain joins the
 * runs with every tag removed.
 */
#include "widgets/markup_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>

namespace termika {

QColor MarkupColor(const QString& name)
{
    static const struct {
        const char* name;
        QColor color;
    } kColors[] = { { "clblue", QColor(0, 0, 255) }, { "clred", QColor(255, 0, 0) }, { "clnavy", QColor(0, 0, 128) },
        { "clgreen", QColor(0, 128, 0) }, { "clblack", QColor(0, 0, 0) }, { "clmaroon", QColor(128, 0, 0) },
        { "clgray", QColor(128, 128, 128) }, { "clpurple", QColor(128, 0, 128) }, { "clolive", QColor(128, 128, 0) } };
    const QString lower = name.toLower();
    for (const auto& c : kColors)
        if (lower == QLatin1String(c.name))
            return c.color;
    // Any other name goes to QColor, which gives an invalid colour for a name it does not know; a
    // run with an invalid colour is drawn in the cell's own text colour.
    return QColor(name); // "#rrggbb" and the usual names
}

std::vector<MarkupRun> ParseMarkup(const QString& markup)
{
    // Only SUB, SUP and FONT count as tags, in any letter case; any other angle-bracket text stays
    // part of a run.
    static const QRegularExpression tag(QStringLiteral("<(/?)(SUB|SUP|FONT)([^>]*)>"),
        QRegularExpression::CaseInsensitiveOption);
    // Attribute values must be in double quotes; color=red without quotes is ignored.
    static const QRegularExpression attr(QStringLiteral("(\\w+)\\s*=\\s*\"([^\"]*)\""));
    std::vector<MarkupRun> runs;
    struct Style {
        int shift = 0;
        QColor color;
        int pointSize = 0;
    };
    // The bottom entry is the plain style and is never popped, so an unmatched </FONT> does
    // nothing.
    std::vector<Style> fonts { Style {} }; // FONT tags nest
    // SUB and SUP are counters rather than a stack; a surplus closing tag leaves them at 0.
    int sub = 0, sup = 0;
    const auto addRun = [&](const QString& text) {
        if (text.isEmpty())
            return;
        MarkupRun r;
        r.text = text;
        // Subscript wins when both are open: −1 is lowered, +1 raised, 0 on the baseline.
        r.shift = sub > 0 ? -1 : sup > 0 ? 1 : 0;
        r.color = fonts.back().color;
        r.pointSize = fonts.back().pointSize;
        runs.push_back(r);
    };
    qsizetype pos = 0;
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const auto m = it.next();
        // The text between the previous tag and this one becomes a run in the style that held
        // before this tag.
        addRun(markup.mid(pos, m.capturedStart() - pos));
        pos = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toUpper();
        if (name == QLatin1String("SUB"))
            sub += closing ? (sub > 0 ? -1 : 0) : 1;
        else if (name == QLatin1String("SUP"))
            sup += closing ? (sup > 0 ? -1 : 0) : 1;
        else if (closing) {
            if (fonts.size() > 1)
                fonts.pop_back();
        } else {
            // A nested FONT starts from the enclosing style, so any attribute it leaves out is
            // inherited.
            Style s = fonts.back();
            for (auto a = attr.globalMatch(m.captured(3)); a.hasNext();) {
                const auto am = a.next();
                if (am.captured(1).compare(QLatin1String("color"), Qt::CaseInsensitive) == 0)
                    s.color = MarkupColor(am.captured(2));
                else if (am.captured(1).compare(QLatin1String("height"), Qt::CaseInsensitive) == 0)
                    s.pointSize = am.captured(2).toInt();
            }
            fonts.push_back(s);
        }
    }
    // The text after the last tag is the final run; e.g. "H<SUB>2</SUB>O" gives "H", "2" shifted
    // −1, and "O".
    addRun(markup.mid(pos));
    return runs;
}

QString MarkupToPlain(const QString& markup)
{
    QString out;
    for (const auto& r : ParseMarkup(markup))
        out += r.text;
    return out;
}

namespace {
    QFont RunFont(QFont font, const MarkupRun& r)
    {
        // An explicit height takes precedence over the 80 % shrink of shifted runs; e.g. a 10 pt
        // cell draws a plain subscript at 8 pt.
        if (r.pointSize > 0)
            font.setPointSize(r.pointSize);
        else if (r.shift != 0)
            font.setPointSizeF(font.pointSizeF() * 0.8);
        return font;
    }
} // namespace

void MarkupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString markup = opt.text;
    // With the text cleared, the style draws the background, focus and selection but no text; the
    // text is drawn run by run below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // A selected cell is drawn in the highlight colours, except that a cell with colours of its own
    // keeps them while its grid has the keyboard focus: its own background (the yellow "№" cells)
    // replaces the highlight, its own text colour is drawn on whatever background it has.
    const bool selected = opt.state & QStyle::State_Selected;
    // The grid holds the focus of its window, even while that window is not the active one (with
    // some window managers, or none, Qt never marks it active).
    const bool focused = widget && (widget->hasFocus() || (widget->window() && widget->window()->focusWidget() == widget));
    // A cell's own text colour counts only while the grid has focus; without focus, a selected
    // cell uses the highlight text colour.
    const bool ownText = focused && index.data(Qt::ForegroundRole).isValid();
    if (selected && focused && index.data(Qt::BackgroundRole).isValid())
        opt.state &= ~QStyle::State_Selected;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The text rectangle loses 2 px on each side as a margin.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    const bool highlighted = (opt.state & QStyle::State_Selected) && !ownText;
    const QColor base = highlighted ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text);
    painter->save();
    painter->setClipRect(area);
    const QFontMetrics baseMetrics(opt.font);
    // The baseline centres the cell font's ascent-to-descent box in the area, and every run shares
    // it.
    const int baseline = area.top() + (area.height() + baseMetrics.ascent() - baseMetrics.descent()) / 2;
    int x = area.left();
    if (opt.displayAlignment & Qt::AlignHCenter) {
        int width = 0;
        for (const auto& r : ParseMarkup(markup))
            width += QFontMetrics(RunFont(opt.font, r)).horizontalAdvance(r.text);
        // Centred cells start half the spare width in; a text wider than the area gives a negative
        // offset, and the clip cuts both ends.
        x = area.left() + (area.width() - width) / 2;
    }
    for (const auto& r : ParseMarkup(markup)) {
        const QFont f = RunFont(opt.font, r);
        painter->setFont(f);
        // Under the highlight every run takes the highlighted text colour, so markup colours are
        // not drawn on the highlight.
        painter->setPen(r.color.isValid() && !highlighted ? r.color : base);
        // Sub- and superscripts move by a third of the cell font's ascent, e.g. 3 px for an ascent
        // of 9 px, down for SUB and up for SUP.
        const int y = baseline + (r.shift < 0 ? baseMetrics.ascent() / 3 : r.shift > 0 ? -baseMetrics.ascent() / 3 : 0);
        painter->drawText(x, y, r.text);
        x += QFontMetrics(f).horizontalAdvance(r.text);
    }
    painter->restore();
}

QSize MarkupDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    int width = 0;
    for (const auto& r : ParseMarkup(opt.text))
        width += QFontMetrics(RunFont(opt.font, r)).horizontalAdvance(r.text);
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The width is the runs' total plus 8 px, which covers the 2 px trimmed from each side in
    // paint; the height is the base delegate's.
    return { width + 8, base.height() };
}

} // namespace termika

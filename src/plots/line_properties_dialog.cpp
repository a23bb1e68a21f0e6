/*
 * Builds the ten-row line properties dialog at fixed positions and turns clicks into user messages
 * for Target. Row index r (0..9) reaches OnSwatch and OnDelete as number n = r + 1, and they send
 * slot n − 1. FillRow is the only writer of a row's texts, states and colour, and colors_ keeps
 * that colour so the chooser can open on it.
 */
#include "plots/line_properties_dialog.h"

#include "widgets/error_report.h"
#include "widgets/um_events.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace termika {

LinePropertiesDialog::LinePropertiesDialog(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Параметры линий"));
    constexpr int kTop = 30, kStep = 28;
    // With ten rows the height is 30 + 28 × 10 + 8 = 318 pixels.
    setFixedSize(620, kTop + kStep * kRows + 8);
    const struct {
        const char* caption;
        int x;
    } headings[] = { { "№", 8 }, { "Название", 40 }, { "Функция", 220 }, { "Цвет", 500 } };
    for (const auto& h : headings) {
        auto* l = new QLabel(QString::fromUtf8(h.caption), this);
        l->setGeometry(h.x, 6, 120, 20);
    }
    // The default chooser is the modal Qt colour dialog; its invalid result on cancel becomes
    // nothing.
    ChooseColor = [this](const QColor& current) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(current, this);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    for (int r = 0; r < kRows; ++r) {
        const int y = kTop + kStep * r;
        auto* number = new QLabel(QString::number(r + 1) + QLatin1Char('.'), this);
        number->setGeometry(8, y, 28, 24);
        NameEdit[r] = new QLineEdit(this);
        NameEdit[r]->setGeometry(40, y, 172, 24);
        ExpressionEdit[r] = new QLineEdit(this);
        ExpressionEdit[r]->setGeometry(220, y, 270, 24);
        ExpressionEdit[r]->setReadOnly(true);
        ExpressionEdit[r]->setFocusPolicy(Qt::ClickFocus); // the Tab key passes it by
        Swatch[r] = new QPushButton(this);
        Swatch[r]->setGeometry(500, y + 2, 30, 20);
        Swatch[r]->setFlat(true);
        Swatch[r]->setAutoFillBackground(true);
        Swatch[r]->setToolTip(QStringLiteral("Цвет линии"));
        DeleteButton[r] = new QPushButton(QStringLiteral("удалить"), this);
        DeleteButton[r]->setGeometry(540, y, 72, 24);
        // Neither row button becomes the default button when focused, so Enter in the dialog does
        // not press it.
        DeleteButton[r]->setAutoDefault(false);
        Swatch[r]->setAutoDefault(false);
        connect(Swatch[r], &QPushButton::clicked, this, [this, r] { OnSwatch(r + 1); });
        connect(DeleteButton[r], &QPushButton::clicked, this, [this, r] { OnDelete(r + 1); });
        FillRow(r, false, QString(), QString(), false, Qt::black);
    }
}

void LinePropertiesDialog::FillRow(
    int slot, bool hasLine, const QString& name, const QString& expression, bool enabled, const QColor& colour)
{
    if (slot < 0 || slot >= kRows)
        return;
    NameEdit[slot]->setText(hasLine ? name : QString());
    ExpressionEdit[slot]->setText(hasLine ? expression : QString());
    // A row with a line that is not enabled still shows its texts, greyed out; the swatch is never
    // disabled.
    const bool on = hasLine && enabled;
    NameEdit[slot]->setEnabled(on);
    ExpressionEdit[slot]->setEnabled(on);
    DeleteButton[slot]->setEnabled(on);
    colors_[slot] = colour;
    QPalette p = Swatch[slot]->palette();
    p.setColor(QPalette::Button, colour);
    p.setColor(QPalette::Window, colour);
    Swatch[slot]->setPalette(p);
    // Both the palette and the style sheet carry the colour; the style sheet also draws a black
    // border, so a white swatch stays visible.
    Swatch[slot]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
}

void LinePropertiesDialog::OnSwatch(int n)
{
    if (n < 1 || n > kRows || !ChooseColor)
        return;
    // A cancelled choice sends nothing, and the swatch changes only when the window refills the
    // row.
    if (const auto c = ChooseColor(colors_[n - 1]))
        SendUserMessage(Target, UM_LINECOLOR, n - 1, ColorToRef(*c));
}

void LinePropertiesDialog::OnDelete(int n)
{
    if (n < 1 || n > kRows)
        return;
    // Sent only after confirmation; the message carries the 0-based slot and 0.
    if (AskConfirmation(this, QStringLiteral("Подтвердите удаление графика №") + QString::number(n)))
        SendUserMessage(Target, UM_DELETELINE, n - 1, 0);
}

} // namespace termika

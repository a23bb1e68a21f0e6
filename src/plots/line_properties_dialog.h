#pragma once
// The line properties dialog of the graph windows ("Параметры линий"): ten rows, one per line
// slot, each with a name field, the line's expression, its colour and a delete button. It sends
// UM_LINECOLOR and UM_DELETELINE to its target graph window, which refills the rows.

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace termika {

class LinePropertiesDialog : public QDialog {
public:
    static constexpr int kRows = 10;

    explicit LinePropertiesDialog(QWidget* parent = nullptr);

    QPointer<QObject> Target; //!< the graph window that receives the messages

    // Row n (1..10) is slot n − 1: its name, expression, colour swatch and delete button.
    QLineEdit* NameEdit[kRows] {};
    QLineEdit* ExpressionEdit[kRows] {};
    QPushButton* Swatch[kRows] {};
    QPushButton* DeleteButton[kRows] {};

    //! The colour chooser; returns nothing when cancelled. Replaceable (tests).
    std::function<std::optional<QColor>(const QColor& current)> ChooseColor;

    //! One row as the graph window fills it: a slot with a line shows its name and expression,
    //! enabled or not; an empty slot shows nothing, disabled. The swatch always shows the slot's
    //! colour and stays usable.
    void FillRow(
        int slot, bool hasLine, const QString& name, const QString& expression, bool enabled, const QColor& colour);
    QColor RowColor(int slot) const { return colors_[slot]; }

    void OnSwatch(int n); //!< n = 1..10
    void OnDelete(int n); //!< n = 1..10

private:
    QColor colors_[kRows];
};

} // namespace termika

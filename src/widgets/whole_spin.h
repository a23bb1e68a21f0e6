#pragma once
// A whole-number spin field whose text, when it is not a whole number, reads as its lowest value
// (the user then sees that value), never as the last value it held.

#include <QSpinBox>

namespace termika {

class WholeSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    void fixup(QString& input) const override;
};

} // namespace termika

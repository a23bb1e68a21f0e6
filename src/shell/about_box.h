#pragma once
// The about box.

#include <QDialog>

namespace termika {

class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace termika

#pragma once
// The about box.

#include <QDialog>

namespace termika {

class TFormAbout : public QDialog {
public:
    explicit TFormAbout(QWidget* parent = nullptr);
};

} // namespace termika

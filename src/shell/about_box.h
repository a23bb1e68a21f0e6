#pragma once
// The about box.

#include <QDialog>

class QLabel;

namespace termika {

class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent = nullptr);
    QLabel* LicenceLink; //!< opens the licence and the credits of libraries and data
    //! The licence, the version and the credits, as the link shows them.
    static QString LicenceText();
};

} // namespace termika

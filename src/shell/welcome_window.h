#pragma once
// The welcome window shown at start-up; it closes as soon as it loses the focus.

#include <QDialog>
#include <functional>

class QPushButton;
class QLabel;

namespace termika {

class WelcomeWindow : public QDialog {
public:
    WelcomeWindow(std::function<void()> substances, std::function<void()> elements, std::function<void()> help,
        QWidget* parent = nullptr);

    QLabel* Text;
    QPushButton* HelpButton;
    QPushButton* SubstancesButton; //!< "Справочник по веществам >>"
    QPushButton* ElementsButton; //!< "Справочник по элементам >>"

    //! The 14 lines, verbatim.
    static QString WelcomeText();

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QMetaObject::Connection helpWatch_; //!< while its help is read: closes it when another window is chosen
};

} // namespace termika

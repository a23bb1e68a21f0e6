/*
 * Builds the start-up dialog: a centred text the user can select, plus three buttons whose actions
 * come as callbacks from the creator. The substance and element buttons close the dialog before
 * they run their callback. changeEvent closes the dialog when it loses activation to any window
 * except a HelpViewer. While help is active, a connection to the application's focus-window signal
 * waits for the focus to move elsewhere. closeEvent drops that connection, so a later showing
 * starts without it.
 */
#include "shell/welcome_window.h"

#include "widgets/help_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace termika {

QString WelcomeWindow::WelcomeText()
{
    static const char* const kLines[] = {
        "Добро пожаловать в программу «Термика»!",
        "    ",
        "В ней вы сможете получить информацию об основных ",
        "термохимических свойствах индивидуальных веществ.",
        "",
        "Для начала работы с термохимической базой данных нажмите ",
        "кнопку \"Справочник по веществам\" или выберите из главного меню:",
        "\"Выбор веществ\"->\"Термохимические св-ва веществ\"",
        "",
        "Вы также можете получить справочную информацию о свойствах  ",
        "элементов Периодической системы Менделеева.",
        "Для этого  нажмите  кнопку \"Справочник по элементам\",",
        "либо выберите из главного меню:",
        "\"Выбор веществ\"->\"Свойства элементов\"",
    };
    QStringList lines;
    for (const char* l : kLines)
        lines << QString::fromUtf8(l);
    // The label shows one line per entry; the empty entries become blank lines between the
    // paragraphs.
    return lines.join(QLatin1Char('\n'));
}

WelcomeWindow::WelcomeWindow(
    std::function<void()> substances, std::function<void()> elements, std::function<void()> help, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Термика:"));
    auto* layout = new QVBoxLayout(this);
    Text = new QLabel(WelcomeText(), this);
    Text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Text->setMargin(12);
    layout->addWidget(Text);
    auto* buttons = new QHBoxLayout;
    HelpButton = new QPushButton(this);
    HelpButton->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    HelpButton->setToolTip(QStringLiteral("Справка"));
    SubstancesButton = new QPushButton(QStringLiteral("Справочник по веществам >>"), this);
    ElementsButton = new QPushButton(QStringLiteral("Справочник по элементам >>"), this);
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(SubstancesButton);
    buttons->addWidget(ElementsButton);
    layout->addLayout(buttons);
    // Help leaves the dialog open; changeEvent keeps it open while a HelpViewer is active.
    connect(HelpButton, &QPushButton::clicked, this, [help] { help(); });
    connect(SubstancesButton, &QPushButton::clicked, this, [this, substances] {
        // The dialog closes first, so the window the callback opens is not competing with it.
        close();
        substances();
    });
    connect(ElementsButton, &QPushButton::clicked, this, [this, elements] {
        close();
        elements();
    });
}

void WelcomeWindow::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // It goes when the user turns to another window (or another program), but stays while its
    // help is read, and goes when the user turns from the help to another window.
    if (e->type() != QEvent::ActivationChange || !isVisible() || isActiveWindow())
        return;
    if (dynamic_cast<HelpViewer*>(QApplication::activeWindow())) {
        // The connection is made once per showing: helpWatch_ stays set until closeEvent clears
        // it.
        if (!helpWatch_)
            helpWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
                // Re-checked on every focus change, so moving between help windows keeps the
                // dialog, and any other window closes it.
                if (isVisible() && !isActiveWindow() && !dynamic_cast<HelpViewer*>(QApplication::activeWindow()))
                    close();
            });
        return;
    }
    close();
}

void WelcomeWindow::closeEvent(QCloseEvent* e)
{
    // Without this the lambda would stay connected to the application after close, and fire again
    // on a later showing.
    disconnect(helpWatch_);
    helpWatch_ = {};
    QDialog::closeEvent(e);
}

} // namespace termika

/*
 * Builds a fixed-size dialog whose labels and close button sit at absolute positions. Its licence
 * link opens a second modal dialog, and the text shown there comes from LicenceText: the version
 * and licence statement followed by the NOTICE resource built into the program.
 */
#include "shell/about_box.h"

#include "version.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace termika {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed because every child is placed with setGeometry inside the 330 by 200 box,
    // and no layout would move them if the box were resized.
    setFixedSize(330, 200);
    auto* title = new QLabel(QStringLiteral("Термика"), this);
    QFont big = title->font();
    big.setPointSize(26);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: blue;"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(10, 20, 310, 56);
    auto* year = new QLabel(QStringLiteral("2000 год"), this);
    year->setAlignment(Qt::AlignCenter);
    year->setGeometry(10, 84, 310, 20);
    auto* beta = new QLabel(QStringLiteral("бета-версия"), this);
    beta->setAlignment(Qt::AlignRight);
    beta->setGeometry(10, 118, 310, 20);
    // Beside the mark of the beta, where the box has room: the licence and the credits.
    LicenceLink = new QLabel(QStringLiteral("<a href=\"#\">Лицензия и данные…</a>"), this);
    // It has the same y and height as the "бета-версия" label but is only 170 wide, so it fills
    // the left of that line while the right-aligned beta text stays on the right.
    LicenceLink->setGeometry(10, 118, 170, 20);
    LicenceLink->setAlignment(Qt::AlignLeft | Qt::AlignTop); // on the line of "бета-версия"
    connect(LicenceLink, &QLabel::linkActivated, this, [this] {
        // A dialog on the stack, run with exec: it blocks until closed and is destroyed when the
        // lambda returns, taking the view, button and layout it parents with it, so each click
        // builds a fresh one.
        QDialog text(this);
        text.setWindowTitle(QStringLiteral("Лицензия и источники данных"));
        text.resize(640, 480);
        auto* view = new QPlainTextEdit(LicenceText(), &text);
        view->setReadOnly(true);
        auto* ok = new QPushButton(QStringLiteral("Закрыть"), &text);
        connect(ok, &QPushButton::clicked, &text, &QDialog::accept);
        auto* layout = new QVBoxLayout(&text);
        layout->addWidget(view);
        layout->addWidget(ok, 0, Qt::AlignRight);
        text.exec();
    });
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setGeometry(125, 156, 80, 26);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString AboutBox::LicenceText()
{
    // NOTICE is read from the Qt resource system, and its bytes are appended as UTF-8 after the
    // fixed statement, which has the version macro joined into it at compile time.
    QFile notice(QStringLiteral(":/NOTICE"));
    notice.open(QIODevice::ReadOnly);
    return QStringLiteral("Термика " TERMIKA_VERSION "\n\n"
                          "Свободная программа: её можно распространять и изменять на условиях GNU General Public "
                          "License версии 3 или (по вашему выбору) любой более поздней версии (GPL-3.0-or-later). "
                          "Программа распространяется без каких-либо гарантий. Текст лицензии — в файле "
                          "/usr/share/common-licenses/GPL-3 (Debian) или LICENSE исходных текстов.\n\n")
        + QString::fromUtf8(notice.readAll());
}

} // namespace termika

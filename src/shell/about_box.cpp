#include "shell/about_box.h"

#include <QLabel>
#include <QPushButton>

namespace termika {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setGeometry(125, 156, 80, 26);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace termika

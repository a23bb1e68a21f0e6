#include "widgets/help_viewer.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace termika {

HelpViewer::HelpViewer(const QString& helpDir, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , helpDir_(helpDir)
    , browser_(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Термика — справка"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->setOpenLinks(true);
    browser_->setSearchPaths({ helpDir_ });
    resize(640, 560);
}

void HelpViewer::ShowTopic(int topic)
{
    const QString page = topic == 0 ? QStringLiteral("index.html") : QString::number(topic) + QStringLiteral(".html");
    const QString path = helpDir_ + QLatin1Char('/') + page;
    if (QFileInfo::exists(path))
        browser_->setSource(QUrl::fromLocalFile(path));
    else
        browser_->setHtml(QStringLiteral("<p>Страница справки не найдена: %1</p>").arg(path.toHtmlEscaped()));
    show();
    raise();
    activateWindow();
}

QString HelpViewer::CurrentPage() const
{
    return browser_->source().fileName();
}

} // namespace termika

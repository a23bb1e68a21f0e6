/*
 * A top-level help window that loads the program's HTML pages by topic number into a QTextBrowser.
 * Its search path is the help folder, so relative links between pages resolve there.
 */
#include "widgets/help_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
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
    // Leaves this window out of the last-window-closed check, so the program can quit when the
    // frame closes even while the help is still open.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void HelpViewer::keyPressEvent(QKeyEvent* e)
{
    // Esc and the platform's close shortcut close the window; every other key goes on to QWidget.
    if (e->key() == Qt::Key_Escape || e->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HelpViewer::ShowTopic(int topic)
{
    QString anchor;
    // Comparison has no page of its own: it opens 3700.html at the #compare fragment.
    if (topic == kHelpComparison) {
        topic = kHelpImport;
        anchor = QStringLiteral("compare");
    }
    // Topic 0 is index.html and any other number is NNNN.html, e.g. 3500 gives 3500.html.
    const QString page = topic == 0 ? QStringLiteral("index.html") : QString::number(topic) + QStringLiteral(".html");
    const QString path = helpDir_ + QLatin1Char('/') + page;
    if (QFileInfo::exists(path)) {
        QUrl url = QUrl::fromLocalFile(path);
        url.setFragment(anchor);
        browser_->setSource(url);
    } else {
        // A missing page shows its path instead; toHtmlEscaped keeps characters in the path from
        // being read as markup.
        browser_->setHtml(QStringLiteral("<p>Страница справки не найдена: %1</p>").arg(path.toHtmlEscaped()));
    }
    // A modal dialog blocks every other window: over one the help is modal too, else it would
    // open behind the frame and take no input.
    const QWidget* modal = QApplication::activeModalWidget();
    // Only a modal widget other than this one counts, so a help window that is itself modal does
    // not keep itself modal.
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        hide(); // the modality of a shown window cannot change
        setWindowModality(wanted);
    }
    show();
    raise();
    activateWindow();
}

QString HelpViewer::CurrentPage() const
{
    return browser_->source().fileName();
}

} // namespace termika

#pragma once
// The program's help: HTML pages of our own in the data folder, shown by topic number.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace termika {

//! Help topics.
inline constexpr int kHelpWelcome = 3000;
inline constexpr int kHelpElementSelection = 3100;
inline constexpr int kHelpCalculator = 3400;
inline constexpr int kHelpReaction = 3500;
inline constexpr int kHelpEquilibrium = 3600;
inline constexpr int kHelpImport = 3700;
//! The comparison of two substances: a part of the import page (3700.html#compare).
inline constexpr int kHelpComparison = 3710;

//! A window of its own above `parent` (the frame); Esc and Ctrl+W close it, and it never keeps the
//! program running once the frame is closed.
class HelpViewer : public QWidget {
public:
    explicit HelpViewer(const QString& helpDir, QWidget* parent = nullptr);
    //! Shows a topic page (help/NNNN.html), or the contents page for 0, in front. Over a modal
    //! dialog the help is modal itself, so that it can be read and scrolled there.
    void ShowTopic(int topic);
    QString CurrentPage() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString helpDir_;
    QTextBrowser* browser_;
};

} // namespace termika

/*
 * Routes error messages and questions either to handlers that can be replaced or, when none is
 * set, to modal Qt message boxes. Each of the three handlers is a function-local static, created
 * on first use and shared by every caller; setting one to an empty function brings back the boxes.
 * ErrorMessages turns an exception chain into display strings.
 */
#include "widgets/error_report.h"

#include "foundation/errors.h"
#include "widgets/qtext.h"

#include <QMessageBox>

namespace termika {
namespace {
    // A function-local static is built on first call, so a handler can be set before any other
    // use.
    std::function<void(const QString&)>& Sink()
    {
        static std::function<void(const QString&)> sink;
        return sink;
    }
    std::function<bool(const QString&)>& Confirmations()
    {
        static std::function<bool(const QString&)> sink;
        return sink;
    }
    std::function<Answer(const QString&)>& ThreeWay()
    {
        static std::function<Answer(const QString&)> sink;
        return sink;
    }
} // namespace

QStringList ErrorMessages(const std::exception& e)
{
    QStringList list;
    for (const ErrorLine& line : ErrorChain(e))
        list << (line.codePage ? ToQ(line.text) : QString::fromLocal8Bit(line.text.c_str()));
    return list;
}

void ReportError(QWidget* parent, const QString& message)
{
    if (Sink()) {
        Sink()(message);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Термика"), message);
}

void ReportError(QWidget* parent, const std::exception& e)
{
    // Each message is reported separately in ErrorChain's order, so an error with one cause gives
    // two boxes or two sink calls.
    for (const QString& m : ErrorMessages(e))
        ReportError(parent, m);
}

void SetErrorSink(std::function<void(const QString&)> sink) { Sink() = std::move(sink); }

bool AskConfirmation(QWidget* parent, const QString& question)
{
    if (Confirmations())
        return Confirmations()(question);
    // No is the default button, and only Yes returns true.
    return QMessageBox::question(parent, QStringLiteral("Подтверждение"), question, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
        == QMessageBox::Yes;
}

void SetConfirmationSink(std::function<bool(const QString&)> sink) { Confirmations() = std::move(sink); }

Answer AskYesNoCancel(QWidget* parent, const QString& question)
{
    if (ThreeWay())
        return ThreeWay()(question);
    const auto b = QMessageBox::question(parent, QStringLiteral("Подтверждение"), question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    // Any result other than Yes or No, including a box closed with Esc, counts as Cancel.
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

void SetYesNoCancelSink(std::function<Answer(const QString&)> sink) { ThreeWay() = std::move(sink); }

} // namespace termika

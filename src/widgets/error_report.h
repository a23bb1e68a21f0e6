#pragma once
// The general error report: a message box with the error's text. A failure that passed on the
// message of its cause shows the cause first.

#include <QStringList>
#include <exception>
#include <functional>

class QWidget;

namespace termika {

//! The messages of an error and its nested causes, innermost first.
QStringList ErrorMessages(const std::exception& e);

//! Shows the error to the user.
void ReportError(QWidget* parent, const std::exception& e);
void ReportError(QWidget* parent, const QString& message);

//! Where reports go instead of message boxes (tests); null restores the message boxes.
void SetErrorSink(std::function<void(const QString&)> sink);

//! A confirmation box with the buttons Yes and No; true for Yes.
bool AskConfirmation(QWidget* parent, const QString& question);
//! Who answers confirmations instead of the user (tests); null restores the boxes.
void SetConfirmationSink(std::function<bool(const QString&)> sink);

enum class Answer { Yes, No, Cancel };
//! A question with the buttons Yes, No and Cancel; Esc or closing the box is Cancel.
Answer AskYesNoCancel(QWidget* parent, const QString& question);
//! Who answers those questions instead of the user (tests); null restores the boxes.
void SetYesNoCancelSink(std::function<Answer(const QString&)> sink);

} // namespace termika

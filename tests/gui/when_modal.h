#pragma once
// Driving a modal dialog from a test: the step runs from the dialog's own event loop.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace termika::testing {

//! Runs `step` once the next modal dialog is up. A check that fails inside the step closes the
//! dialog, so the test fails instead of waiting on it.
inline void WhenModal(QObject* context, std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, context, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        step(modal);
        if (QTest::currentTestFailed())
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
    });
}

} // namespace termika::testing

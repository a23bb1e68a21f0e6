#pragma once
// What the program sets on the application before its first window: its name for the settings
// and data folders, its icon, and Qt's own dialogs in Russian.

class QApplication;
class QCoreApplication;

namespace termika {

//! Sets the application name and icon and installs Qt's Russian translations. No display name is
//! set: Qt would append it to every window caption, and captions read exactly as they are given.
//! Returns false when the translations are missing (Qt's dialogs then stay in English).
bool SetUpApplication(QApplication& app);
//! Installs Qt's Russian translations alone (for the texts of the command line parser, read before
//! there is a display); false when they are missing.
bool InstallQtTranslations(QCoreApplication& app);

} // namespace termika

/*
 * Converts between the core's Windows-1251 strings and QString by way of UTF-8, and reads the
 * locale's decimal separator.
 */
#include "widgets/qtext.h"

#include "foundation/codepage.h"

#include <QLocale>

namespace termika {

QString ToQ(const std::string& win1251) { return QString::fromStdString(WinToUtf8(win1251)); }

std::string FromQ(const QString& text) { return Utf8ToWin(text.toStdString()); }

// Any separator other than a comma yields a point.
char DecimalSeparator() { return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.'; }

} // namespace termika

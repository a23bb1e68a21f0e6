#pragma once
// The boundary between the core's Windows-1251 texts and Qt's strings.

#include <QString>
#include <string>

namespace termika {

//! A core text (Windows-1251) as a QString.
QString ToQ(const std::string& win1251);
//! A QString as a core text; throws Error for a character Windows-1251 cannot hold.
std::string FromQ(const QString& text);
//! The decimal separator of the user's locale, as the core's formatting routines take it.
char DecimalSeparator();

} // namespace termika

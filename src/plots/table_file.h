#pragma once
// The text layout of a saved table: tab-separated fields, a short field followed by two tabs.

#include <string>
#include <string_view>
#include <vector>

namespace termika {

//! The rows as text, header row first. Each field is cut to 255 characters and stripped of
//! characters 0..32 at both ends; every field but the last of a line is followed by one tab, or
//! two when the stripped field is shorter than 8 characters. In the data rows every "," and "."
//! becomes `separator` before stripping.
std::string TableText(const std::vector<std::vector<std::string>>& rows, char separator, std::string_view lineEnd = "\r\n");

} // namespace termika

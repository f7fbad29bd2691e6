// The bytes that shape every text file Korvalt reads or writes: Ctrl-Z ends the
// text; a line read ends at LF, CR LF or a lone CR; a line written ends with CR LF.
#pragma once

#include <string_view>

namespace korvalt {

inline constexpr char kEndOfText = 26;  // Ctrl-Z
inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace korvalt

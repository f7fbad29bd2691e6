// A one-line message that waits for a key: the fields' way to tell what was wrong
// with an entry and let the user go on.
#pragma once

#include <string_view>

#include "fields/field_editor.h"

namespace korvalt {

// Shows the first 80 characters of text at place until a key comes, then puts the
// covered cells back and returns the key. An empty text only waits for the key.
KeyCode PopupMessage(FieldInput& input, ScreenPlace place, ColourPair colours, std::string_view text);

}  // namespace korvalt

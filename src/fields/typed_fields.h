// Prompted input fields: a prompt (optionally in a frame) beside a field edited with
// EditField, as text, upper-case text or a 16-bit number checked against a range.
// Each leaves the prompt and the final value drawn and the cursor as it was; a
// number field always returns with its value inside its (corrected) bounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fields/field_editor.h"

namespace korvalt {

// A prompted field: where its layout starts, the field's width, the prompt and
// the frame's box style (0 for none).
struct PromptedField {
  ScreenPlace Place;
  std::uint8_t Width = 1;
  std::string_view Prompt;
  std::uint8_t Frame = 0;
};

// A number field's bounds: High 0 means the type's largest, Low >= High its smallest.
template <typename Value>
struct NumberBounds {
  Value Low = 0;
  Value High = 0;
};

// A prompt beginning with "^" stands on the frame's top line, one with "_" on its
// bottom line, right-aligned; without a frame both are ordinary characters.
void ReadText(FieldInput& input, const PromptedField& field, std::string& value);
// value is upper-cased (and cut to 80 characters) before it is edited.
void ReadUpperText(FieldInput& input, const PromptedField& field, std::string& value);
void ReadUnsigned(FieldInput& input, const PromptedField& field, std::uint16_t& value,
                  NumberBounds<std::uint16_t> bounds);
void ReadSigned(FieldInput& input, const PromptedField& field, std::int16_t& value, NumberBounds<std::int16_t> bounds);

// Draws frame and prompt and returns the field's first cell. The
// whole layout, frame included, is kept on the screen: moved left so that nothing
// passes column 80 and, with a frame, up so that its bottom line is on the screen.
ScreenPlace DrawPrompt(FieldInput& input, const PromptedField& field);
// The row of an error message about a field on row: MessageRow when it is on the
// screen, else the row below the field (above it on the last row).
std::uint8_t MessageRowFor(const FieldInput& input, std::uint8_t row);
void ShowInvalidNumber(FieldInput& input, std::uint8_t row, KeyCode& key);
void ShowRangeError(FieldInput& input, std::uint8_t row, std::string_view lowText, std::string_view highText,
                    KeyCode& key);

}  // namespace korvalt

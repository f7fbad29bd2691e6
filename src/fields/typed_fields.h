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

// A prompt beginning with "^" stands on the frame's top line, one with "_" on its
// bottom line, right-aligned; without a frame both are ordinary characters.
void ReadText(FieldInput& input, std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
              std::uint8_t frame, std::string& value);
// value is upper-cased (and cut to 80 characters) before it is edited.
void ReadUpperText(FieldInput& input, std::uint8_t column, std::uint8_t row, std::uint8_t width,
                   std::string_view prompt, std::uint8_t frame, std::string& value);
// high 0 means 65535 (32767); low >= high means 0 (-32768).
void ReadUnsigned(FieldInput& input, std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                  std::uint8_t frame, std::uint16_t& value, std::uint16_t low, std::uint16_t high);
void ReadSigned(FieldInput& input, std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                std::uint8_t frame, std::int16_t& value, std::int16_t low, std::int16_t high);

// Draws frame and prompt and moves column and row to the field's first cell. The
// whole layout, frame included, is kept on the screen: moved left so that nothing
// passes column 80 and, with a frame, up so that its bottom line is on the screen.
void DrawPrompt(FieldInput& input, std::uint8_t& column, std::uint8_t& row, std::uint8_t frame, std::string_view prompt,
                std::uint8_t width);
// The row of an error message about a field on row: MessageRow when it is on the
// screen, else the row below the field (above it on the last row).
std::uint8_t MessageRowFor(const FieldInput& input, std::uint8_t row);
void ShowInvalidNumber(FieldInput& input, std::uint8_t row, KeyCode& key);
void ShowRangeError(FieldInput& input, std::uint8_t row, std::string_view lowText, std::string_view highText,
                    KeyCode& key);

}  // namespace korvalt

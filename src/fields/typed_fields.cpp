/*
 * Places a prompt and its optional frame on the screen, runs EditField in the cell that DrawPrompt
 * returns, and for numbers repeats the edit until the text converts and lies in range or the user
 * leaves the field. ReadNumber draws the layout once and keeps the entry as text between rounds;
 * the caller's number takes an entry only after both checks. How a round ended is read from
 * LastExitKey, and LeftEmpty is set after EditField because each call resets it.
 */
#include "fields/typed_fields.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "fields/popup_message.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace korvalt {

namespace {

enum class Placement { Beside, Top, Bottom };

// A lone "^" or "_" has no text behind the mark, so it is shown beside the field as it stands.
Placement PlacementOf(std::string_view prompt, std::uint8_t frame) {
  if (frame == 0 || prompt.size() < 2) return Placement::Beside;
  if (prompt.front() == '^') return Placement::Top;
  if (prompt.front() == '_') return Placement::Bottom;
  return Placement::Beside;
}

// The leftmost column at which a layout W cells wide still ends on the screen.
// Without a frame the layout is the prompt and the field (W - 1 cells); a frame
// adds its right edge on column + W.
std::uint8_t FittedColumn(std::uint8_t column, int layoutWidth, bool framed) {
  const int lastColumn = framed ? column + layoutWidth : column + layoutWidth - 1;
  if (lastColumn <= kScreenColumns) return column;
  // A framed layout of 20 at column 70 would have its right edge on 90, so it moves to 60 and ends
  // on 80. The widest unframed layout, 81, gives 0 here and is raised to 1.
  const int fitted = framed ? kScreenColumns - layoutWidth : kScreenColumns + 1 - layoutWidth;
  return static_cast<std::uint8_t>(fitted < 1 ? 1 : fitted);
}

// The widest layout W that fits on the screen from column 1: a frame's right edge
// stands on column + W, prompt and field alone end on column + W - 2.
int WidestLayout(bool framed) { return framed ? kScreenColumns - 1 : kScreenColumns + 1; }

std::uint8_t FittedRow(const FieldInput& input, std::uint8_t row, bool framed) {
  const int screenRows = input.Out->ScreenRows;
  // With a frame it is the top line that must be on the screen. On 25 rows, a framed row 1 becomes
  // 2, row 25 becomes 24 to leave room for the bottom line, and row 27 goes to 2.
  const int checked = framed ? row - 1 : row;
  if (checked < 1 || checked > screenRows) row = 2;
  if (framed && row + 1 > screenRows) row = static_cast<std::uint8_t>(screenRows - 1);
  return row;
}

// "+" or "-" and decimal digits, as a 32-bit signed number; nothing else converts.
std::optional<std::int32_t> ConvertNumber(std::string_view text) {
  std::optional<ParsedNumber> parsed = ParseNumber(text, false);
  if (!parsed || parsed->TooLarge) return std::nullopt;
  // The negative side reaches one further: -2147483648 converts, 2147483648 does not. Being wider
  // than the 16-bit fields, the result lets 40000 in a signed field be reported as out of range
  // instead of wrapping.
  const std::int64_t limit = parsed->Minus ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  if (parsed->Magnitude > static_cast<std::uint64_t>(limit)) return std::nullopt;
  const auto magnitude = static_cast<std::int64_t>(parsed->Magnitude);
  return static_cast<std::int32_t>(parsed->Minus ? -magnitude : magnitude);
}

// Hands back in key the key that ended the message, which ReadNumber uses to choose the text of
// the next round.
void ShowMessage(FieldInput& input, std::uint8_t row, std::string_view text, KeyCode& key) {
  ErrorBeep(input);
  const ColourPair colours = input.Settings.MessageColours;
  key = PopupMessage(input, {1, row}, colours, AlignCentre(text, kScreenColumns, ' '));
}

// The edit-check loop shared by both number fields. Value is the 16-bit type;
// kind the field kind (digits only, or digits and a leading sign).
template <typename Value>
void ReadNumber(FieldInput& input, const PromptedField& layout, Value& value, NumberBounds<Value> bounds,
                FieldKind kind) {
  Value low = bounds.Low;
  Value high = bounds.High;
  // High is settled before low is compared with it: Low 5 with High 0 means 5 up to the largest
  // value, and the other order would lose the 5.
  if (high == 0) high = std::numeric_limits<Value>::max();
  if (low >= high) low = std::numeric_limits<Value>::min();
  // Brings the value into range before editing, so leaving with Esc or an empty field also returns
  // one inside the bounds.
  if (value < low || value > high) value = low;

  std::string text = value == 0 && input.Settings.BlankZero ? std::string() : NumberToText(value);
  // The fitted place is used from here on, as DrawPrompt may have moved the layout.
  const FieldSpot spot{DrawPrompt(input, layout), layout.Width};
  const std::uint8_t messageRow = MessageRowFor(input, spot.Place.Row);

  for (;;) {
    EditField(input, spot, input.Settings.FieldColours, kind, text);
    // With EscapeEndsField off, an Esc from ExitKeys does not count as leaving, and the text is
    // checked like any other entry.
    const bool escaped = input.LastExitKey == KeyEsc && input.Settings.EscapeEndsField;
    if (escaped || (text.empty() && input.Settings.EmptyEndsNumber)) {
      // Esc keeps the text from before the round, so a zero shown as blank counts as left empty
      // too. The value itself stays.
      if (text.empty()) input.LeftEmpty = true;
      return;
    }
    KeyCode key = 0;
    const std::optional<std::int32_t> number = ConvertNumber(text);
    if (!number) {
      ShowInvalidNumber(input, messageRow, key);
    } else if (*number < low || *number > high) {
      ShowRangeError(input, messageRow, NumberToText(low), NumberToText(high), key);
    } else {
      value = static_cast<Value>(*number);
      return;
    }
    // Esc at the message drops the refused entry for the last good value, with zero as "0" even
    // under BlankZero; another key leaves the entry to be corrected.
    if (key == KeyEsc) text = NumberToText(value);
  }
}

}  // namespace

ScreenPlace DrawPrompt(FieldInput& input, const PromptedField& field) {
  std::uint8_t column = field.Place.Column;
  std::uint8_t row = field.Place.Row;
  std::uint8_t frame = field.Frame;
  const std::uint8_t width = field.Width;
  std::string_view prompt = field.Prompt.substr(0, kLineTextLength);
  // A frame cannot hold a field as wide as the screen.
  if (width + 2 > kScreenColumns) frame = 0;
  const bool framed = frame > 0;
  row = FittedRow(input, row, framed);
  if (column == 0) column = 2;

  // Uses the frame as corrected above: once the frame is dropped, a leading mark is an ordinary
  // character again.
  const Placement placement = PlacementOf(prompt, frame);
  if (placement != Placement::Beside) prompt.remove_prefix(1);
  // A layout wider than the screen keeps only the start of its prompt.
  const int room = placement == Placement::Beside ? WidestLayout(framed) - 1 - width : WidestLayout(framed) - 1;
  prompt = prompt.substr(0, static_cast<std::size_t>(std::max(room, 0)));
  const int length = static_cast<int>(prompt.size());
  const int layoutWidth = placement == Placement::Beside ? width + length + 1 : std::max(length, int{width}) + 1;
  column = FittedColumn(column, layoutWidth, framed);

  Screen& screen = *input.Out;
  // The frame goes first, because a top or bottom prompt is written over its line.
  if (framed) {
    const ColourPair colours = input.Settings.FrameColours;
    DrawPanel(screen, column, static_cast<std::int16_t>(row - 1), static_cast<std::int16_t>(column + layoutWidth),
              static_cast<std::int16_t>(row + 1), colours.Foreground, colours.Background, frame);
  }
  if (length > 0) {
    const TextAttr attr = MakeAttr(input.Settings.PromptColours.Foreground, input.Settings.PromptColours.Background);
    switch (placement) {
      case Placement::Beside:
        PutString(screen, framed ? static_cast<std::uint8_t>(column + 1) : column, row, attr, prompt);
        break;
      case Placement::Top:
        PutString(screen, static_cast<std::uint8_t>(column + 1), static_cast<std::uint8_t>(row - 1), attr, prompt);
        break;
      case Placement::Bottom:
        // Ends the prompt just inside the right corner: column 10, width 20 and 6 characters put
        // the edge on 31 and the prompt on 25 to 30.
        PutString(screen, static_cast<std::uint8_t>(column + layoutWidth - length), static_cast<std::uint8_t>(row + 1),
                  attr, prompt);
        break;
    }
  }
  // A prompt of 4 at column 10 puts the field at 14, or at 15 with a frame, whose left edge takes
  // column 10.
  if (placement == Placement::Beside) return {static_cast<std::uint8_t>(column + length + (framed ? 1 : 0)), row};
  return {static_cast<std::uint8_t>(column + 1), row};
}

std::uint8_t MessageRowFor(const FieldInput& input, std::uint8_t row) {
  const std::uint8_t screenRows = input.Out->ScreenRows;
  const std::uint8_t fixed = input.Settings.MessageRow;
  if (fixed != 0 && fixed <= screenRows) return fixed;
  // Below a framed field this is the frame's bottom line; PopupMessage puts the covered cells back
  // afterwards.
  return row < screenRows ? static_cast<std::uint8_t>(row + 1) : static_cast<std::uint8_t>(row - 1);
}

void ShowInvalidNumber(FieldInput& input, std::uint8_t row, KeyCode& key) {
  ShowMessage(input, row, "Invalid number - press any key to resume", key);
}

void ShowRangeError(FieldInput& input, std::uint8_t row, std::string_view lowText, std::string_view highText,
                    KeyCode& key) {
  std::string text = "Error value must be in the range ";
  text.append(lowText).append(" to ").append(highText).append(" - press any key to resume");
  // The widest 16-bit bounds, -32768 to 32767, make 74 characters, so the cut matters only for
  // longer bound texts.
  ShowMessage(input, row, std::string_view(text).substr(0, kLineTextLength), key);
}

namespace {

// Both text fields: the prompt, then the field of the given kind.
void ReadTextOfKind(FieldInput& input, const PromptedField& field, FieldKind kind, std::string& value) {
  // DrawPrompt runs while the arguments are built, so the prompt is drawn before editing starts.
  EditField(input, {DrawPrompt(input, field), field.Width}, input.Settings.FieldColours, kind, value);
}

}  // namespace

void ReadText(FieldInput& input, const PromptedField& field, std::string& value) {
  ReadTextOfKind(input, field, FieldKind::Text, value);
}

void ReadUpperText(FieldInput& input, const PromptedField& field, std::string& value) {
  // EditField upper-cases only typed keys, so text already there is converted here; this change
  // stays even when the user leaves with Esc.
  value = UpperCased(value).substr(0, kLineTextLength);
  ReadTextOfKind(input, field, FieldKind::UpperText, value);
}

void ReadUnsigned(FieldInput& input, const PromptedField& field, std::uint16_t& value,
                  NumberBounds<std::uint16_t> bounds) {
  // This kind refuses signs as they are typed, so a minus never gets as far as the range check.
  ReadNumber(input, field, value, bounds, FieldKind::Unsigned);
}

void ReadSigned(FieldInput& input, const PromptedField& field, std::int16_t& value, NumberBounds<std::int16_t> bounds) {
  ReadNumber(input, field, value, bounds, FieldKind::Signed);
}

}  // namespace korvalt

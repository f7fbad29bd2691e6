/*
 * Runs the prompted fields, ReadText, ReadUpperText, ReadSigned and ReadUnsigned, with scripted
 * keys and looks at values, messages and layout. A number goes through a loop: the typed text is
 * converted and checked against the range, and a bad one brings a message that waits for a key and
 * then returns to the field. As in the field editor's tests, AtKey[n] is the screen as key n is
 * read, counted from 0, so a message appears in the shot of the key that dismisses it.
 */
#include "fields/typed_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "support/field_rig.h"
#include "text/strings.h"

namespace korvalt {
namespace {

constexpr char kPad = static_cast<char>(250);
constexpr std::uint8_t kPromptAttr = 0x0F;
constexpr std::uint8_t kFieldAttr = 0x70;
constexpr std::uint8_t kMessageAttr = 0x0C;

// Messages fill the whole row, so the expected text is padded to 80 columns on both sides.
std::string Centred(std::string_view text) { return AlignCentre(text, 80, ' '); }
std::string RangeText(std::string_view low, std::string_view high) {
  return "Error value must be in the range " + std::string(low) + " to " + std::string(high) +
         " - press any key to resume";
}
const std::string kInvalid = "Invalid number - press any key to resume";

TEST(TypedFields, TextPromptBesideTheField) {
  FieldRig rig("My BBS\r");
  ClearScreen(rig.screen);
  std::string value;
  ReadText(rig.input, {{5, 10}, 20, "Name of your BBS : "}, value);
  EXPECT_EQ("My BBS", value);

  const ScreenShot& start = rig.AtKey[0];
  EXPECT_EQ("Name of your BBS : ", start.Chars(5, 10, 19));
  EXPECT_TRUE(start.AttrsAre(5, 10, 19, kPromptAttr));
  // The prompt is 19 characters from column 5, so the field starts right after it at 24 and ends
  // at 43, which leaves column 44 blank.
  EXPECT_EQ(std::string(20, kPad), start.Chars(24, 10, 20));
  EXPECT_TRUE(start.AttrsAre(24, 10, 20, kFieldAttr));
  EXPECT_EQ(' ', start.Chars(44, 10, 1)[0]);
  EXPECT_EQ(24, start.Cursor.Column);
  EXPECT_EQ("My BBS" + std::string(14, kPad), rig.Shot().Chars(24, 10, 20));
}

TEST(TypedFields, UpperTextUpperCasesTheValueFirst) {
  FieldRig rig("\x1B");
  std::string value = "c:\\logs\\" + std::string(80, 'x');
  ReadUpperText(rig.input, {{5, 10}, 20, "Path : "}, value);
  // The start value has 88 characters, 8 of path and 80 of x, and keeps 8 + 72. Esc is the only
  // key, so the upper-casing and the cut hold even when the user gives up the field.
  EXPECT_EQ("C:\\LOGS\\" + std::string(72, 'X'), value);  // cut to 80
  FieldRig typed("a\\b\r");
  std::string entry = "d:";
  ReadUpperText(typed.input, {{5, 10}, 20, "Path : "}, entry);
  EXPECT_EQ("D:A\\B", entry);
}

// One number-field run: the value and bounds given, the keys typed, and what the
// field stored, how many beeps came and which messages were shown.
struct NumberCase {
  const char* Name;
  bool IsSigned;
  std::uint8_t Width;
  // Wide enough for both the signed and the unsigned 16-bit range; RunNumber narrows them to the
  // type of the field.
  std::int32_t Value, Low, High;
  std::string Script;
  std::int32_t Expected;
  bool LeftEmpty;
  std::vector<std::string> Messages;  // each shown on the row below the field
};

// Runs the field that the case asks for and widens the result, so that one table serves both.
// Value and bounds have to fit the 16-bit type, or the casts would change them.
std::int32_t RunNumber(FieldRig& rig, const NumberCase& c) {
  if (c.IsSigned) {
    auto value = static_cast<std::int16_t>(c.Value);
    ReadSigned(rig.input, {{5, 10}, c.Width, "Number : "}, value,
               {static_cast<std::int16_t>(c.Low), static_cast<std::int16_t>(c.High)});
    return value;
  }
  auto value = static_cast<std::uint16_t>(c.Value);
  ReadUnsigned(rig.input, {{5, 10}, c.Width, "Number : "}, value,
               {static_cast<std::uint16_t>(c.Low), static_cast<std::uint16_t>(c.High)});
  return value;
}

TEST(TypedFields, NumberFieldsCheckConvertAndCorrect) {
  // Two equal bounds open the range: 0..0 becomes 0 up to the type's highest value, and 5..5
  // becomes the lowest value up to 5. Text that fits 32 bits but not the range, such as 999999,
  // gets the range message; 99999999999 does not fit and counts as no number. After 65536 is
  // refused, x dismisses the message, two Backspaces leave 655, and 35 makes 65535. Strings are
  // split after \x08 because a digit that follows would be read as part of the escape.
  const NumberCase cases[] = {
      {"value below the range starts at low; Esc keeps it", false, 1, 0, 1, 3, "\x1B", 1, false, {}},
      {"a number in range is stored", false, 1, 0, 1, 3, "2\r", 2, false, {}},
      {"out of range, corrected after the message", false, 1, 0, 1, 3, "4\rx3\r", 3, false, {RangeText("1", "3")}},
      {"Esc at the message puts the value back", false, 1, 0, 1, 3, "4\r\x1B\r", 1, false, {RangeText("1", "3")}},
      {"signed 0..0 works in 0..32767",
       true,
       6,
       5,
       0,
       0,
       "\x08-1\rx\x08\x08"
       "32767\r",
       32767,
       false,
       {RangeText("0", "32767")}},
      {"signed 5..5 works in -32768..5",
       true,
       6,
       0,
       5,
       5,
       "6\r\x1B"
       "\x08-32768\r",
       -32768,
       false,
       {RangeText("-32768", "5")}},
      {"unsigned 0..0 works in 0..65535",
       false,
       6,
       0,
       0,
       0,
       "65536\rx\x08\x08"
       "35\r",
       65535,
       false,
       {RangeText("0", "65535")}},
      {"six digits in an unsigned field",
       false,
       6,
       7,
       0,
       0,
       "\x08"
       "999999\r\x1B\r",
       7,
       false,
       {RangeText("0", "65535")}},
      {"beyond 32 bits is not a number",
       false,
       11,
       7,
       0,
       0,
       "\x08"
       "99999999999\r\x1B\r",
       7,
       false,
       {kInvalid}},
      {"beyond 64 bits is not a number",
       false,
       25,
       7,
       0,
       0,
       "\x08"
       "9999999999999999999999999\r\x1B\r",
       7,
       false,
       {kInvalid}},
      {"a lone minus is not a number",
       true,
       3,
       0,
       -5,
       5,
       "-\rx\x08"
       "4\r",
       4,
       false,
       {kInvalid}},
      {"zero in range starts empty; Enter leaves it empty", false, 3, 0, 0, 10, "\r", 0, true, {}},
      {"Esc after a correction keeps the old value", true, 2, 3, 1, 8, "9\rx\x1B", 3, false, {RangeText("1", "8")}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FieldRig rig(c.Script);
    EXPECT_EQ(c.Expected, RunNumber(rig, c));
    EXPECT_EQ(c.LeftEmpty, rig.input.LeftEmpty);
    EXPECT_EQ(0u, rig.Keys.Remaining());
    // Each message beeps once and no key in these scripts beeps by itself, so the two counts must
    // agree.
    EXPECT_EQ(static_cast<int>(c.Messages.size()), rig.Beeps());
    std::vector<std::string> shown;
    for (const ScreenShot& shot : rig.AtKey) {
      // The field is on row 10, so its messages come on row 11. The attribute at column 1 is
      // enough to tell one, as a message covers the row from there.
      if (shot.Attr(1, 11) == kMessageAttr) shown.push_back(shot.Chars(1, 11, 80));
    }
    // Stops before the loop below, which indexes the expected messages by those shown.
    ASSERT_EQ(c.Messages.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(Centred(c.Messages[i]), shown[i]);
  }
}

TEST(TypedFields, NodeCountFieldShowsTheRangeMessageOnRow11) {
  // Shot 2 is the first message, dismissed by x. Enter on the unchanged 4 brings the second in
  // shot 4, where Esc puts back the 1, and the last Enter takes it.
  FieldRig rig("4\rx\r\x1B\r");
  ClearScreen(rig.screen);
  // Something for the message to cover, so that shot 3 can prove that text and attribute come
  // back.
  PutString(rig.screen, 1, 11, 0x1E, "under the message");
  // Zero lies below 1..3, so the field raises it to 1 before anything is drawn.
  std::uint16_t nodes = 0;
  ReadUnsigned(rig.input, {{5, 10}, 1, "Number of nodes : "}, nodes, {1, 3});
  EXPECT_EQ(1, nodes);

  ASSERT_EQ(6u, rig.AtKey.size());
  EXPECT_EQ("1", rig.AtKey[0].Chars(23, 10, 1));  // corrected before it was shown
  const ScreenShot& message = rig.AtKey[2];
  // The text is 65 characters long. Of the 15 spaces left over, 7 go before it and 8 after.
  EXPECT_EQ("       Error value must be in the range 1 to 3 - press any key to resume        ",
            message.Chars(1, 11, 80));
  EXPECT_TRUE(message.AttrsAre(1, 11, 80, kMessageAttr));
  EXPECT_EQ("4", rig.AtKey[3].Chars(23, 10, 1));  // back for correction
  EXPECT_EQ("under the message", rig.AtKey[3].Chars(1, 11, 17));
  EXPECT_EQ(0x1E, rig.AtKey[3].Attr(1, 11));
  EXPECT_TRUE(rig.AtKey[4].AttrsAre(1, 11, 80, kMessageAttr));
  EXPECT_EQ("1", rig.AtKey[5].Chars(23, 10, 1));  // after Esc at the second message
  EXPECT_EQ("1", rig.Shot().Chars(23, 10, 1));
  EXPECT_EQ(KeyEnter, rig.input.LastExitKey);
}

TEST(TypedFields, MessageRows) {
  FieldRig rig;
  EXPECT_EQ(11, MessageRowFor(rig.input, 10));
  // Nothing fits below row 25, so the message goes to the row above.
  EXPECT_EQ(24, MessageRowFor(rig.input, 25));
  rig.input.Settings.MessageRow = 3;
  EXPECT_EQ(3, MessageRowFor(rig.input, 25));
  rig.input.Settings.MessageRow = 26;
  // Row 26 is off the screen, so the setting is ignored and the row below the field is used again.
  EXPECT_EQ(2, MessageRowFor(rig.input, 1));

  // Backspace clears the 5, then 12 is refused by the range 0..9. The first Esc answers the
  // message and is key 4; the second leaves the field with 5.
  FieldRig last(
      "\x08"
      "12\r\x1B\x1B");
  std::uint16_t value = 5;
  ReadUnsigned(last.input, {{5, 25}, 2, "Last : "}, value, {0, 9});
  EXPECT_EQ(5, value);
  EXPECT_EQ(Centred(RangeText("0", "9")), last.AtKey[4].Chars(1, 24, 80));
  EXPECT_EQ("Last : ", last.Shot().Chars(5, 25, 7));
}

TEST(TypedFields, PromptPlacementsAndFrames) {
  struct FrameCase {
    const char* Name;
    std::uint8_t Column, Row, Width, Frame;
    const char* Prompt;
    // The frame's corner columns and its top row as they must appear after the layout was moved or
    // cut; its bottom is two rows lower, around the field's single row.
    std::uint8_t FrameLeft, FrameTop, FrameRight;  // FrameRight 0: no frame
    std::uint8_t PromptColumn, PromptRow;
    const char* ShownPrompt;
    std::uint8_t FieldColumn, FieldRow;
  };
  // Beside the field, prompt and field share the inside: 6 + 4 characters from column 11 put the
  // field at 17 and the right edge at 21. When that is too wide, the layout first moves left and
  // then loses prompt characters: the inside holds 78 columns, a field of 70 leaves 8, hence "A
  // long p". A field of 79 leaves no room for a frame, and without one the ^ is an ordinary
  // character again.
  const FrameCase cases[] = {
      {"^ puts the prompt on the top line", 10, 5, 10, 2, "^Title", 10, 4, 21, 11, 4, "Title", 11, 5},
      {"_ puts it right-aligned on the bottom line", 10, 5, 10, 1, "_End", 10, 4, 21, 18, 6, "End", 11, 5},
      {"beside in a frame fills the inside", 10, 5, 4, 1, "Name: ", 10, 4, 21, 11, 5, "Name: ", 17, 5},
      {"without a frame ^ is a character", 10, 5, 4, 0, "^Top ", 0, 0, 0, 10, 5, "^Top ", 15, 5},
      {"a one-character marker prompt stays beside", 10, 5, 4, 1, "^", 10, 4, 16, 11, 5, "^", 12, 5},
      {"row 1 with a frame moves to row 2", 10, 1, 4, 1, "^Up", 10, 1, 15, 11, 1, "Up", 11, 2},
      {"column 0 becomes 2", 0, 5, 4, 0, "A: ", 0, 0, 0, 2, 5, "A: ", 5, 5},
      {"no frame: moved left to end on column 79", 75, 5, 10, 0, "Name: ", 0, 0, 0, 64, 5, "Name: ", 70, 5},
      {"a frame keeps its right edge on column 80", 75, 5, 10, 1, "Name: ", 63, 4, 80, 64, 5, "Name: ", 70, 5},
      {"a frame on the last row moves up", 5, 25, 4, 1, "Up: ", 5, 23, 14, 6, 24, "Up: ", 10, 24},
      {"a layout wider than the screen cuts its prompt", 9, 5, 70, 1, "A long prompt: ", 1, 4, 80, 2, 5, "A long p", 10,
       5},
      {"a field as wide as the screen has no room for a prompt", 9, 5, 80, 0, "Name: ", 0, 0, 0, 1, 5, "", 1, 5},
      {"a frame cannot hold a field of 79", 9, 5, 79, 1, "^Top", 0, 0, 0, 1, 5, "^", 2, 5},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FieldRig rig("\r");
    ClearScreen(rig.screen);
    std::string value;
    ReadText(rig.input, {{c.Column, c.Row}, c.Width, c.Prompt, c.Frame}, value);
    const ScreenShot& start = rig.AtKey[0];
    if (c.FrameRight != 0) {
      const std::uint8_t bottom = static_cast<std::uint8_t>(c.FrameTop + 2);
      EXPECT_NE(' ', start.Chars(c.FrameLeft, c.FrameTop, 1)[0]);
      EXPECT_NE(' ', start.Chars(std::min<std::uint8_t>(c.FrameRight, 80), bottom, 1)[0]);
      // With the frame on row 1 there is no row above it to look at; likewise no column beyond 80
      // below.
      if (c.FrameTop > 1) {
        EXPECT_EQ(' ', start.Chars(c.FrameLeft, static_cast<std::uint8_t>(c.FrameTop - 1), 1)[0]);
      }
      if (c.FrameRight < 80) {
        EXPECT_EQ(' ', start.Chars(c.FrameRight + 1, c.FrameTop, 1)[0]);
      }
    }
    const std::string prompt = c.ShownPrompt;
    EXPECT_EQ(prompt, start.Chars(c.PromptColumn, c.PromptRow, prompt.size()));
    EXPECT_TRUE(start.AttrsAre(c.PromptColumn, c.PromptRow, prompt.size(), kPromptAttr));
    EXPECT_EQ(c.FieldColumn, start.Cursor.Column);
    EXPECT_EQ(c.FieldRow, start.Cursor.Row);
    // A pad character here shows that the empty field was drawn where the cursor stands.
    EXPECT_EQ(kPad, start.Chars(c.FieldColumn, c.FieldRow, 1)[0]);
  }
}

TEST(TypedFields, FrameCellsAndColours) {
  FieldRig rig("\r");
  ClearScreen(rig.screen);
  rig.input.Settings.FrameColours = {14, 1};
  std::string value;
  ReadText(rig.input, {{10, 5}, 4, "^Hi", 2}, value);
  const ScreenShot shot = rig.Shot();
  // The four columns inside begin with the two letters of the prompt, and the line fills the other
  // two. The bottom row has no prompt and shows four line characters.
  EXPECT_EQ("\xC9Hi\xCD\xCD\xBB", shot.Chars(10, 4, 6));
  EXPECT_EQ("\xBA", shot.Chars(10, 5, 1));
  EXPECT_EQ(std::string(4, kPad) + "\xBA", shot.Chars(11, 5, 5));
  EXPECT_EQ("\xC8\xCD\xCD\xCD\xCD\xBC", shot.Chars(10, 6, 6));
  // Foreground 14 on background 1 gives 1 * 16 + 14, or 0x1E.
  EXPECT_EQ(0x1E, shot.Attr(10, 4));
  EXPECT_EQ(0x1E, shot.Attr(15, 6));
}

}  // namespace
}  // namespace korvalt

/*
 * Plays scripted keys into AskColours and checks the stored colours, the screen along the way and
 * what happens when random colours clash. A FieldRig holds the script and the screen, and its
 * AtKey list keeps the screen as it stood when each key was asked for, before that key took
 * effect, so an index into AtKey is a position in the script. Random colours depend on the clock
 * handed in, which lets the last test work out with a reference clock which draws to expect.
 */
#include "setup/colour_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "support/field_rig.h"

namespace korvalt {
namespace {

constexpr char kDoubleLine = static_cast<char>(205);
constexpr std::uint8_t kMessageAttr = 0x0C;

// Enter on each of the thirteen colour fields.
std::string KeepEveryColour() { return std::string(SlotCount, '\r'); }

// Checks the attribute as well as the blanks, so a coloured bar left without text also counts as
// not cleared.
bool ScreenIsCleared(const ScreenShot& shot) {
  for (std::uint8_t row = 1; row <= 25; ++row) {
    if (shot.Chars(1, row, 80) != std::string(80, ' ') || !shot.AttrsAre(1, row, 80, 7)) return false;
  }
  return true;
}

TEST(ColourSelection, TheAnswerChoosesTheBranch) {
  struct AnswerCase {
    const char* Name;
    std::string Script;
    const char* Answer;
  };
  // Only N leads to the thirteen colour fields, so only those scripts carry the Enters for them.
  // The other answers, even an empty one, must use no key after the question.
  const AnswerCase cases[] = {
      {"n becomes N: own colours", "n\r" + KeepEveryColour(), "N"},
      {"N: own colours", "N\r" + KeepEveryColour(), "N"},
      {"Enter keeps Y: random", "\r", "Y"},
      {"an emptied field: random", std::string(Keys::kDel) + "\r", ""},
      {"another letter: random", "q\r", "Q"},
      {"Esc keeps Y: random", "\x1B", "Y"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FieldRig rig(c.Script);
    ClearScreen(rig.screen);
    Settings settings;
    AskColours(settings, rig.input, rig.clock);
    EXPECT_EQ(c.Answer, settings.RandomAnswer.View());
    // Tells the branches apart: all thirteen Enters are used up after N, and none is needed
    // otherwise.
    EXPECT_EQ(0u, rig.Keys.Remaining());
    const ScreenShot& question = rig.AtKey[0];
    EXPECT_EQ("Do you want random colors in BULL (Y/n) : Y", question.Chars(5, 10, 43));
    // Holds for both branches, since the defaults kept with Enter and the random draws both stay
    // within 1 to 7. Only a typed answer brings in an 8.
    for (ColourSlot colour : settings.Colours) {
      EXPECT_GE(colour, 1);
      EXPECT_LE(colour, 7);
    }
    EXPECT_TRUE(ScreenIsCleared(rig.Shot()));
  }
}

TEST(ColourSelection, OwnColoursWithALivePreview) {
  // Header 8, Border 8 (equal is kept), then 1..7 and 1..4.
  FieldRig rig("n\r8\r8\r1\r2\r3\r4\r5\r6\r7\r1\r2\r3\r4\r");
  ClearScreen(rig.screen);
  Settings settings;
  settings.BbsName.Assign("Twenty Characters!!!");
  AskColours(settings, rig.input, rig.clock);

  const std::array<ColourSlot, SlotCount> expected = {8, 8, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4};
  EXPECT_EQ(expected, settings.Colours);
  EXPECT_EQ("N", settings.RandomAnswer.View());

  // The last key (Enter on Footer): every prompt on the screen and the preview in
  // the colours answered so far.
  const ScreenShot& shot = rig.AtKey.back();
  EXPECT_EQ("Header     : 8", shot.Chars(5, 5, 14));
  EXPECT_EQ("Logoff     : 3", shot.Chars(5, 16, 14));
  EXPECT_EQ("Footer     : 4", shot.Chars(5, 17, 14));
  EXPECT_EQ(" Korvalt 3.0  Checks Activity On Twenty Characters!!!", shot.Chars(1, 19, 53));
  EXPECT_TRUE(shot.AttrsAre(1, 19, 53, 8));
  // The header text is 33 characters plus the 20 of the name, so column 54 is the first one it
  // must leave alone.
  EXPECT_EQ(' ', shot.Chars(54, 19, 1)[0]);
  EXPECT_EQ(7, shot.Attr(54, 19));
  EXPECT_EQ(" Name              From ", shot.Chars(1, 20, 24));
  EXPECT_TRUE(shot.AttrsAre(1, 20, 24, 8));
  EXPECT_EQ(std::string(79, kDoubleLine), shot.Chars(1, 21, 79));
  EXPECT_TRUE(shot.AttrsAre(1, 21, 79, 8));
  EXPECT_EQ(' ', shot.Chars(80, 21, 1)[0]);
  EXPECT_EQ(" Sample User....  *Town", shot.Chars(1, 22, 23));
  EXPECT_EQ(1, shot.Attr(2, 22));
  EXPECT_EQ(2, shot.Attr(19, 22));
  EXPECT_EQ(3, shot.Attr(20, 22));
  EXPECT_EQ(' ', shot.Chars(24, 22, 1)[0]);  // between the pieces: not written
  EXPECT_EQ(7, shot.Attr(24, 22));
  // Together with columns 2, 19 and 20 above, these pieces show the ten slots from the third to
  // Logoff, left to right: 1 to 7, then 1, 2, 3. Footer has no piece in this row.
  const struct {
    std::uint8_t Column;
    const char* Text;
    std::uint8_t Attr;
  } pieces[] = {{32, "9600", 4}, {37, "13.00 13.30", 5}, {49, "5", 6},   {52, "1", 7},
                {55, "4", 1},    {58, "2", 2},           {61, "Norm", 3}};
  for (const auto& piece : pieces) {
    const std::string text = piece.Text;
    EXPECT_EQ(text, shot.Chars(piece.Column, 22, text.size()));
    EXPECT_TRUE(shot.AttrsAre(piece.Column, 22, text.size(), piece.Attr)) << text;
  }
  EXPECT_TRUE(ScreenIsCleared(rig.Shot()));
}

TEST(ColourSelection, PreviewFirstDrawnAfterTheHeaderAnswer) {
  // Keys 0 and 1 answer the question, 2 and 3 are the 5 and its Enter, and key 4 is the first one
  // in the Border field. The Header answer has used one of the thirteen Enters, hence substr(1).
  FieldRig rig("n\r5\r" + KeepEveryColour().substr(1));
  ClearScreen(rig.screen);
  Settings settings;
  AskColours(settings, rig.input, rig.clock);
  EXPECT_EQ(' ', rig.AtKey[3].Chars(1, 19, 1)[0]);  // Enter on the Header field
  EXPECT_EQ(" Korvalt 3.0  Checks Activity On ", rig.AtKey[4].Chars(1, 19, 33));
  EXPECT_TRUE(rig.AtKey[4].AttrsAre(1, 19, 33, 5));
  // Enter kept every other default, which the preview shows in its slot's colour.
  EXPECT_EQ(settings.Colours[Border], rig.AtKey.back().Attr(1, 21));
  EXPECT_EQ(settings.Colours[Logoff], rig.AtKey.back().Attr(61, 22));
}

TEST(ColourSelection, NineInTheHeaderFieldIsOutOfRange) {
  // Key 3 is the Enter that gets the 9 refused, key 4 (x) only dismisses the message, and key 5
  // (3) replaces the 9 instead of being added to it.
  FieldRig rig("n\r9\rx3\r" + KeepEveryColour().substr(1));
  ClearScreen(rig.screen);
  Settings settings;
  AskColours(settings, rig.input, rig.clock);
  EXPECT_EQ(1, rig.Beeps());
  const ScreenShot& message = rig.AtKey[4];
  EXPECT_EQ("       Error value must be in the range 1 to 8 - press any key to resume        ",
            message.Chars(1, 6, 80));
  EXPECT_TRUE(message.AttrsAre(1, 6, 80, kMessageAttr));
  EXPECT_EQ("9", rig.AtKey[5].Chars(18, 5, 1));  // back in the field for correction
  // The message stood on row 6, where the Border prompt comes next, so it has to be gone before
  // the dialogue goes on.
  EXPECT_EQ(' ', rig.AtKey[5].Chars(1, 6, 1)[0]);
  EXPECT_EQ(3, settings.Colours[Header]);
}

// A clock whose time of day moves on by one hundredth at each reading, so that
// every draw of random colours gives new colours.
class TickingClock final : public Clock {
 public:
  explicit TickingClock(std::uint8_t start) : hundredths_(start) {}
  CalendarDate Today() override { return {2026, 12, 20}; }
  TimeOfDay Now() override {
    ++Readings;
    // Gives the value before the increment, so the first draw sees start itself. With starts below
    // 90 and at most three draws, the hundredths stay below 100.
    return {10, 20, 30, hundredths_++};
  }
  std::uint64_t Milliseconds() override { return 0; }
  void Delay(unsigned) override {}

  int Readings = 0;

 private:
  std::uint8_t hundredths_;
};

TEST(ColourSelection, RandomColoursAreDrawnAgainWhenTheyClash) {
  int redrawn = 0;
  for (std::uint8_t start = 0; start < 90; ++start) {
    SCOPED_TRACE(testing::Message() << "start " << int{start});
    // What each draw gives, taken from the draw itself.
    Settings first, second, third;
    TickingClock reference(start);
    DrawRandomColours(first, reference);
    DrawRandomColours(second, reference);
    DrawRandomColours(third, reference);
    Settings expected = first;
    int draws = 1;
    // Each clash is looked for once, Footer first, and a redraw replaces all the colours. If both
    // checks hit, the first takes second and the other takes third; if only one hits, it takes
    // second. A Footer clash brought in by the later redraw stays.
    if (expected.Colours[Footer] == expected.Colours[Border]) expected = draws++ == 1 ? second : third;
    if (expected.Colours[Header] == expected.Colours[Border]) expected = draws++ == 1 ? second : third;

    FieldRig rig("\r");
    TickingClock clock(start);
    Settings settings;
    AskColours(settings, rig.input, clock);
    // A draw reads the clock once, so the readings count the draws.
    EXPECT_EQ(draws, clock.Readings);
    EXPECT_EQ(expected.Colours, settings.Colours);
    redrawn += draws > 1;
  }
  // Guards against a run in which no start gives a clash and the redraw goes untested.
  EXPECT_GT(redrawn, 0);
}

}  // namespace
}  // namespace korvalt

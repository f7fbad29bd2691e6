/*
 * Fills the colour slots in settings from one question: random draws, or a prompt for each slot
 * with a sample bulletin redrawn below after every answer. The prompts, the sample row and the
 * colours are tables matched by index alone, the first and last by slot and the sample row by
 * bulletin column, so they must keep the order of the enums and of kColumns.
 */
#include "setup/colour_selection.h"

#include <array>
#include <string>

#include "fields/typed_fields.h"
#include "layout/bulletin_layout.h"
#include "text/strings.h"

namespace korvalt {

namespace {

constexpr std::uint8_t kPromptColumn = 5;
constexpr std::uint8_t kFirstSlotRow = 5;

// Indexed by slot number. An entry left out would shift the later prompts onto the wrong slots and
// leave a null pointer at the end.
constexpr std::array<const char*, SlotCount> kSlotPrompts = {
    "Header     : ", "Border     : ", "Usernames  : ", "New user   : ", "User from  : ",
    "BPS        : ", "Logtime    : ", "Uploads    : ", "Downloads  : ", "Messages   : ",
    "Doors      : ", "Logoff     : ", "Footer     : ",
};

// The sample caller row, a piece for each column with an escape of its own (the
// column after one without takes its text along), in that column's slot.
struct PreviewPiece {
  std::uint8_t ScreenColumn;
  const char* Text;
};
constexpr std::uint8_t kSampleRowLine = 22;
// Indexed like kColumns, so a column without an escape of its own still needs its placeholder. The
// time piece starts at 37 and is 11 characters long, so it ends at 47, clear of the next piece at
// 49.
constexpr std::array<PreviewPiece, ColumnCount> kSampleRow = {{
    {2, "Sample User...."},
    {19, "*"},
    {20, "Town"},
    {32, "9600"},
    {37, "13.00 13.30"},
    {0, ""},  // the log-off time, in the log-on time's piece
    {49, "5"},
    {52, "1"},
    {55, "4"},
    {58, "2"},
    {61, "Norm"},
}};

void ShowInSlotColour(Screen& screen, const Settings& settings, std::uint8_t column, std::uint8_t row, SlotIndex slot,
                      std::string_view text) {
  ShowText(screen, column, row, static_cast<std::uint8_t>(settings.Colours[slot]), 0, text);
}

void AskOwnColours(Settings& settings, FieldInput& input, Clock& clock) {
  // The random draw comes first so that the preview has colours for the slots not asked yet.
  DrawRandomColours(settings, clock);
  for (std::uint8_t slot = 0; slot < SlotCount; ++slot) {
    // Thirteen slots from row 5 end at row 17, which leaves the preview's rows, from 19 on,
    // untouched.
    const ScreenPlace place{kPromptColumn, static_cast<std::uint8_t>(kFirstSlotRow + slot)};
    ReadSigned(input, {place, 1, kSlotPrompts[slot]}, settings.Colours[slot], {1, 8});
    DrawColourPreview(settings, *input.Out);
  }
  ClearScreen(*input.Out);
}

// Draws again when the footer or the header would not stand out from the border.
void DrawDistinctRandomColours(Settings& settings, Clock& clock) {
  DrawRandomColours(settings, clock);
  if (settings.Colours[Footer] == settings.Colours[Border]) DrawRandomColours(settings, clock);
  if (settings.Colours[Header] == settings.Colours[Border]) DrawRandomColours(settings, clock);
}

}  // namespace

void DrawColourPreview(const Settings& settings, Screen& screen) {
  std::string title(kTitleStart);
  title.append(settings.BbsName.View());
  ShowInSlotColour(screen, settings, 1, 19, Header, title);
  ShowInSlotColour(screen, settings, 1, 20, Header, " Name              From ");
  ShowInSlotColour(screen, settings, 1, 21, Border, RepeatChar(kRuleWidth, kDoubleLine));
  for (std::size_t c = 0; c < ColumnCount; ++c) {
    if (!kColumns[c].OwnEscape) continue;
    const PreviewPiece& piece = kSampleRow[c];
    ShowInSlotColour(screen, settings, piece.ScreenColumn, kSampleRowLine, kColumns[c].Slot, piece.Text);
  }
}

void AskColours(Settings& settings, FieldInput& input, Clock& clock) {
  std::string answer = "Y";
  ReadUpperText(input, {{kPromptColumn, 10}, 1, "Do you want random colors in BULL (Y/n) : "}, answer);
  ClearScreen(*input.Out);
  settings.RandomAnswer.Assign(answer);
  // Only "N" leads to the prompts; any other answer, an empty one included, takes random colours.
  if (settings.RandomAnswer.View() == "N") {
    AskOwnColours(settings, input, clock);
  } else {
    DrawDistinctRandomColours(settings, clock);
  }
}

}  // namespace korvalt

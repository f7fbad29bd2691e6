#include "setup/colour_selection.h"

#include <array>
#include <string>

#include "bulletins/bulletin_writer.h"
#include "fields/typed_fields.h"
#include "text/strings.h"

namespace korvalt {

namespace {

constexpr std::uint8_t kPromptColumn = 5;
constexpr std::uint8_t kFirstSlotRow = 5;
constexpr char kDoubleLine = static_cast<char>(205);

constexpr std::array<const char*, SlotCount> kSlotPrompts = {
    "Header     : ", "Border     : ", "Usernames  : ", "New user   : ", "User from  : ",
    "BPS        : ", "Logtime    : ", "Uploads    : ", "Downloads  : ", "Messages   : ",
    "Doors      : ", "Logoff     : ", "Footer     : ",
};

struct PreviewPiece {
  std::uint8_t Column;
  std::uint8_t Row;
  const char* Text;
  SlotIndex Slot;
};

// The sample caller row; the title, heading and separator come before it.
constexpr std::array<PreviewPiece, 10> kSampleRow = {{
    {2, 22, "Sample User....", Usernames},
    {19, 22, "*", NewUser},
    {20, 22, "Town", UserFrom},
    {32, 22, "9600", Bps},
    {37, 22, "13.00 13.30", Logtime},
    {49, 22, "5", Uploads},
    {52, 22, "1", Downloads},
    {55, 22, "4", Messages},
    {58, 22, "2", Doors},
    {61, 22, "Norm", Logoff},
}};

void ShowInSlotColour(Screen& screen, const Settings& settings, std::uint8_t column, std::uint8_t row, SlotIndex slot,
                      std::string_view text) {
  ShowText(screen, column, row, static_cast<std::uint8_t>(settings.Colours[slot]), 0, text);
}

void AskOwnColours(Settings& settings, FieldInput& input, Clock& clock) {
  DrawRandomColours(settings, clock);
  for (std::uint8_t slot = 0; slot < SlotCount; ++slot) {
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
  ShowInSlotColour(screen, settings, 1, 21, Border, RepeatChar(79, kDoubleLine));
  for (const PreviewPiece& piece : kSampleRow) {
    ShowInSlotColour(screen, settings, piece.Column, piece.Row, piece.Slot, piece.Text);
  }
}

void AskColours(Settings& settings, FieldInput& input, Clock& clock) {
  std::string answer = "Y";
  ReadUpperText(input, {{kPromptColumn, 10}, 1, "Do you want random colors in BULL (Y/n) : "}, answer);
  ClearScreen(*input.Out);
  settings.RandomAnswer.Assign(answer);
  if (settings.RandomAnswer.View() == "N") {
    AskOwnColours(settings, input, clock);
  } else {
    DrawDistinctRandomColours(settings, clock);
  }
}

}  // namespace korvalt

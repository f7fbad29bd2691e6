// What the screen layer relies on from a display, held against the terminal's and
// against the fake one the other layers' tests use: a colour text mode of 25 rows
// on an EGA or better, and after a flush the cells last given are what shows,
// whatever was changed or cleared before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/linux/terminal_display.h"
#include "support/cells.h"
#include "support/fake_display.h"
#include "support/fixed_clock.h"
#include "support/pty.h"
#include "support/vterm_screen.h"

namespace korvalt {
namespace {

// A display and a way to see the characters it shows.
class Shown {
 public:
  virtual ~Shown() = default;
  virtual Display& Out() = 0;
  // The characters shown in row (1-based) from column, count cells.
  virtual std::string Text(int row, int column, int count) = 0;
};

class OnTerminal final : public Shown {
 public:
  Display& Out() override { return display_; }
  std::string Text(int row, int column, int count) override {
    screen_.Feed(pty_.Written());
    std::string text;
    for (int c = 0; c < count; ++c) text += static_cast<char>(screen_.At(row, column + c).Char);
    return text;
  }

 private:
  testing::Pty pty_{80, 25};
  testing::VtermScreen screen_{25, 80};
  FixedClock clock_{{2026, 1, 1}, {}};
  TerminalRestore restore_;
  TerminalDisplay display_{pty_.Slave(), {}, clock_, restore_};
};

class Faked final : public Shown {
 public:
  Display& Out() override { return display_; }
  std::string Text(int row, int column, int count) override { return display_.Text(row, column, count); }

 private:
  FakeDisplay display_;
};

using ShownMaker = std::function<std::unique_ptr<Shown>()>;

class DisplayContract : public ::testing::TestWithParam<ShownMaker> {
 protected:
  std::unique_ptr<Shown> shown_ = GetParam()();
  Display& display_ = shown_->Out();
  CellMemory cells_;
  CursorState cursor_;
};

TEST_P(DisplayContract, AColourTextModeOf25RowsOnAnEgaOrBetter) {
  EXPECT_FALSE(display_.MonochromeMode());
  EXPECT_TRUE(display_.HasEgaOrBetter());
  EXPECT_EQ(25, display_.WindowRows());
}

TEST_P(DisplayContract, AfterAFlushTheLastCellsGivenShow) {
  PutText(cells_, 1, 1, "Korvalt", 0x1F);
  PutText(cells_, 74, 25, "corner", 0x07);
  display_.Flush(cells_, cursor_);
  EXPECT_EQ("Korvalt", shown_->Text(1, 1, 7));
  EXPECT_EQ("corner", shown_->Text(25, 74, 6));

  PutText(cells_, 1, 1, "Changed", 0x1F);
  display_.Changed(cells_, cursor_);
  PutText(cells_, 1, 1, "Flushed", 0x1F);
  display_.Flush(cells_, cursor_);
  EXPECT_EQ("Flushed", shown_->Text(1, 1, 7));

  CellMemory blank;
  for (std::uint32_t offset = 0; offset < 80u * 25u * 2u; offset += 2) blank.Bytes[offset] = ' ';
  display_.Cleared();
  display_.Beep();
  display_.Flush(blank, cursor_);
  EXPECT_EQ("       ", shown_->Text(1, 1, 7));
  EXPECT_EQ("      ", shown_->Text(25, 74, 6));
}

INSTANTIATE_TEST_SUITE_P(TerminalAndFake, DisplayContract,
                         ::testing::Values(ShownMaker([] { return std::make_unique<OnTerminal>(); }),
                                           ShownMaker([] { return std::make_unique<Faked>(); })),
                         [](const ::testing::TestParamInfo<ShownMaker>& param) {
                           return param.index == 0 ? std::string("OnATerminal") : std::string("Fake");
                         });

}  // namespace
}  // namespace korvalt

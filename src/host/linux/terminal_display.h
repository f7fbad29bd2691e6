// The text screen on a terminal (xterm and kin, tmux, screen, the Linux console).
// The display keeps the frame it last sent and sends only the cells that changed,
// with ECMA-48 cursor positioning, SGR colours and UTF-8 glyphs, in one write per
// flush. It never switches to the alternate screen: what it drew stays when the
// program ends, with the shell's prompt below it.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/clock.h"
#include "host/display.h"
#include "host/linux/terminal_restore.h"

namespace korvalt {

struct TerminalSize {
  int Columns = kScreenColumns;
  int Rows = kScreenRows;
  bool operator==(const TerminalSize&) const = default;
};

enum class CursorShapeControl { Decscusr, LinuxConsole };

struct TerminalOptions {
  bool TrueColour = false;  // the exact VGA palette as 24-bit colours
  CursorShapeControl CursorShapes = CursorShapeControl::Decscusr;
};

// From the environment: COLORTERM truecolor or 24bit, TERM linux.
TerminalOptions TerminalOptionsFromEnvironment();

// The visible cells of the cell memory: character and attribute of each.
using VisibleCells = std::array<std::uint8_t, kScreenColumns * kScreenRows * 2>;

// What the terminal shows, as far as the display knows. A terminal of another
// size than Size (at first: any) is cleared and drawn afresh at the next render.
struct TerminalFrame {
  VisibleCells Cells{};
  TerminalSize Size{0, 0};
  bool ClearPending = false;
  std::optional<std::uint8_t> Attr;  // the SGR state, as an attribute
  int CursorColumn = 0;              // 1-based; 0: not known
  int CursorRow = 0;
  std::optional<bool> CursorVisible;
  std::optional<bool> BlockCursor;
  bool ShapeChanged = false;  // the terminal's own cursor shape must come back at exit
};

// The bytes that bring the terminal from frame to the cells and cursor given,
// for a terminal of size; frame is updated to match.
std::string RenderFrame(TerminalFrame& frame, const CellMemory& cells, const CursorState& cursor, TerminalSize size,
                        const TerminalOptions& options);

// The bytes that give the terminal back its colours, cursor shape and visibility
// and put the cursor at the start of the row below the last row that shows more
// than blanks.
std::string RestoreBytes(const TerminalFrame& frame, const TerminalOptions& options);

// The Display on the terminal at fd. Changed() sends at most every
// kFlushIntervalMs and keeps a copy of what it held back; Flush() always sends, and
// so does Restore what was held back.
class TerminalDisplay final : public Display {
 public:
  static constexpr std::uint64_t kFlushIntervalMs = 30;

  TerminalDisplay(int fd, TerminalOptions options, Clock& clock, TerminalRestore& restore);
  ~TerminalDisplay() override { Restore(); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  bool MonochromeMode() override { return false; }
  bool HasEgaOrBetter() override { return true; }
  std::uint8_t WindowRows() override { return kScreenRows; }
  void Changed(const CellMemory& cells, const CursorState& cursor) override;
  void Flush(const CellMemory& cells, const CursorState& cursor) override;
  void Cleared() override { frame_.ClearPending = true; }
  void Beep() override;

  // Redraws at once when the terminal has been resized (SIGWINCH) since the last
  // look; for the key reader's waits.
  void RedrawIfResized();
  // Sends what is held back and gives the terminal back; later calls do nothing.
  void Restore();

 private:
  void KeepLatest(const CellMemory& cells, const CursorState& cursor);
  void ShowLatest(TerminalSize size);
  TerminalSize QuerySize() const;
  void PublishRestore();

  int fd_;
  TerminalOptions options_;
  Clock& clock_;
  TerminalRestore& restore_;
  TerminalFrame frame_;
  std::optional<std::uint64_t> lastFlushMs_;
  // The newest cells and cursor the screen gave, all of them, also those a
  // smaller terminal does not show: what a redraw after a resize draws.
  VisibleCells latestCells_{};
  CursorState latestCursor_;
  bool holding_ = false;  // the latest ones have not been sent yet
  bool restored_ = false;
  struct sigaction previousResizeAction_ {};
};

}  // namespace korvalt

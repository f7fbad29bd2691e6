/*
 * Turns the text screen's cells and cursor into terminal escape sequences and writes them.
 * TerminalDisplay keeps the latest picture and passes it with frame_ to RenderVisible, which
 * clears if needed, draws the cells that differ and then places the cursor, updating the frame as
 * it appends bytes. The frame must match what was sent, since the next difference is taken against
 * it. After a flush the bytes that would undo the frame are published through restore_, and
 * Restore writes them itself. The SIGWINCH handler only sets a flag, which RedrawIfResized picks
 * up later.
 */
#include "host/linux/terminal_display.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "text/cp437.h"
#include "text/pc_colours.h"

namespace korvalt {

namespace {

volatile std::sig_atomic_t resizeSeen = 0;

void NoteResize(int) { resizeSeen = 1; }

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kSizeNoticeAttr = 0x4F;  // white on red

void AppendNumber(std::string& out, std::uint32_t n) { out += std::to_string(n); }

// PC colours put blue in bit 0 and red in bit 2, SGR colours the other way round.
std::uint32_t SgrColourIndex(int pc) {
  // Bit 3, the brightness, is dropped here. Brown, 6 (binary 110), becomes 0 | 2 | 1 = 3, the SGR
  // yellow; blue, 1, becomes 4.
  return static_cast<std::uint32_t>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2));
}

void AppendRgb(std::string& out, std::uint32_t rgb) {
  AppendNumber(out, rgb >> 16);
  out += ';';
  AppendNumber(out, (rgb >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

// The leading 0 resets the earlier state, so a blink that attr lacks goes out. Without true
// colour, 0x4F splits into foreground 15 and background 4 and gives "0;97;41".
void AppendAttr(std::string& out, std::uint8_t attr, const TerminalOptions& options) {
  int foreground = attr & 15;
  int background = (attr >> 4) & 7;
  out += "\x1b[0;";
  if (options.TrueColour) {
    out += "38;2;";
    AppendRgb(out, kVgaPalette[foreground]);
    out += ";48;2;";
    AppendRgb(out, kVgaPalette[background]);
  } else {
    AppendNumber(out, (foreground & 8 ? 90 : 30) + SgrColourIndex(foreground));
    out += ';';
    AppendNumber(out, 40 + SgrColourIndex(background));
  }
  if (attr & kBlinkBit) out += ";5";
  out += 'm';
}

void AppendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, static_cast<std::uint32_t>(row));
  out += ';';
  AppendNumber(out, static_cast<std::uint32_t>(column));
  out += 'H';
}

std::string_view CursorShapeBytes(bool block, CursorShapeControl control) {
  if (control == CursorShapeControl::LinuxConsole) return block ? "\x1b[?6c" : "\x1b[?2c";
  return block ? "\x1b[1 q" : "\x1b[3 q";
}

std::string_view DefaultCursorShapeBytes(CursorShapeControl control) {
  return control == CursorShapeControl::LinuxConsole ? "\x1b[?0c" : "\x1b[0 q";
}

int RowsDrawn(const TerminalFrame& frame) { return std::min(frame.Size.Rows, kScreenRows); }
int ColumnsDrawn(const TerminalFrame& frame) { return std::min(frame.Size.Columns, kScreenColumns); }

// A cell that shows nothing: a blank glyph on black.
bool IsBlank(std::uint8_t character, std::uint8_t attr) {
  return (character == 0 || character == ' ' || character == 255) && ((attr >> 4) & 7) == 0;
}

void StartFrame(TerminalFrame& frame, TerminalSize size, const TerminalOptions& options, std::string& out) {
  if (!(frame.Size == size)) {
    frame.Size = size;
    frame.ClearPending = true;
  }
  if (!frame.ClearPending) return;
  // The attribute goes out before the erase, since many terminals fill erased cells with the
  // current background. The stored cells become the same blanks, so that only cells differing from
  // them are drawn next.
  AppendAttr(out, kClearedAttr, options);
  out += "\x1b[2J";
  frame.Attr = kClearedAttr;
  for (std::size_t i = 0; i < frame.Cells.size(); i += 2) {
    frame.Cells[i] = ' ';
    frame.Cells[i + 1] = kClearedAttr;
  }
  frame.ClearPending = false;
}

void HideCursorWhileDrawing(TerminalFrame& frame, std::string& out) {
  if (frame.CursorVisible == false) return;
  out += "\x1b[?25l";
  frame.CursorVisible = false;
}

void DrawChangedCells(TerminalFrame& frame, const std::uint8_t* cells, const TerminalOptions& options,
                      std::string& out) {
  for (int row = 0; row < RowsDrawn(frame); ++row) {
    for (int column = 0; column < ColumnsDrawn(frame); ++column) {
      std::size_t at = static_cast<std::size_t>((row * kScreenColumns + column) * 2);
      std::uint8_t character = cells[at];
      std::uint8_t attr = cells[at + 1];
      if (frame.Cells[at] == character && frame.Cells[at + 1] == attr) continue;
      HideCursorWhileDrawing(frame, out);
      // A glyph moves the cursor one to the right, so a run of changed cells in a row needs one
      // positioning. An unknown column is 0, which never equals column + 1 and so forces a new
      // one.
      if (frame.CursorRow != row + 1 || frame.CursorColumn != column + 1) {
        AppendCursorPosition(out, row + 1, column + 1);
      }
      if (frame.Attr != attr) {
        AppendAttr(out, attr, options);
        frame.Attr = attr;
      }
      out += Cp437Utf8(character);
      frame.Cells[at] = character;
      frame.Cells[at + 1] = attr;
      frame.CursorRow = row + 1;
      // In the last column the terminal waits to wrap: where it is then is not sure.
      frame.CursorColumn = column + 1 < frame.Size.Columns ? column + 2 : 0;
    }
  }
}

void PlaceCursor(TerminalFrame& frame, const CursorState& cursor, const TerminalOptions& options, std::string& out) {
  bool hidden = (cursor.StartLine & 0x20) != 0;
  bool inside =
      cursor.Column >= 1 && cursor.Column <= ColumnsDrawn(frame) && cursor.Row >= 1 && cursor.Row <= RowsDrawn(frame);
  bool visible = !hidden && inside;
  if (visible) {
    // The insert shape covers half the cell or more, the overwrite shape a line or two.
    bool block = (cursor.EndLine & 15) - (cursor.StartLine & 15) >= 2;
    if (frame.BlockCursor != block) {
      out += CursorShapeBytes(block, options.CursorShapes);
      frame.BlockCursor = block;
      frame.ShapeChanged = true;
    }
    if (frame.CursorRow != cursor.Row || frame.CursorColumn != cursor.Column) {
      AppendCursorPosition(out, cursor.Row, cursor.Column);
      frame.CursorRow = cursor.Row;
      frame.CursorColumn = cursor.Column;
    }
  }
  // Comes after the move, so that a cursor hidden for drawing reappears only at its final place.
  if (frame.CursorVisible != visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    frame.CursorVisible = visible;
  }
}

std::string RenderVisible(TerminalFrame& frame, const std::uint8_t* cells, const CursorState& cursor, TerminalSize size,
                          const TerminalOptions& options) {
  std::string out;
  StartFrame(frame, size, options, out);
  DrawChangedCells(frame, cells, options, out);
  PlaceCursor(frame, cursor, options, out);
  return out;
}

// A terminal smaller than the text screen shows only its top left part; its last
// row says so, over the cells that would be there.
void PutSizeNotice(VisibleCells& cells, TerminalSize size) {
  const std::string notice = "Window " + std::to_string(size.Columns) + "x" + std::to_string(size.Rows) + " is below " +
                             std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
                             ": part of the screen is hidden";
  // The row is 1-based, so size needs at least one row: 0 would index before the array. A notice
  // longer than the terminal is wide is cut at its last column.
  const int row = std::min(size.Rows, kScreenRows);
  const int columns = std::min({size.Columns, kScreenColumns, static_cast<int>(notice.size())});
  for (int column = 0; column < columns; ++column) {
    std::size_t at = static_cast<std::size_t>(((row - 1) * kScreenColumns + column) * 2);
    cells[at] = static_cast<std::uint8_t>(notice[static_cast<std::size_t>(column)]);
    cells[at + 1] = kSizeNoticeAttr;
  }
}

// Looks at the cells as sent, from the bottom up. The result is 1-based, and 0 means that the
// whole drawn part is blank.
int LastRowShowingText(const TerminalFrame& frame) {
  for (int row = RowsDrawn(frame); row >= 1; --row) {
    for (int column = 0; column < ColumnsDrawn(frame); ++column) {
      std::size_t at = static_cast<std::size_t>(((row - 1) * kScreenColumns + column) * 2);
      if (!IsBlank(frame.Cells[at], frame.Cells[at + 1])) return row;
    }
  }
  return 0;
}

bool EnvironmentIs(const char* name, std::initializer_list<std::string_view> values) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  return std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

}  // namespace

TerminalOptions TerminalOptionsFromEnvironment() {
  TerminalOptions options;
  options.TrueColour = EnvironmentIs("COLORTERM", {"truecolor", "24bit"});
  if (EnvironmentIs("TERM", {"linux"})) options.CursorShapes = CursorShapeControl::LinuxConsole;
  return options;
}

std::string RenderFrame(TerminalFrame& frame, const CellMemory& cells, const CursorState& cursor, TerminalSize size,
                        const TerminalOptions& options) {
  if (size.Columns >= kScreenColumns && size.Rows >= kScreenRows) {
    return RenderVisible(frame, cells.Bytes.data(), cursor, size, options);
  }
  VisibleCells shown;
  std::copy_n(cells.Bytes.begin(), shown.size(), shown.begin());
  PutSizeNotice(shown, size);
  return RenderVisible(frame, shown.data(), cursor, size, options);
}

std::string RestoreBytes(const TerminalFrame& frame, const TerminalOptions& options) {
  if (frame.Size.Rows == 0) return "";  // nothing was ever drawn
  std::string out = "\x1b[0m";
  if (frame.ShapeChanged) out += DefaultCursorShapeBytes(options.CursorShapes);
  out += "\x1b[?25h";
  int lastRow = LastRowShowingText(frame);
  if (lastRow == 0) {
    AppendCursorPosition(out, 1, 1);
  } else {
    // From the last row, a line feed also scrolls when that row is the terminal's last.
    AppendCursorPosition(out, lastRow, 1);
    out += "\r\n";
  }
  return out;
}

// The clock and restore are kept by reference and used by the destructor through Restore, so both
// must outlive the display. The earlier SIGWINCH action is saved to be put back there.
TerminalDisplay::TerminalDisplay(int fd, TerminalOptions options, Clock& clock, TerminalRestore& restore)
    : fd_(fd), options_(options), clock_(clock), restore_(restore) {
  struct sigaction action {};
  action.sa_handler = NoteResize;
  action.sa_flags = SA_RESTART;  // poll() wakes all the same; nothing else is cut short
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &previousResizeAction_);
}

void TerminalDisplay::Changed(const CellMemory& cells, const CursorState& cursor) {
  KeepLatest(cells, cursor);
  // With no flush yet, the picture goes out at once. After a flush at 1000 ms, a call at 1020 is
  // held and one at 1030 is sent. No timer here sends what is held: it waits for a later Changed,
  // Flush, Restore or resize.
  if (lastFlushMs_ && clock_.Milliseconds() - *lastFlushMs_ < kFlushIntervalMs) {
    holding_ = true;
    return;
  }
  ShowLatest(QuerySize());
}

void TerminalDisplay::Flush(const CellMemory& cells, const CursorState& cursor) {
  KeepLatest(cells, cursor);
  ShowLatest(QuerySize());
}

void TerminalDisplay::KeepLatest(const CellMemory& cells, const CursorState& cursor) {
  std::copy_n(cells.Bytes.begin(), latestCells_.size(), latestCells_.begin());
  latestCursor_ = cursor;
}

void TerminalDisplay::ShowLatest(TerminalSize size) {
  // After Restore nothing is drawn any more, so that late changes cannot write over the shell's
  // prompt.
  if (restored_) return;
  holding_ = false;
  WriteToTerminal(fd_, RenderVisible(frame_, latestCells_.data(), latestCursor_, size, options_));
  // Read after the write, so that a slow write does not use up the pause before the next one.
  lastFlushMs_ = clock_.Milliseconds();
  PublishRestore();
}

void TerminalDisplay::Beep() { WriteToTerminal(fd_, "\a"); }

void TerminalDisplay::RedrawIfResized() {
  if (!resizeSeen || restored_) return;
  // Cleared before the size is asked for: a resize arriving in between sets it again and is seen
  // at the next look.
  resizeSeen = 0;
  TerminalSize size = QuerySize();
  if (holding_ || !(size == frame_.Size)) ShowLatest(size);
}

void TerminalDisplay::Restore() {
  if (restored_) return;
  // Must come before restored_ is set, which makes ShowLatest return at once.
  if (holding_) ShowLatest(QuerySize());
  restored_ = true;
  WriteToTerminal(fd_, RestoreBytes(frame_, options_));
  // Emptied only after the write: until then the published bytes still describe how to undo what
  // is on the terminal.
  restore_.DisplayBytes.clear();
  PublishTerminalRestore(restore_);
  sigaction(SIGWINCH, &previousResizeAction_, nullptr);
}

TerminalSize TerminalDisplay::QuerySize() const {
  winsize window{};
  // A descriptor with no size, such as a pipe, counts as a full text screen. The result thus never
  // has zero rows, which RestoreBytes takes as the mark of a frame never drawn.
  if (ioctl(fd_, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return TerminalSize{};
  return TerminalSize{window.ws_col, window.ws_row};
}

void TerminalDisplay::PublishRestore() {
  std::string bytes = RestoreBytes(frame_, options_);
  if (bytes == restore_.DisplayBytes && restore_.OutputFd == fd_) return;
  restore_.OutputFd = fd_;
  restore_.DisplayBytes = std::move(bytes);
  PublishTerminalRestore(restore_);
}

}  // namespace korvalt

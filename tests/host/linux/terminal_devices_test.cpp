/*
 * Runs the terminal's display, keys, mouse and session on a pseudo-terminal, or on a pipe or file
 * where there should be no terminal. A test types on the master side and takes the bytes sent
 * since it last asked; where the picture counts, it feeds them to a terminal emulator and looks at
 * the cells. The devices note in a shared TerminalRestore what an interrupt would have to undo and
 * clear it when they end, so tests look at it both inside a device's scope and after it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "console/keyboard.h"
#include "host/clock.h"
#include "host/host_error.h"
#include "host/linux/emulated_mouse.h"
#include "host/linux/system_clock.h"
#include "host/linux/terminal_display.h"
#include "host/linux/terminal_keys.h"
#include "host/linux/terminal_session.h"
#include "support/cells.h"
#include "support/error_of.h"
#include "support/fixed_clock.h"
#include "support/pipe_input.h"
#include "support/pty.h"
#include "support/temp_tree.h"
#include "support/vterm_screen.h"

namespace korvalt {
namespace {

using testing::Pty;
using testing::VtermScreen;

TEST(TerminalDevices, ChangedIsThrottledFlushIsNot) {
  Pty pty(80, 25);
  FixedClock clock({2026, 1, 1}, {});
  TerminalRestore restore;
  VtermScreen vt(25, 80);
  CellMemory cells;
  CursorState cursor;
  {
    TerminalDisplay display(pty.Slave(), {}, clock, restore);
    PutText(cells, 3, 2, "Day   :  1", 0x0F);
    display.Changed(cells, cursor);
    std::string first = pty.Written();
    EXPECT_NE(std::string::npos, first.find("Day   :  1"));

    PutText(cells, 3, 2, "Day   :  2", 0x0F);
    clock.Advance(10);
    display.Changed(cells, cursor);
    EXPECT_EQ("", pty.Written()) << "within the interval nothing is sent";

    // The 2 that was held back is overwritten before anything more is sent, so the terminal goes
    // from 1 straight to 3.
    clock.Advance(TerminalDisplay::kFlushIntervalMs);
    PutText(cells, 3, 2, "Day   :  3", 0x0F);
    display.Changed(cells, cursor);
    std::string third = pty.Written();
    EXPECT_NE(std::string::npos, third.find('3'));
    EXPECT_LT(third.size(), 40u) << "only the changed cell";

    PutText(cells, 3, 2, "Day   :  4", 0x0F);
    display.Flush(cells, cursor);
    // The emulator needs all the bytes in order, as an update holds only changes to what was sent
    // before. The text starts in column 3, so its tenth character, the digit, is in column 12.
    vt.Feed(first + third + pty.Written());
    EXPECT_EQ(U'4', vt.At(2, 12).Char);

    {
      // On the heap and freed before the display ends, so the display needs a copy of its own to
      // send the last picture.
      auto lastCells = std::make_unique<CellMemory>(cells);
      PutText(*lastCells, 3, 3, "Month : 12", 0x0F);
      clock.Advance(1);
      display.Changed(*lastCells, cursor);  // held back, sent by the restore
    }                                       // the screen may be gone before the display
    EXPECT_EQ(restore.OutputFd, pty.Slave());
    // Row 2 is still the last row really sent, so an interrupt now would put the prompt below it.
    // The normal end first sends the held-back row 3, which is why the cursor is found in row 4.
    EXPECT_NE(std::string::npos, restore.DisplayBytes.find("\x1b[2;1H\r\n")) << "registered for an interrupt";
  }
  vt.Feed(pty.Written());
  EXPECT_EQ(U'M', vt.At(3, 3).Char);
  EXPECT_EQ(4, vt.CursorRow()) << "the prompt goes below the last row shown";
  EXPECT_EQ(1, vt.CursorColumn());
  EXPECT_TRUE(restore.DisplayBytes.empty());
}

TEST(TerminalDevices, ResizeRedrawsAndBeepRings) {
  Pty pty(80, 25);
  SystemClock clock;
  TerminalRestore restore;
  TerminalDisplay display(pty.Slave(), {}, clock, restore);
  CellMemory cells;
  PutText(cells, 1, 1, "top left", 0x1E);
  display.Flush(cells, CursorState{});
  // Takes the first picture out of the way, so that the next check sees only what a redraw sends.
  pty.Written();

  display.RedrawIfResized();
  EXPECT_EQ("", pty.Written()) << "no resize, no redraw";

  pty.SetSize(30, 10);
  // A new size sends this signal only to the terminal's foreground process group, which need not
  // include the test. raise returns after the handler has run, so the redraw can be asked for at
  // once.
  raise(SIGWINCH);
  display.RedrawIfResized();
  // A blank emulator of the new size: the text appears on it only if the redraw sends the whole
  // picture and not just changes.
  VtermScreen small(10, 30);
  small.Feed(pty.Written());
  EXPECT_EQ(U"top left", small.Row(1, 30).substr(0, 8));
  // Attribute 0x1E is blue (1) behind yellow (14).
  EXPECT_EQ(0x0000AAu, small.At(1, 1).Background);
  EXPECT_EQ(0xFFFF55u, small.At(1, 1).Foreground);

  display.Beep();
  small.Feed(pty.Written());
  EXPECT_EQ(1, small.Bells());

  // Grown again: also what the small terminal could not show comes back.
  PutText(cells, 60, 20, "far corner", 0x4F);
  // Sent while the terminal has 30 columns and 10 rows, so column 60 of row 20 is out of sight
  // until it grows.
  display.Flush(cells, CursorState{});
  pty.SetSize(80, 25);
  raise(SIGWINCH);
  display.RedrawIfResized();
  VtermScreen large(25, 80);
  large.Feed(pty.Written());
  EXPECT_EQ(U"top left", large.Row(1, 80).substr(0, 8));
  EXPECT_EQ(U"far corner", large.Row(20, 80).substr(59, 10));
}

TEST(TerminalDevices, ScriptedInputThenEndIsError100AtCon) {
  // The arrow takes two reads, 0 and 72, and CR LF gives one 13. The mouse report at the end makes
  // no key, so after the 13 only the end is left. It counts as waiting so that a program which
  // polls before it reads comes to the error instead of polling for ever.
  PipeInput input("ab\x1b[A\r\n\x1b[<0;5;5M");
  TerminalRestore restore;
  TerminalKeys keys(input.Fd(), restore);
  EXPECT_FALSE(keys.OnTerminal());
  EXPECT_FALSE(restore.Modes.has_value());
  ASSERT_TRUE(keys.KeyWaiting());
  EXPECT_EQ('a', keys.ReadKey());
  EXPECT_EQ('b', keys.ReadKey());
  EXPECT_EQ(0, keys.ReadKey());
  EXPECT_EQ(72, keys.ReadKey());
  EXPECT_EQ(13, keys.ReadKey());
  EXPECT_TRUE(keys.KeyWaiting()) << "the end of the input counts as waiting";
  EXPECT_EQ("100 at CON", ErrorOf([&] { keys.ReadKey(); })) << "read past the end";
}

// The keys read from a file given as standard input, up to the error that ends
// them, and that error's code.
std::pair<std::string, int> KeysUntilTheEnd(const std::string& bytes) {
  TempTree dir;
  // A file, because a Linux pipe holds 64 KiB by default and writing a longer input before anyone
  // reads would block.
  dir.WriteFile("input", bytes);
  int fd = open(dir.Path("input").c_str(), O_RDONLY);
  TerminalRestore restore;
  TerminalKeys keys(fd, restore);
  std::string read;
  int code = 0;
  try {
    // The error is the only way out of this loop, so code is set whenever the function returns.
    for (;;) read.push_back(static_cast<char>(keys.ReadKey()));
  } catch (const RuntimeError& error) {
    code = error.Code();
  }
  close(fd);
  return {read, code};
}

TEST(TerminalDevices, SixtyFourKiBInARowWithoutAKeyEndTheInput) {
  const std::size_t limit = 64 * 1024;
  struct Case {
    std::string Input;
    std::string Keys;
  };
  // After the a, 65,535 zero bytes still let the x through, while 65,536 end the input before it.
  // The last case has 32,769 and 65,534 zero bytes, more than the limit together, but the y
  // between them starts the count again.
  const Case cases[] = {
      {std::string("a").append(limit - 1, '\0') + "x", "ax"},
      {std::string("a").append(limit, '\0') + "x", "a"},
      {std::string(limit, '\xFF') + "x", ""},  // bytes that make no character
      {std::string(limit / 2 + 1, '\0') + "y" + std::string(limit - 2, '\0') + "x", "yx"},
  };
  for (const Case& c : cases) {
    auto [keys, code] = KeysUntilTheEnd(c.Input);
    EXPECT_EQ(c.Keys, keys) << c.Input.size() << " bytes";
    EXPECT_EQ(100, code);
  }
}

// On a terminal the sysop is there to press a key: no count of bytes without one
// ends the input, such as a paste of 72,000 bytes of characters that code page 437
// lacks (18,000 times U+1F600).
TEST(TerminalDevices, OnATerminalNoCountOfKeylessBytesEndsTheInput) {
  Pty pty(80, 25);
  TerminalRestore restore;
  TerminalKeys keys(pty.Slave(), restore);
  ASSERT_TRUE(keys.OnTerminal());
  std::string paste;
  for (int i = 0; i < 18000; ++i) paste += "\xF0\x9F\x98\x80";
  paste += "x";
  std::size_t typed = 0;
  while (typed < paste.size()) {  // as fast as the terminal takes it, read as it comes
    // The terminal may take only a part of the bytes, or none, so typed advances by what was
    // really taken.
    ssize_t put = write(pty.Master(), paste.data() + typed, paste.size() - typed);
    if (put > 0) typed += static_cast<std::size_t>(put);
    keys.WaitForInput(10);
    // Nothing before the final x makes a key, so a key waiting earlier can only be the end of the
    // input. Once all is typed the x itself may be waiting, hence the second condition.
    ASSERT_FALSE(keys.KeyWaiting() && typed < paste.size()) << "the input ended after " << typed << " bytes";
  }
  std::uint8_t key = 0;
  EXPECT_EQ("no error", ErrorOf([&] { key = keys.ReadKey(); }));
  EXPECT_EQ('x', key);
}

TEST(TerminalDevices, TerminalModesSwitchedAndGivenBack) {
  Pty pty(80, 25);
  termios before{};
  tcgetattr(pty.Slave(), &before);
  TerminalRestore restore;
  {
    TerminalKeys keys(pty.Slave(), restore);
    EXPECT_TRUE(keys.OnTerminal());
    termios during{};
    tcgetattr(pty.Slave(), &during);
    // Without ICANON keys arrive at once and not line by line; without ECHO the terminal does not
    // print them into the picture.
    EXPECT_EQ(0u, during.c_lflag & (ICANON | ECHO));
    EXPECT_NE(0u, during.c_lflag & ISIG) << "Ctrl-C still interrupts";
    ASSERT_TRUE(restore.Modes.has_value());
    // The record holds the modes from before the switch, so that an interrupt can put them back.
    EXPECT_EQ(before.c_lflag, restore.Modes->c_lflag);

    pty.Type("\x1bOP");
    keys.WaitForInput(1000);
    ASSERT_TRUE(keys.KeyWaiting());
    EXPECT_EQ(0, keys.ReadKey());
    EXPECT_EQ(59, keys.ReadKey());
  }
  termios after{};
  tcgetattr(pty.Slave(), &after);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_cc[VSUSP], after.c_cc[VSUSP]);
  EXPECT_FALSE(restore.Modes.has_value());
}

TEST(TerminalDevices, IdleWaitSleepsAndWakesTheHook) {
  Pty pty(80, 25);
  TerminalRestore restore;
  TerminalKeys keys(pty.Slave(), restore);
  int wakes = 0;
  keys.SetWakeHook([&wakes] { ++wakes; });
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpuStart = std::clock();
  // Ten waits of 10 ms should take 100 ms; the check for 90 leaves room for coarse timers. clock()
  // counts processor time, which has to stay under 50 ms. The hook runs once for each wait, though
  // no key came.
  for (int i = 0; i < 10; ++i) keys.WaitForInput(10);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(keys.KeyWaiting());
  EXPECT_EQ(10, wakes);
  EXPECT_GE(elapsed, std::chrono::milliseconds(90)) << "each wait sleeps its time";
  EXPECT_LT(std::clock() - cpuStart, CLOCKS_PER_SEC / 20) << "sleeping, not spinning";
}

TEST(TerminalDevices, RealMotionMovesThePointerCellByCell) {
  EmulatedMouse mouse;
  ASSERT_TRUE(mouse.Reset());
  mouse.SetPosition(319, 103);
  using Kind = TerminalMouseEvent::Kind;
  mouse.Report({Kind::Motion, -1, 30, 10});  // the first report only tells where it is
  EXPECT_EQ(319, mouse.PositionAndButtons().X);
  // A cell is 8 units wide and high: one column left is 319 - 8 = 311, and two rows up are 103 -
  // 16 = 87.
  mouse.Report({Kind::Motion, -1, 29, 10});
  mouse.Report({Kind::Motion, -1, 29, 8});
  MouseReport report = mouse.PositionAndButtons();
  EXPECT_EQ(311, report.X);
  EXPECT_EQ(87, report.Y);
  EXPECT_EQ(0, report.Buttons);

  mouse.SetPosition(5, 5);  // the program's placing does not move the real pointer
  // Measured from the last report, column 29 and row 8, not from the placing: 28 columns left
  // would be 5 - 224 and 7 rows up 5 - 56, both stopped at 0.
  mouse.Report({Kind::Motion, -1, 1, 1});
  report = mouse.PositionAndButtons();
  EXPECT_EQ(0, report.X) << "kept on the screen";
  EXPECT_EQ(0, report.Y);
  mouse.Report({Kind::Motion, -1, 200, 60});
  report = mouse.PositionAndButtons();
  EXPECT_EQ(639, report.X);
  EXPECT_EQ(199, report.Y);
}

TEST(TerminalDevices, PressesAreCountedAndAQuickClickIsNotLost) {
  EmulatedMouse mouse;
  using Kind = TerminalMouseEvent::Kind;
  mouse.Report({Kind::Press, 0, 10, 10});
  mouse.Report({Kind::Release, 0, 10, 10});
  mouse.Report({Kind::Press, 2, 10, 10});
  // The left button is bit 1 and the right bit 2. A press stays visible until the next look even
  // if the release came first, so this look gives 1 + 2 and the one after it 2.
  EXPECT_EQ(3, mouse.PositionAndButtons().Buttons) << "left came and went, right is down";
  EXPECT_EQ(2, mouse.PositionAndButtons().Buttons);
  mouse.Report({Kind::Press, 0, 10, 10});
  mouse.Report({Kind::Press, 1, 10, 10});  // middle: not a PC button
  // Asking for a count clears it. The terminal's button 2 is the right one, which is button 1 to
  // PressCount.
  EXPECT_EQ(2, mouse.PressCount(0));
  EXPECT_EQ(0, mouse.PressCount(0));
  EXPECT_EQ(1, mouse.PressCount(1));
  // A release that names no button lets go of them all. The left press has not been looked at yet
  // and may still show once, so the first answer is passed over.
  mouse.Report({Kind::Release, -1, 10, 10});
  mouse.PositionAndButtons();
  EXPECT_EQ(0, mouse.PositionAndButtons().Buttons);
}

// The key reader over the real key source and the emulated mouse, on a terminal.
struct MouseSession {
  // The two devices call each other: the mouse has input that has arrived taken in through the
  // keys, and the keys hand the mouse reports they find to the mouse. The functions hold this, so
  // a session must stay where it was built.
  MouseSession() : keys(pty.Slave(), restore), mouse([this] { keys.TakeArrivedInput(); }) {
    keys.SetMouseSink([this](const TerminalMouseEvent& event) { mouse.Report(event); });
    reader.Keys = &keys;
    reader.Mouse = &mouse;
    reader.Time = &clock;
    InitKeyboard(reader);
  }
  // Members are built in the order they stand here, so the terminal and the restore record must
  // come before the keys that use them.
  Pty pty{80, 25};
  TerminalRestore restore;
  TerminalKeys keys;
  EmulatedMouse mouse;
  FixedClock clock{{2026, 1, 1}, {}};
  KeyReader reader;
};

TEST(TerminalDevices, TheKeyReaderGetsMovesAndClicks) {
  MouseSession session;
  ASSERT_TRUE(session.reader.MousePresent);
  // The first report only tells where the pointer is; the second makes the move.
  session.pty.Type("\x1b[<35;30;10M\x1b[<35;29;10M");  // one cell left
  EXPECT_EQ(KeyMouseLeft, GetKey(session.reader));
  session.pty.Type("\x1b[<0;29;10M\x1b[<0;29;10m");  // a click, over before anyone looks
  EXPECT_EQ(KeyMouseLeftButton, GetKey(session.reader));
  session.pty.Type("x");
  EXPECT_EQ('x', GetKey(session.reader)) << "one click, one code";
  session.pty.Type("\x1b[<35;29;11M\x1b[<35;29;13M");  // three cells down
  EXPECT_EQ(KeyMouseDown, GetKey(session.reader));
}

TEST(TerminalDevices, OnWhileItLivesOffAtTheEnd) {
  Pty pty(80, 25);
  TerminalRestore restore;
  {
    // Mode 1003 asks for every motion and 1006 for the reports that begin with "<". They are
    // switched off in the reverse order, and the same bytes are kept ready for an interrupt.
    TerminalMouseReporting reporting(pty.Slave(), pty.Slave(), restore);
    EXPECT_EQ("\x1b[?1003h\x1b[?1006h", pty.Written());
    EXPECT_EQ("\x1b[?1006l\x1b[?1003l", restore.MouseBytes);
  }
  EXPECT_EQ("\x1b[?1006l\x1b[?1003l", pty.Written());
  EXPECT_TRUE(restore.MouseBytes.empty());
}

TEST(TerminalDevices, ChoosesTheDevicesByWhatIsATerminal) {
  SystemClock clock;
  Pty pty(80, 25);
  termios before{};
  tcgetattr(pty.Slave(), &before);
  {
    TerminalSession session(clock, pty.Slave(), pty.Slave());
    EXPECT_NE(nullptr, dynamic_cast<TerminalDisplay*>(&session.Out()));
    ASSERT_NE(nullptr, session.Mouse());
    EXPECT_EQ("", pty.Written()) << "no mouse reporting before the mouse is asked";
    session.Mouse()->PositionAndButtons();
    EXPECT_EQ("\x1b[?1003h\x1b[?1006h", pty.Written());
    pty.Type("\x1b[<35;1;1M");  // still on its way in at the end
    CellMemory cells;
    PutText(cells, 1, 2, "shown", 0x07);
    session.Out().Flush(cells, CursorState{});
  }
  std::string end = pty.Written();
  std::size_t mouseOff = end.find("\x1b[?1006l\x1b[?1003l");
  ASSERT_NE(std::string::npos, mouseOff);
  EXPECT_LT(mouseOff, end.find("\x1b[0m\x1b[?25h\x1b[2;1H\r\n")) << "mouse off first, then the screen";
  termios after{};
  tcgetattr(pty.Slave(), &after);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  // In line mode poll would report input only once a whole line is there, and leftover bytes would
  // go unnoticed.
  termios raw = after;
  cfmakeraw(&raw);
  // TCSANOW leaves waiting input alone, whereas TCSAFLUSH would discard the very bytes looked for.
  tcsetattr(pty.Slave(), TCSANOW, &raw);
  pollfd input{pty.Slave(), POLLIN, 0};
  EXPECT_EQ(0, poll(&input, 1, 0)) << "no mouse report left for the shell";
  tcsetattr(pty.Slave(), TCSANOW, &after);

  PipeInput script("x");
  {
    TerminalSession session(clock, script.Fd(), pty.Slave());
    EXPECT_NE(nullptr, dynamic_cast<TerminalDisplay*>(&session.Out()));
    EXPECT_EQ(nullptr, session.Mouse()) << "no mouse without a terminal to read it from";
    EXPECT_EQ('x', session.Keys().ReadKey());
  }
  int pipeOut[2];
  ASSERT_EQ(0, pipe(pipeOut));
  {
    // The input is a terminal but the output a pipe: nothing can be shown, so the display is the
    // headless one and there is no mouse either.
    TerminalSession session(clock, pty.Slave(), pipeOut[1]);
    EXPECT_NE(nullptr, dynamic_cast<HeadlessDisplay*>(&session.Out()));
    EXPECT_EQ(nullptr, session.Mouse());
  }
  close(pipeOut[0]);
  close(pipeOut[1]);
}

}  // namespace
}  // namespace korvalt

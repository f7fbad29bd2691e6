/*
 * Tests the setup dialogue from the first keystroke to the saved KORVALT.CFG, both on a
 * pseudo-terminal and with the answers piped in. The terminal tests wait for a prompt to show
 * before they type, then compare rows, colours and cursor of the emulated screen. One list of keys
 * and one expected file serve the typed and the piped setup, so the two ways are held to the same
 * result. The remaining tests stop setup early, by a missing log or by input that runs out, and
 * check the exit status, the messages and that no configuration was written or changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/pty_session.h"

namespace korvalt::testing {
namespace {

// "·", code page 437's 250, as the terminal shows it.
std::string Pads(int count) {
  // Each dot is two bytes of UTF-8 but one column: Pads(20) fills 20 columns with 40 bytes.
  std::string pads;
  for (int i = 0; i < count; ++i) pads += "\xC2\xB7";
  return pads;
}

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// The environment of a setup in a terminal: drive C: is the scratch directory.
std::vector<std::string> TerminalEnvironment(const TempTree& dir) {
  // The program gets these entries and nothing from the caller's environment, so the terminal type
  // and the UTF-8 output are the same wherever the tests run.
  return {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", "KORVALT_DRIVES=C=" + dir.Root()};
}

// The binary without a terminal, its standard input the bytes given.
e2e::RunResult RunPiped(const TempTree& dir, const std::string& word, const std::string& input = {}) {
  e2e::RunOptions options;
  options.Args = {word};
  options.StandardInput = input;
  return e2e::RunKorvalt(dir.Root(), options);
}

// Compares bytes from the start of the row and ignores the rest. A test that cares about the whole
// row adds the blanks up to column 80 to its text.
bool RowIs(const PtySession& s, int row, const std::string& text) {
  return s.RowText(row).substr(0, text.size()) == text;
}

TEST(SetupRun, OneFieldInARealTerminal) {
  TempTree dir;
  dir.WriteFile("ACTIVITY.001", "");
  PtySession s(KORVALT_BINARY, {"/SETUP"}, dir.Root(), TerminalEnvironment(dir));
  const std::string prompt = "    Name of your BBS : ";
  // The prompt takes 23 columns, the empty field 20 and the blanks 37, together the full 80.
  ASSERT_TRUE(s.WaitUntil([&](const VtermScreen&) { return RowIs(s, 10, prompt + Pads(20) + Blanks(37)); }))
      << s.Output();
  // Columns count from 1: four blanks, the label in 5 to 23, the field in 24 to 43. Column 44 is
  // checked below to show that the field's colours end there.
  for (int column = 5; column <= 23; ++column) {
    EXPECT_EQ(0xFFFFFFu, s.Screen().At(10, column).Foreground) << column;
    EXPECT_EQ(0x000000u, s.Screen().At(10, column).Background) << column;
  }
  for (int column = 24; column <= 43; ++column) {
    EXPECT_EQ(0x000000u, s.Screen().At(10, column).Foreground) << column;
    EXPECT_EQ(0xAAAAAAu, s.Screen().At(10, column).Background) << column;
  }
  EXPECT_EQ(0xAAAAAAu, s.Screen().At(10, 44).Foreground);
  EXPECT_EQ(0x000000u, s.Screen().At(10, 44).Background);
  EXPECT_EQ(10, s.Screen().CursorRow());
  EXPECT_EQ(24, s.Screen().CursorColumn());
  EXPECT_EQ(VTERM_PROP_CURSORSHAPE_UNDERLINE, s.Screen().CursorShape());

  s.Type("Abc");
  // Three letters take the place of three dots (20 - 3 = 17) and move the cursor from 24 to 27.
  // Text and cursor are awaited together, as the output may arrive in pieces.
  EXPECT_TRUE(s.WaitUntil(
      [&](const VtermScreen& v) { return RowIs(s, 10, prompt + "Abc" + Pads(17)) && v.CursorColumn() == 27; }));
  s.Type("\x7F");  // Backspace as the terminal sends it
  EXPECT_TRUE(s.WaitUntil(
      [&](const VtermScreen& v) { return RowIs(s, 10, prompt + "Ab" + Pads(18)) && v.CursorColumn() == 26; }));
  s.Type("\x1B[2~");  // Ins: insert mode, block cursor
  EXPECT_TRUE(s.WaitUntil([](const VtermScreen& v) { return v.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }));
  // The left arrow puts the cursor on the b, in column 25.
  s.Type("\x1B[D");
  EXPECT_TRUE(s.WaitUntil([](const VtermScreen& v) { return v.CursorColumn() == 25; }));
  // Insert mode pushes the b to the right instead of replacing it, and one more dot goes: 3
  // letters and 17 dots.
  s.Type("X");
  EXPECT_TRUE(s.WaitUntil(
      [&](const VtermScreen& v) { return RowIs(s, 10, prompt + "AXb" + Pads(17)) && v.CursorColumn() == 26; }));
  s.Type("\r");
  // The next question uses the same row, so the 57 blanks prove that the rest of the longer name
  // field was wiped.
  EXPECT_TRUE(s.WaitUntil([&](const VtermScreen&) { return RowIs(s, 10, "    Number of nodes : 1" + Blanks(57)); }))
      << s.RowText(10);
  s.Type("\r\r\r\r");  // one node, random colours, the default paths
  EXPECT_EQ(0, s.WaitForExit());
  // The first 25 bytes are the name (5), the node count (3) and the log's path (17), line ends
  // included; what follows is not compared here.
  EXPECT_EQ("AXb\r\n1\r\nC:\\ACTIVITY.001\r\n", dir.ReadFile("KORVALT.CFG").substr(0, 25));
}

// The keys of a whole setup, one at a time as a sysop types them; Alt-D (Esc d)
// empties a path field before the path is typed.
const std::vector<std::string> kSetupKeys = [] {
  std::vector<std::string> keys;
  auto text = [&keys](std::string_view typed) {
    for (char c : typed) keys.emplace_back(1, c);
  };
  // The lower-case n is saved as N.
  text("Night Owl\r2\rn\r");
  // These 13 numbers are typed before the paths but stand after them in the file.
  text("8\r1\r2\r3\r4\r5\r6\r7\r1\r2\r3\r4\r5\r");
  for (const char* paths : {"C:\\LOGS\\ACTIVITY.001\r", "C:\\BULL1\r", "c:\\logs\\\r", "C:\\BULL2.BBS\r"}) {
    // The literal is split because \x1Bd would be read as one hex escape. Esc and d form one
    // entry, so they are sent in a single write.
    keys.emplace_back(
        "\x1B"
        "d");
    text(paths);
  }
  return keys;
}();

// Setup stops at a log it cannot find, so both must be there before the paths are entered.
void CreateLogs(const TempTree& dir) {
  dir.MakeDirectory("LOGS");
  dir.WriteFile("LOGS/ACTIVITY.001", "");
  dir.WriteFile("LOGS/ACTIVITY.002", "");
}

const std::string kSetupFile =
    "Night Owl\r\n2\r\nC:\\LOGS\\ACTIVITY.001\r\nC:\\BULL1\r\nC:\\LOGS\\ACTIVITY.002\r\nC:\\BULL2\r\nN\r\n"
    "8\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";

TEST(SetupRun, ACompleteSetupTypedKeyByKeyThenABulletinRun) {
  TempTree dir;
  CreateLogs(dir);
  PtySession s(KORVALT_BINARY, {"/SETUP"}, dir.Root(), TerminalEnvironment(dir));
  ASSERT_TRUE(s.WaitUntil([&](const VtermScreen&) { return RowIs(s, 10, "    Name of your BBS : "); }));
  for (const std::string& key : kSetupKeys) {
    s.Type(key);
    // Reads the redraw after each key and keeps the keys apart in time, so that an Esc is not
    // joined to a key that follows its entry.
    s.Settle(15);
  }
  ASSERT_EQ(0, s.WaitForExit()) << s.Output().size();
  EXPECT_EQ(kSetupFile, dir.ReadFile("KORVALT.CFG"));

  // Feeds the file that setup has just saved to a bulletin run, which shows that the program can
  // read its own configuration.
  const e2e::RunResult run = RunPiped(dir, "/ALL");
  ASSERT_EQ(0, run.ExitCode) << run.Stderr;
  for (const char* name : {"BULL1.BBS", "BULL2.BBS"}) {
    EXPECT_EQ(" Korvalt 3.0  Checks Activity On Night Owl", dir.ReadFile(name).substr(0, 42)) << name;
  }
  EXPECT_NE(std::string::npos, dir.ReadFile("BULL1.SCR").find("Night Owl"));
}

TEST(SetupRun, AMissingLogLeavesTheErrorLineOnTheTerminal) {
  TempTree dir;
  dir.WriteFile("ACTIVITY.001", "");
  PtySession s(KORVALT_BINARY, {"/SETUP"}, dir.Root(), TerminalEnvironment(dir));
  ASSERT_TRUE(s.WaitUntil([&](const VtermScreen&) { return RowIs(s, 10, "    Name of your BBS : "); }));
  // After the name and the count, the three Enters accept the colour question, node 1's log and
  // node 1's bulletin.
  s.Type("Night Owl\r2\r\r\r\r");  // node 1 on the defaults; node 2's default log is missing
  ASSERT_TRUE(s.WaitUntil([&](const VtermScreen&) { return RowIs(s, 10, "    Path to ACTIVITY.002 : "); }));
  s.Type("\r");
  EXPECT_EQ(2, s.WaitForExit());
  // The blanks at the end belong to the message: the loop below expects them in its colours and
  // blinking too.
  const std::string line = " ERROR !!!  Path C:\\ACTIVITY.002 NOT found        ";
  EXPECT_EQ(Blanks(4) + line, s.RowText(10).substr(0, 4 + line.size()));
  for (int column = 5; column < 5 + static_cast<int>(line.size()); ++column) {
    const ShownCell cell = s.Screen().At(10, column);
    EXPECT_EQ(0xAA0000u, cell.Foreground) << column;  // red
    EXPECT_EQ(0x00AAAAu, cell.Background) << column;  // on cyan
    EXPECT_TRUE(cell.Blink) << column;
  }
  EXPECT_EQ((std::vector<std::string>{"ACTIVITY.001"}), dir.Names());
}

TEST(SetupRun, ScriptedSetupFromAPipe) {
  TempTree dir;
  CreateLogs(dir);
  std::string answers;
  // A pipe has no terminal to turn Enter into a line end, so the script uses newlines; the Alt-D
  // bytes stay as they are.
  for (const std::string& key : kSetupKeys) answers += key == "\r" ? "\n" : key;
  const e2e::RunResult run = RunPiped(dir, "/SETUP", answers);
  EXPECT_EQ(0, run.ExitCode) << run.Stderr;
  EXPECT_EQ(kSetupFile, dir.ReadFile("KORVALT.CFG"));
  EXPECT_EQ("", run.Stdout);
  EXPECT_EQ("", run.Stderr);
}

// A scripted setup that stops on a missing log tells its script: status 2 and a
// line naming where the log was looked for; the old KORVALT.CFG stays.
TEST(SetupRun, AMissingLogStopsWithStatus2AndSavesNothing) {
  TempTree dir;
  dir.MakeDirectory("BBS");
  const std::string old = "Old\r\n1\r\nC:\\ACTIVITY.001\r\nC:\\BULL\r\nY\r\n";
  dir.WriteFile("BBS/KORVALT.CFG", old);
  e2e::RunOptions options;
  options.Args = {"/SETUP"};
  // An octal escape ends after three digits, so \033d needs no split.
  options.StandardInput = "Night Owl\n1\nY\n\033dC:\\LOGS\\ACTIVITY.001\n";
  options.WorkingDirectory = "BBS";
  const e2e::RunResult run = e2e::RunKorvalt(dir.Root(), options);
  EXPECT_EQ(2, run.ExitCode);
  EXPECT_EQ("korvalt: setup stopped, nothing saved: ACTIVITY.001 not found in C:\\LOGS\\ (" + dir.Path("LOGS") +
                ") nor in the current directory C:\\BBS\\ (" + dir.Path("BBS") + ")\n",
            run.Stderr);
  EXPECT_EQ("", run.Stdout);
  EXPECT_EQ(old, dir.ReadFile("BBS/KORVALT.CFG"));
  EXPECT_EQ((std::vector<std::string>{"KORVALT.CFG"}), dir.Names("BBS"));
}

// Expected wherever the answers run out; the 100 of the first line is also the exit status.
const std::string kInputEnded =
    "Runtime error 100 at CON.\n"
    "korvalt: the input ended while setup waited for a key: setup needs a terminal, or a script of its answers on "
    "standard input (see SETUP in korvalt(1))\n";

TEST(SetupRun, NoInputAtAllSaysWhatSetupNeeds) {
  TempTree dir;
  e2e::RunOptions options;
  options.Args = {"/SETUP"};
  options.StandardInputPath = "/dev/null";
  const e2e::RunResult run = e2e::RunKorvalt(dir.Root(), options);
  EXPECT_EQ(100, run.ExitCode);
  EXPECT_EQ(kInputEnded, run.Stderr);
  EXPECT_TRUE(dir.Names().empty());
}

TEST(SetupRun, TheEndOfTheAnswersStopsWithError100) {
  TempTree dir;
  dir.WriteFile("ACTIVITY.001", "");
  const std::string old = "Old\r\n1\r\nC:\\ACTIVITY.001\r\nC:\\BULL\r\nY\r\n";
  dir.WriteFile("KORVALT.CFG", old);
  // The answers end at the question for the log. ACTIVITY.001 exists, so the stop comes from the
  // missing answer and not from a missing log.
  const e2e::RunResult run = RunPiped(dir, "/SETUP", "Night Owl\n1\nY\n");
  EXPECT_EQ(100, run.ExitCode);
  EXPECT_EQ(kInputEnded, run.Stderr);
  EXPECT_EQ(old, dir.ReadFile("KORVALT.CFG"));
  EXPECT_EQ((std::vector<std::string>{"ACTIVITY.001", "KORVALT.CFG"}), dir.Names());
}

TEST(SetupRun, EndlessInputWithoutKeysStopsWithError100) {
  TempTree dir;
  dir.WriteFile("ACTIVITY.001", "");
  e2e::RunOptions options;
  options.Args = {"/SETUP"};
  // This input never ends and holds only zero bytes, so setup cannot rely on an end of file to
  // stop.
  options.StandardInputPath = "/dev/zero";
  options.TimeLimitSeconds = 20;  // a reader that never gives up is killed (137)
  const e2e::RunResult run = e2e::RunKorvalt(dir.Root(), options);
  EXPECT_EQ(100, run.ExitCode);
  EXPECT_EQ(kInputEnded, run.Stderr);
  EXPECT_EQ((std::vector<std::string>{"ACTIVITY.001"}), dir.Names());
}

}  // namespace
}  // namespace korvalt::testing

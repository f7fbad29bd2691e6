// "--help", "-h", "--version" and "-V": text on standard output, status 0, and
// nothing else: no file of the board written, no byte for the screen. Any other
// word beginning with "-" is refused, touching nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/pty_session.h"

namespace korvalt::e2e {
namespace {

// Every name in the board's directory with its bytes and modification time.
std::map<std::string, std::string> Snapshot(const TempTree& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.Names()) {
    struct stat info {};
    stat(dir.Path(name).c_str(), &info);
    files[name] =
        dir.ReadFile(name) + "@" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return files;
}

struct BoardWithBulletins {
  BoardWithBulletins() {
    dir.WriteFile("KORVALT.CFG", "MY BBS\r\n1\r\nACT1\r\nBULL1\r\nN\r\n");
    dir.WriteFile("ACT1", std::string(80, '-') + "\r\n09:30 ANNE LEE [1] - RENO, NV at 2400 baud on Wed 03-15-95\r\n");
    dir.WriteFile("BULL1.BBS", "EARLIER PLAIN");
    dir.WriteFile("BULL1.SCR", "EARLIER COLOUR");
  }
  TempTree dir;
};

TEST(Information, HelpAndVersionPrintAndTouchNothing) {
  struct Case {
    std::string Word;
    std::string Starts;  // the text on standard output begins so
  };
  const Case cases[] = {
      {"--help", "Usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP]\n"},
      {"-h", "Usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP]\n"},
      {"--version", "korvalt 3.0\n"},
      {"-V", "korvalt 3.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Word);
    BoardWithBulletins board;
    const auto before = Snapshot(board.dir);
    RunOptions options;
    options.Args = {c.Word};
    const RunResult run = RunKorvalt(board.dir.Root(), options);
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(c.Starts, run.Stdout.substr(0, c.Starts.size()));
    EXPECT_EQ("", run.Stderr);
    EXPECT_EQ(before, Snapshot(board.dir));
  }
}

TEST(Information, HelpNamesTheWordsTheVariableAndEveryExitCode) {
  RunOptions options;
  options.Args = {"--help"};
  TempTree dir;
  const std::string help = RunKorvalt(dir.Root(), options).Stdout;
  for (const char* piece : {"/TODAY",
                            "/ALL",
                            "/SETUP",
                            "--web=DIR",
                            "KORVALT_DRIVES",
                            "KORVALT_LOCK_WAIT",
                            "KORVALT.CFG in the current directory",
                            "-C DIR, --directory=DIR",
                            "\n  0 ",
                            "\n  2 ",
                            "\n  3 ",
                            "\n  4 ",
                            "\n  5 ",
                            "\n  33 ",
                            "\n  64 ",
                            "\n  78 ",
                            "\n  100 ",
                            "\n  101 ",
                            "\n  106 ",
                            "\n  128+n "}) {
    EXPECT_NE(std::string::npos, help.find(piece)) << piece;
  }
}

// On a terminal a run would clear the screen first; these words send it nothing.
TEST(Information, NoByteReachesTheTerminal) {
  for (const char* word : {"--help", "-V"}) {
    SCOPED_TRACE(word);
    BoardWithBulletins board;
    testing::PtySession session(KORVALT_BINARY, {word}, board.dir.Root(), {"PATH=/usr/bin:/bin", "TERM=xterm"});
    EXPECT_EQ(0, session.WaitForExit());
    const std::string& shown = session.Output();
    const std::string expected = word == std::string("-V") ? "korvalt 3.0\r\n" : "Usage: korvalt";
    EXPECT_EQ(expected, shown.substr(0, expected.size()));
    EXPECT_EQ(std::string::npos, shown.find('\x1B')) << "no escape sequence";
    EXPECT_EQ("EARLIER PLAIN", board.dir.ReadFile("BULL1.BBS"));
  }
}

// A mistyped option is no bulletin run: one line on standard error, status 64.
TEST(Information, AnUnknownOptionIsRefusedAndTouchesNothing) {
  for (const char* word : {"--HELP", "-v", "--hlep", "-"}) {
    SCOPED_TRACE(word);
    BoardWithBulletins board;
    const auto before = Snapshot(board.dir);
    RunOptions options;
    options.Args = {word, "/ALL"};
    const RunResult run = RunKorvalt(board.dir.Root(), options);
    EXPECT_EQ(64, run.ExitCode);
    EXPECT_EQ("", run.Stdout);
    EXPECT_EQ("korvalt: unknown option '" + std::string(word) +
                  "'; usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP] (see korvalt --help)\n",
              run.Stderr);
    EXPECT_EQ(before, Snapshot(board.dir));
  }
}

// A word that does not begin with "-" keeps the run table's meaning: any other word is a run.
TEST(Information, AnyOtherWordIsARun) {
  for (const char* word : {"/?", "HELP", "/HELP"}) {
    SCOPED_TRACE(word);
    BoardWithBulletins board;
    RunOptions options;
    options.Args = {word};
    options.FakeTime = "1995-03-16 10:00:00";
    const RunResult run = RunKorvalt(board.dir.Root(), options);
    EXPECT_EQ(0, run.ExitCode) << run.Stderr;
    EXPECT_EQ("", run.Stdout);
    EXPECT_NE("EARLIER PLAIN", board.dir.ReadFile("BULL1.BBS"));
  }
}

// -C and --directory: the run reads KORVALT.CFG and writes the bulletins there,
// wherever it was started; a directory that is not there stops it before anything.
TEST(Information, DirectoryOptionRunsAsIfStartedThere) {
  struct Case {
    std::vector<std::string> Args;  // "@" stands for the board's directory
  };
  const Case cases[] = {{{"-C", "@", "/TODAY"}}, {{"--directory=@", "/TODAY"}}, {{"-C", "@/..", "-C", "board"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    TempTree elsewhere;
    elsewhere.MakeDirectory("board");
    TempTree board;
    board.WriteFile("board/KORVALT.CFG", "MY BBS\r\n1\r\nACT1\r\nBULL1\r\nN\r\n");
    board.WriteFile("board/ACT1", "");
    RunOptions options;
    for (std::string arg : c.Args) {
      if (std::size_t at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, board.Path("board"));
      options.Args.push_back(arg);
    }
    const RunResult run = RunKorvalt(elsewhere.Root(), options);
    EXPECT_EQ(0, run.ExitCode) << run.Stderr;
    EXPECT_EQ("", run.Stderr);
    EXPECT_EQ((std::vector<std::string>{"ACT1", "BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"}), board.Names("board"));
    EXPECT_EQ((std::vector<std::string>{"board"}), elsewhere.Names());
  }
}

TEST(Information, AMissingDirectoryIsPathNotFound) {
  TempTree dir;
  RunOptions options;
  options.Args = {"-C", dir.Path("gone")};
  const RunResult run = RunKorvalt(dir.Root(), options);
  EXPECT_EQ(3, run.ExitCode);
  EXPECT_EQ(
      "Runtime error 3 at " + dir.Path("gone") + ".\nkorvalt: " + dir.Path("gone") + ": No such file or directory\n",
      run.Stderr);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace korvalt::e2e

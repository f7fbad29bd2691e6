/*
 * Feeds lists of words to ReadCommandLine and checks what it makes of them, then checks the usage
 * and help texts to the letter. Reading goes from left to right: options are taken until the first
 * word that is not one, which becomes the mode word and ends the reading. The tables hold one
 * command line per row, and a failing row is named by its words through SCOPED_TRACE.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace korvalt {
namespace {

// Mirrors the fields of CommandLine with a default for each, so a table row names just the fields
// that differ from an empty command line. The defaulted comparison covers all of them, so a field
// set unexpectedly fails the row too. Designated initialisers must follow the order of
// declaration.
struct Read {
  bool Help = false;
  bool Version = false;
  bool Check = false;
  std::vector<std::string> Directories = {};
  std::string WebDirectory = {};
  std::string ModeWord = {};
  std::string Mistake = {};
  bool operator==(const Read&) const = default;
};

// The values are matched to Read by position. The three flags share a type, as do the last three
// strings, so a swap among them would still compile.
Read Of(const std::vector<std::string_view>& words) {
  CommandLine line = ReadCommandLine(words);
  return {line.Help, line.Version, line.Check, line.Directories, line.WebDirectory, line.ModeWord, line.Mistake};
}

TEST(CommandLine, OptionsComeBeforeTheModeWord) {
  struct Case {
    std::vector<std::string_view> Words;
    Read Expected;
  };
  // A repeated -C adds a directory and keeps the order given: "/srv", then "bbs". An empty
  // argument after --directory= counts as a directory, unlike one after --web=, which the next
  // test expects to be a mistake. An empty word leaves the mode word empty, as no words at all do.
  const Case cases[] = {
      {{}, {}},
      {{"/TODAY"}, {.ModeWord = "/TODAY"}},
      {{"/all", "--hlep", "-x"}, {.ModeWord = "/all"}},  // nothing after the mode word is read
      {{"HELP"}, {.ModeWord = "HELP"}},
      {{"/?"}, {.ModeWord = "/?"}},
      {{""}, {}},
      {{"--help"}, {.Help = true}},
      {{"-h"}, {.Help = true}},
      {{"--version"}, {.Version = true}},
      {{"-V"}, {.Version = true}},
      {{"-C", "/srv/bbs", "/TODAY"}, {.Directories = {"/srv/bbs"}, .ModeWord = "/TODAY"}},
      {{"-C/srv/bbs"}, {.Directories = {"/srv/bbs"}}},
      {{"--directory=/srv/bbs", "/ALL"}, {.Directories = {"/srv/bbs"}, .ModeWord = "/ALL"}},
      {{"--directory", "board"}, {.Directories = {"board"}}},
      {{"--directory="}, {.Directories = {""}}},
      {{"-C", "/srv", "-C", "bbs"}, {.Directories = {"/srv", "bbs"}}},
      {{"--check"}, {.Check = true}},
      {{"-C", "/srv/bbs", "--check", "/TODAY"}, {.Check = true, .Directories = {"/srv/bbs"}, .ModeWord = "/TODAY"}},
      {{"-C", "-dir-"}, {.Directories = {"-dir-"}}},  // an option's argument is never an option
      {{"--web", "www", "/ALL"}, {.WebDirectory = "www", .ModeWord = "/ALL"}},
      {{"-C", "/srv/bbs", "--web=/var/www/bbs"}, {.Directories = {"/srv/bbs"}, .WebDirectory = "/var/www/bbs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Words));
    EXPECT_EQ(c.Expected, Of(c.Words));
  }
}

TEST(CommandLine, AWordBeginningWithADashThatIsNoOptionIsAMistake) {
  struct Case {
    std::vector<std::string_view> Words;
    std::string Mistake = {};
  };
  // Names must match whole and in the same case: "--dir" is not short for "--directory", and "-v"
  // is not "-V". Short options are not joined either, so "-hV" reads as -h with an argument. An
  // unknown option is quoted with its argument, a known one by its name alone. The "-C" after
  // "/TODAY" is no mistake, as it is not read.
  const Case cases[] = {
      {{"--hlep"}, "unknown option '--hlep'"},
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"-v"}, "unknown option '-v'"},
      {{"-"}, "unknown option '-'"},
      {{"--"}, "unknown option '--'"},
      {{"--helpme"}, "unknown option '--helpme'"},
      {{"--dir=/srv"}, "unknown option '--dir=/srv'"},
      {{"-hV"}, "option '-h' takes no argument"},
      {{"--help=yes"}, "option '--help' takes no argument"},
      {{"--check=/ALL"}, "option '--check' takes no argument"},
      {{"-C"}, "option '-C' needs DIR"},
      {{"/TODAY", "-C"}, ""},
      {{"--directory"}, "option '--directory' needs DIR"},
      {{"--web"}, "option '--web' needs DIR"},
      {{"--web=", "/ALL"}, "option '--web' needs DIR"},
      {{"-C", "/srv", "--bogus", "/ALL"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Words));
    // Only the message is compared; what the other fields hold after a mistake is left open here.
    EXPECT_EQ(c.Mistake, ReadCommandLine(c.Words).Mistake);
  }
}

TEST(CommandLine, TheUsageLineAndTheOptionsHelp) {
  EXPECT_EQ(
      "korvalt: unknown option '--hlep'; usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP]"
      " (see korvalt --help)\n",
      UsageLine("unknown option '--hlep'"));
  EXPECT_EQ(
      "  -C DIR, --directory=DIR  run as if started in DIR\n"
      "      --check              check the run: do all but put files in place, and report\n"
      "      --web=DIR            also write DIR/index.html and DIR/korvalt.json\n"
      "  -h, --help               print this text and exit\n"
      "  -V, --version            print the version and exit\n",
      OptionsHelp());
}

}  // namespace
}  // namespace korvalt

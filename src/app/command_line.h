// The command line: Korvalt's own options, then the mode word. Every word that
// begins with "-" before the mode word must be one of the options (a DOS user's
// words begin with "/"), so a mistyped option is refused rather than taken for a
// bulletin run that replaces the bulletins. The options are one table, which the
// help text is made from as well: a new option is a row (and the field it sets).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvalt {

// The exit status of a command line Korvalt cannot read (EX_USAGE): no DOS code uses it.
constexpr int kUsageStatus = 64;

struct CommandLine {
  bool Help = false;
  bool Version = false;
  bool Check = false;  // a bulletin run that puts no file in place, and its report
  // Host directories to start in, in turn: each relative one from the one before.
  std::vector<std::string> Directories;
  // A host directory for the web page and its data; empty: none.
  std::string WebDirectory;
  std::string ModeWord;  // the first word that is not an option; empty: none
  std::string Mistake;   // what is wrong with the command line; empty: nothing
};

CommandLine ReadCommandLine(const std::vector<std::string_view>& words);

// The one line for standard error on a mistake, ending with a line end.
std::string UsageLine(std::string_view mistake);

// The options' lines of the help text: names, argument and what each does.
std::string OptionsHelp();

}  // namespace korvalt

/*
 * Puts together the help and version texts from fixed strings; the option lines in the middle of
 * the help come from OptionsHelp, so they follow the parser's table.
 */
#include "app/information.h"

#include <string_view>

#include "app/command_line.h"

namespace korvalt {

namespace {

constexpr std::string_view kVersion = "korvalt 3.0\n";

// Ends with the heading of the option list, so the lines from OptionsHelp must follow directly.
// The mode words are described by hand here and have no table behind them.
constexpr std::string_view kUsageHead =
    "Usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP]\n"
    "\n"
    "Writes each node's bulletin (<base>.BBS plain, <base>.SCR ANSI colour) from its\n"
    "activity log, as KORVALT.CFG in the current directory says.\n"
    "\n"
    "  (no word)  yesterday's calls, every node\n"
    "  /TODAY     today's calls so far, node 1 only\n"
    "  /ALL       every call in the log, every node\n"
    "  /SETUP     asks for every setting and writes KORVALT.CFG in the current directory\n"
    "  The mode word is the first word that is not an option; the words after it are\n"
    "  not read. Any other mode word counts as no word.\n"
    "\n"
    "Options, before the mode word (any other word beginning with \"-\" is refused):\n";

// Begins with an empty line because OptionsHelp already ends its last row with a line end. The
// exit statuses are typed in, so 64 has to be kept equal to kUsageStatus by hand.
constexpr std::string_view kUsageTail =
    "\n"
    "Environment:\n"
    "  KORVALT_DRIVES  DOS drives as host directories, LETTER=/DIRECTORY entries\n"
    "                  separated by ';', e.g. 'C=/srv/bbs;D=/mnt/cd' (default: C: is /)\n"
    "  KORVALT_LOCK_WAIT  seconds to wait for another run or setup in the directory,\n"
    "                  or for a FIFO log's next bytes (default: 600, ten minutes)\n"
    "\n"
    "Exit status:\n"
    "  0    the run is complete\n"
    "  2    file not found (KORVALT.CFG, an activity log; setup: a log it looked for)\n"
    "  3    path not found (a directory is missing or is not a directory)\n"
    "  4    too many open files\n"
    "  5    access denied (permission, read-only, a directory where a file is wanted)\n"
    "  33   another run or setup held the directory for the whole wait\n"
    "  64   the command line is not Korvalt's (an unknown option, a missing DIR)\n"
    "  78   KORVALT_DRIVES holds an entry that is not LETTER=/DIRECTORY\n"
    "  100  read error (also: the input ended while setup waited for a key)\n"
    "  101  write error (disk full, I/O error)\n"
    "  106  a number line of KORVALT.CFG is not a number\n"
    "  128+n  stopped by signal n; nothing half-written is left\n"
    "  Any other host error exits with its errno value.\n"
    "\n"
    "See korvalt(1).\n";

}  // namespace

// The views are turned into strings first because operator+ does not join a string_view to a
// string in C++20. Each piece brings its own line ends, so nothing is added between them.
std::string HelpText() { return std::string(kUsageHead) + OptionsHelp() + std::string(kUsageTail); }

std::string VersionText() { return std::string(kVersion); }

}  // namespace korvalt

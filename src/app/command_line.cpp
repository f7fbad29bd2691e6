/*
 * Reads the words from left to right into a CommandLine, guided by the kOptions table. Each option
 * word is split into name and attached value, matched to a row, given its argument and handed to
 * the row's Apply, which sets the field. Reading ends at the mode word or the first mistake.
 * OptionsHelp prints the same table, so the help and the parser agree.
 */
#include "app/command_line.h"

#include <algorithm>

namespace korvalt {

namespace {

// A non-empty Argument is also what makes the parser demand one. Apply is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct OptionRow {
  char Short;                 // the letter after "-"; '\0': no short form
  std::string_view Long;      // the name after "--"
  std::string_view Argument;  // the argument's name in the help ("DIR"); empty: it takes none
  std::string_view Help;      // what it does, for the help text
  void (*Apply)(CommandLine& line, std::string_view argument);
};

// The help lists the options in this order.
constexpr OptionRow kOptions[] = {
    {'C', "directory", "DIR", "run as if started in DIR",
     [](CommandLine& line, std::string_view directory) { line.Directories.emplace_back(directory); }},
    {'\0', "check", "", "check the run: do all but put files in place, and report",
     [](CommandLine& line, std::string_view) { line.Check = true; }},
    {'\0', "web", "DIR", "also write DIR/index.html and DIR/korvalt.json",
     [](CommandLine& line, std::string_view directory) {
       // "--web=" attaches an empty value, which the parser accepts as given, so the row itself
       // has to refuse it.
       if (directory.empty()) line.Mistake = "option '--web' needs DIR";
       line.WebDirectory = directory;
     }},
    {'h', "help", "", "print this text and exit", [](CommandLine& line, std::string_view) { line.Help = true; }},
    {'V', "version", "", "print the version and exit",
     [](CommandLine& line, std::string_view) { line.Version = true; }},
};

// Rows without a short form hold '\0', which no character inside a C argument string equals, so
// they are never found here.
const OptionRow* ShortOption(char letter) {
  auto found = std::ranges::find_if(kOptions, [&](const OptionRow& row) { return row.Short == letter; });
  return found == std::end(kOptions) ? nullptr : found;
}

// The whole name must match: "--dir" does not find "directory", and a bare "--" finds nothing.
const OptionRow* LongOption(std::string_view name) {
  auto found = std::ranges::find_if(kOptions, [&](const OptionRow& row) { return row.Long == name; });
  return found == std::end(kOptions) ? nullptr : found;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// How an option word is made: "--name", "--name=value", "-X" or "-Xvalue".
struct OptionWord {
  const OptionRow* Row = nullptr;
  std::string Shown;  // the option as the user wrote it, without any attached value
  bool HasAttached = false;
  // Points into the user's word, so it is valid only as long as that word is.
  std::string_view Attached;
};

OptionWord SplitOptionWord(std::string_view word) {
  OptionWord option;
  if (word.starts_with("--")) {
    std::size_t equals = word.find('=');
    option.Shown = word.substr(0, equals);
    // In "--web=www" equals is 5, so 3 characters from position 2 give "web". Without "=", npos as
    // the count takes the rest of the word.
    option.Row = LongOption(word.substr(2, equals == std::string_view::npos ? equals : equals - 2));
    option.HasAttached = equals != std::string_view::npos;
    if (option.HasAttached) option.Attached = word.substr(equals + 1);
  } else if (word.size() >= 2) {
    option.Shown = word.substr(0, 2);
    option.Row = ShortOption(word[1]);
    // Everything after the letter is its value: "-C/srv" gives "/srv". Short options cannot be
    // bundled, as "-hV" is "-h" with the value "V" and is refused.
    option.HasAttached = word.size() > 2;
    option.Attached = word.substr(2);
  } else {
    // A lone "-" has no row and ends up as an unknown option.
    option.Shown = word;
  }
  return option;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string_view>& words) {
  CommandLine line;
  for (std::size_t index = 0; index < words.size(); ++index) {
    std::string_view word = words[index];
    if (!word.starts_with('-')) {
      line.ModeWord = word;
      break;
    }
    OptionWord option = SplitOptionWord(word);
    if (option.Row == nullptr) {
      line.Mistake = "unknown option " + Quoted(word);
      break;
    }
    bool takesArgument = !option.Row->Argument.empty();
    if (!takesArgument && option.HasAttached) {
      line.Mistake = "option " + Quoted(option.Shown) + " takes no argument";
      break;
    }
    std::string_view argument = option.Attached;
    // Tests HasAttached rather than an empty argument, so "--web=" does not swallow the next word.
    if (takesArgument && !option.HasAttached) {
      if (index + 1 == words.size()) {
        line.Mistake = "option " + Quoted(option.Shown) + " needs " + std::string(option.Row->Argument);
        break;
      }
      // Moving index on keeps the argument from being read again as an option or mode word. It is
      // taken even if it begins with "-": "-C --check" names a directory.
      argument = words[++index];
    }
    option.Row->Apply(line, argument);
    // Apply can find a mistake too; stopping here keeps a later one from replacing it.
    if (!line.Mistake.empty()) break;
  }
  return line;
}

std::string UsageLine(std::string_view mistake) {
  return "korvalt: " + std::string(mistake) +
         "; usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP] (see korvalt --help)\n";
}

std::string OptionsHelp() {
  auto names = [](const OptionRow& row) {
    // Four spaces are as wide as "-h, ", so "--check" lines up with "--help".
    std::string text = row.Short != '\0' ? std::string{'-', row.Short} : "    ";
    if (row.Short != '\0' && !row.Argument.empty()) text += " " + std::string(row.Argument);
    text += row.Short != '\0' ? ", --" : "--";
    text += row.Long;
    if (!row.Argument.empty()) text += "=" + std::string(row.Argument);
    return text;
  };
  // A first pass finds the widest names, so the second can align the help column. "-C DIR,
  // --directory=DIR" is 23 wide, so "-h, --help" at 10 is followed by 15 spaces.
  std::size_t width = 0;
  for (const OptionRow& row : kOptions) width = std::max(width, names(row).size());
  std::string help;
  for (const OptionRow& row : kOptions) {
    std::string shown = names(row);
    help += "  " + shown + std::string(width - shown.size() + 2, ' ') + std::string(row.Help) + "\n";
  }
  return help;
}

}  // namespace korvalt

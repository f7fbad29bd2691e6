// The texts a Linux user asks for to learn about a program ("--help", "--version").
// They are answered before anything else is brought up, so they touch no file and
// not the screen.
#pragma once

#include <string>

namespace korvalt {

std::string HelpText();
std::string VersionText();

}  // namespace korvalt

// The words a Linux user types first to learn about a program: "--help", "-h",
// "--version", "-V". They are answered before anything else is brought up, so they
// touch no file and not the screen. No DOS user typed them, so no run word is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvalt {

// The usage or version text for firstWord, or nothing when firstWord picks a run.
std::optional<std::string> InformationFor(std::string_view firstWord);

}  // namespace korvalt

// A keyboard that plays back a fixed script of PC-form bytes, for tests of every
// layer above the key reader: characters as themselves, an extended key as 0 and
// its scan code (the Keys:: names below). When the script is used up the input has
// ended: KeyWaiting stays true and ReadKey throws RuntimeError 100 at "CON".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/key_source.h"

namespace korvalt {

class ScriptedKeySource final : public KeySource {
 public:
  explicit ScriptedKeySource(std::string_view script = {}) : script_(script) {}

  bool KeyWaiting() override;
  std::uint8_t ReadKey() override;
  void WaitForInput(unsigned maxMilliseconds) override;

  void Append(std::string_view keys) { script_.append(keys); }
  std::size_t Remaining() const { return script_.size() - next_; }

  // The next QuietPolls key-waiting tests answer false, as while nobody types.
  unsigned QuietPolls = 0;
  unsigned Waits = 0;  // calls of WaitForInput

 private:
  std::string script_;
  std::size_t next_ = 0;
};

// Scripts of the common keys in PC form.
namespace Keys {
constexpr std::string_view Extended(const char (&pair)[3]) { return {pair, 2}; }

inline constexpr std::string_view Backspace = "\b";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Esc = "\x1B";
inline constexpr std::string_view ShiftTab = Extended("\0\x0F");
inline constexpr std::string_view AltD = Extended("\0\x20");
inline constexpr std::string_view F1 = Extended("\0\x3B");
inline constexpr std::string_view F10 = Extended("\0\x44");
inline constexpr std::string_view Home = Extended("\0\x47");
inline constexpr std::string_view Up = Extended("\0\x48");
inline constexpr std::string_view PgUp = Extended("\0\x49");
inline constexpr std::string_view Left = Extended("\0\x4B");
inline constexpr std::string_view Right = Extended("\0\x4D");
inline constexpr std::string_view End = Extended("\0\x4F");
inline constexpr std::string_view Down = Extended("\0\x50");
inline constexpr std::string_view PgDn = Extended("\0\x51");
inline constexpr std::string_view Ins = Extended("\0\x52");
inline constexpr std::string_view Del = Extended("\0\x53");
}  // namespace Keys

}  // namespace korvalt

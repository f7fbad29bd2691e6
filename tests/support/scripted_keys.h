// A keyboard that plays back a fixed script of PC-form bytes, for tests of every
// layer above the key reader: characters as themselves, an extended key as 0 and
// its scan code (the Keys:: names below, from the key table). When the script is used up the input has
// ended: KeyWaiting stays true and ReadKey throws RuntimeError 100 at "CON".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/key_source.h"
#include "keys/pc_keys.h"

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

// Scripts of the common keys in PC form, their scan codes from the key table.
namespace Keys {
template <std::uint8_t ScanCode>
inline constexpr char kExtendedBytes[2] = {'\0', static_cast<char>(ScanCode)};
// The script of an extended key: 0 and the scan code.
template <std::uint8_t ScanCode>
inline constexpr std::string_view kExtended{kExtendedBytes<ScanCode>, 2};

inline constexpr std::string_view kBackspace = "\b";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1B";
inline constexpr std::string_view kShiftTab = kExtended<KeyNamed("Shift-Tab").Scan.Plain>;
inline constexpr std::string_view kAltD = kExtended<KeyNamed("D").Scan.Alt>;
inline constexpr std::string_view kF1 = kExtended<KeyNamed("F1").Scan.Plain>;
inline constexpr std::string_view kF10 = kExtended<KeyNamed("F10").Scan.Plain>;
inline constexpr std::string_view kHome = kExtended<KeyNamed("Home").Scan.Plain>;
inline constexpr std::string_view kUp = kExtended<KeyNamed("Up").Scan.Plain>;
inline constexpr std::string_view kPgUp = kExtended<KeyNamed("PgUp").Scan.Plain>;
inline constexpr std::string_view kLeft = kExtended<KeyNamed("Left").Scan.Plain>;
inline constexpr std::string_view kRight = kExtended<KeyNamed("Right").Scan.Plain>;
inline constexpr std::string_view kEnd = kExtended<KeyNamed("End").Scan.Plain>;
inline constexpr std::string_view kDown = kExtended<KeyNamed("Down").Scan.Plain>;
inline constexpr std::string_view kPgDn = kExtended<KeyNamed("PgDn").Scan.Plain>;
inline constexpr std::string_view kIns = kExtended<KeyNamed("Ins").Scan.Plain>;
inline constexpr std::string_view kDel = kExtended<KeyNamed("Del").Scan.Plain>;
}  // namespace Keys

}  // namespace korvalt

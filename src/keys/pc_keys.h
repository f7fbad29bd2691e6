// The one table of the PC keys Korvalt knows: each key's name, the forms in which
// terminals send it, its PC scan codes (plain and with Shift, Ctrl, Alt) and the
// key code the key reader gives for it. The terminal's key decoder, the key reader,
// the scripted keys of the tests and the tests themselves all read it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace korvalt {

// One 8-bit code for a key as the key reader returns it: a character as itself, an
// extended key and a mouse event folded into 128..255.
using KeyCode = std::uint8_t;

// Ordered by the BIOS's precedence: Alt wins over Ctrl, Ctrl over Shift.
enum class Modifier { None, Shift, Ctrl, Alt };

// The PC scan codes of one key as the BIOS keyboard service gives them; 0 where
// the PC has no code the key reader maps.
struct ScanCodes {
  std::uint8_t Plain = 0, Shift = 0, Ctrl = 0, Alt = 0;

  constexpr std::uint8_t With(Modifier modifier) const {
    switch (modifier) {
      case Modifier::Shift:
        return Shift;
      case Modifier::Ctrl:
        return Ctrl;
      case Modifier::Alt:
        return Alt;
      case Modifier::None:
        break;
    }
    return Plain;
  }
};

// How terminals send a key (xterm, VT220, rxvt, the Linux console); 0 for a form
// the key does not have.
struct TerminalForms {
  char Final = 0;                  // "CSI x" and "ESC O x"
  char RxvtFinal = 0;              // rxvt: "CSI x" with Shift, "ESC O x" with Ctrl
  std::uint8_t Number = 0;         // "CSI n ~"
  std::uint8_t OtherNumber = 0;    // the "CSI n ~" of rxvt's Home and End
  std::uint8_t ShiftedNumber = 0;  // rxvt's and the Linux console's Shift form (F13..F20)
  char LinuxConsoleFinal = 0;      // "CSI [ x"
  char Typed = 0;                  // the character that follows Esc for Alt+key
};

struct PcKey {
  std::string_view Name;
  ScanCodes Scan;
  TerminalForms Sent;
};

// The key reader's fold of a scan code into a key code.
constexpr KeyCode KeyCodeOf(std::uint8_t scanCode) {
  return static_cast<KeyCode>(scanCode < 128 ? scanCode + 128 : scanCode + 6);
}

inline constexpr PcKey kPcKeys[] = {
    {"Up", {72, 72, 0, 0}, {.Final = 'A', .RxvtFinal = 'a'}},
    {"Down", {80, 80, 0, 0}, {.Final = 'B', .RxvtFinal = 'b'}},
    {"Right", {77, 77, 116, 0}, {.Final = 'C', .RxvtFinal = 'c'}},
    {"Left", {75, 75, 115, 0}, {.Final = 'D', .RxvtFinal = 'd'}},
    {"Home", {71, 71, 119, 0}, {.Final = 'H', .Number = 1, .OtherNumber = 7}},
    {"End", {79, 79, 117, 0}, {.Final = 'F', .Number = 4, .OtherNumber = 8}},
    {"PgUp", {73, 73, 132, 0}, {.Number = 5}},
    {"PgDn", {81, 81, 118, 0}, {.Number = 6}},
    {"Ins", {82, 82, 0, 0}, {.Number = 2}},
    {"Del", {83, 83, 0, 0}, {.Number = 3}},
    {"Shift-Tab", {15, 15, 0, 0}, {.Final = 'Z'}},
    {"PrtSc", {0, 0, 114, 0}, {}},
    {"F1", {59, 84, 94, 104}, {.Final = 'P', .Number = 11, .LinuxConsoleFinal = 'A'}},
    {"F2", {60, 85, 95, 105}, {.Final = 'Q', .Number = 12, .LinuxConsoleFinal = 'B'}},
    {"F3", {61, 86, 96, 106}, {.Final = 'R', .Number = 13, .ShiftedNumber = 25, .LinuxConsoleFinal = 'C'}},
    {"F4", {62, 87, 97, 107}, {.Final = 'S', .Number = 14, .ShiftedNumber = 26, .LinuxConsoleFinal = 'D'}},
    {"F5", {63, 88, 98, 108}, {.Number = 15, .ShiftedNumber = 28, .LinuxConsoleFinal = 'E'}},
    {"F6", {64, 89, 99, 109}, {.Number = 17, .ShiftedNumber = 29}},
    {"F7", {65, 90, 100, 110}, {.Number = 18, .ShiftedNumber = 31}},
    {"F8", {66, 91, 101, 111}, {.Number = 19, .ShiftedNumber = 32}},
    {"F9", {67, 92, 102, 112}, {.Number = 20, .ShiftedNumber = 33}},
    {"F10", {68, 93, 103, 113}, {.Number = 21, .ShiftedNumber = 34}},
    {"F11", {133, 135, 137, 139}, {.Number = 23}},
    {"F12", {134, 136, 138, 140}, {.Number = 24}},
    // Alt+letter or digit: the scan code is the key's place on the keyboard.
    {"Q", {.Alt = 16}, {.Typed = 'q'}},
    {"W", {.Alt = 17}, {.Typed = 'w'}},
    {"E", {.Alt = 18}, {.Typed = 'e'}},
    {"R", {.Alt = 19}, {.Typed = 'r'}},
    {"T", {.Alt = 20}, {.Typed = 't'}},
    {"Y", {.Alt = 21}, {.Typed = 'y'}},
    {"U", {.Alt = 22}, {.Typed = 'u'}},
    {"I", {.Alt = 23}, {.Typed = 'i'}},
    {"O", {.Alt = 24}, {.Typed = 'o'}},
    {"P", {.Alt = 25}, {.Typed = 'p'}},
    {"A", {.Alt = 30}, {.Typed = 'a'}},
    {"S", {.Alt = 31}, {.Typed = 's'}},
    {"D", {.Alt = 32}, {.Typed = 'd'}},
    {"F", {.Alt = 33}, {.Typed = 'f'}},
    {"G", {.Alt = 34}, {.Typed = 'g'}},
    {"H", {.Alt = 35}, {.Typed = 'h'}},
    {"J", {.Alt = 36}, {.Typed = 'j'}},
    {"K", {.Alt = 37}, {.Typed = 'k'}},
    {"L", {.Alt = 38}, {.Typed = 'l'}},
    {"Z", {.Alt = 44}, {.Typed = 'z'}},
    {"X", {.Alt = 45}, {.Typed = 'x'}},
    {"C", {.Alt = 46}, {.Typed = 'c'}},
    {"V", {.Alt = 47}, {.Typed = 'v'}},
    {"B", {.Alt = 48}, {.Typed = 'b'}},
    {"N", {.Alt = 49}, {.Typed = 'n'}},
    {"M", {.Alt = 50}, {.Typed = 'm'}},
    {"1", {.Alt = 120}, {.Typed = '1'}},
    {"2", {.Alt = 121}, {.Typed = '2'}},
    {"3", {.Alt = 122}, {.Typed = '3'}},
    {"4", {.Alt = 123}, {.Typed = '4'}},
    {"5", {.Alt = 124}, {.Typed = '5'}},
    {"6", {.Alt = 125}, {.Typed = '6'}},
    {"7", {.Alt = 126}, {.Typed = '7'}},
    {"8", {.Alt = 127}, {.Typed = '8'}},
    {"9", {.Alt = 128}, {.Typed = '9'}},
    {"0", {.Alt = 129}, {.Typed = '0'}},
    {"-", {.Alt = 130}, {.Typed = '-'}},
    {"=", {.Alt = 131}, {.Typed = '='}},
};

// The key of that name; a name not in the table does not compile where the call
// is a constant.
constexpr const PcKey& KeyNamed(std::string_view name) {
  for (const PcKey& key : kPcKeys) {
    if (key.Name == name) return key;
  }
  throw std::invalid_argument("no such key");
}

// True when some key of the table has this scan code: the key reader gives a code
// for these and drops every other extended key.
constexpr bool IsKnownScanCode(std::uint8_t scanCode) {
  if (scanCode == 0) return false;
  for (const PcKey& key : kPcKeys) {
    const ScanCodes& s = key.Scan;
    if (s.Plain == scanCode || s.Shift == scanCode || s.Ctrl == scanCode || s.Alt == scanCode) return true;
  }
  return false;
}

}  // namespace korvalt

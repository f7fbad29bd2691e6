// A headless screen, scripted keys and a field-input layer wired together by the
// program's own wiring, for tests of the fields and of setup. The screen is recorded
// as it stood when each key was read (so a test can look at a pop-up message or at
// the cursor while a field was being edited).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_layers.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "fields/field_editor.h"
#include "host/clock.h"
#include "host/display.h"
#include "support/cells.h"
#include "support/fixed_clock.h"
#include "support/scripted_keys.h"

namespace korvalt {

constexpr std::size_t kVisibleBytes = kScreenColumns * kScreenRows * 2;

// The visible screen and the cursor at one moment.
struct ScreenShot {
  std::vector<std::uint8_t> Bytes;
  CursorState Cursor;

  // len characters of row from column, as code page 437 bytes.
  std::string Chars(std::uint8_t column, std::uint8_t row, std::size_t len) const {
    std::string text;
    for (std::size_t i = 0; i < len; ++i) text.push_back(static_cast<char>(Bytes[CellOffset(column, row) + 2 * i]));
    return text;
  }
  std::uint8_t Attr(std::uint8_t column, std::uint8_t row) const { return Bytes[CellOffset(column, row) + 1]; }
  // True when the len cells from column all have attribute attr.
  bool AttrsAre(std::uint8_t column, std::uint8_t row, std::size_t len, std::uint8_t attr) const {
    for (std::size_t i = 0; i < len; ++i) {
      if (Bytes[CellOffset(column, row) + 2 * i + 1] != attr) return false;
    }
    return true;
  }
};

struct FieldRig {
  explicit FieldRig(std::string_view script = {}, Display* display = nullptr) : Keys(script) {
    StartLayers(layers, display != nullptr ? *display : headless, Keys, nullptr, clock);
    reader.AfterKeyHook = [this](KeyCode&) { AtKey.push_back(Shot()); };
  }

  ScreenShot Shot() const {
    ScreenShot shot;
    shot.Bytes.assign(screen.Cells.Bytes.begin(), screen.Cells.Bytes.begin() + kVisibleBytes);
    shot.Cursor = screen.Cursor;
    return shot;
  }
  int Beeps() const { return headless.Beeps; }

  HeadlessDisplay headless;
  FixedClock clock{{2026, 12, 20}, {3, 4, 5, 6}};
  ScriptedKeySource Keys;
  TextLayers layers;
  Screen& screen = layers.TextScreen;
  KeyReader& reader = layers.Keys;
  FieldInput& input = layers.Input;
  std::vector<ScreenShot> AtKey;  // the screen when each key read came
};

}  // namespace korvalt

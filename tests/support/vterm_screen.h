// A real terminal emulator (libvterm) for tests: feed it what a program wrote and
// read back its cells, colours (as RGB), cursor and cursor shape. Its palette and
// default colours are the VGA ones, so that colours compare as a PC shows them.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvalt::testing {

// The VGA colours in SGR order (SGR 31 red is index 1, SGR 34 blue index 4).
constexpr std::uint32_t kSgrPaletteAsVga[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

struct ShownCell {
  char32_t Char = U' ';
  std::uint32_t Foreground = 0;
  std::uint32_t Background = 0;
  bool Blink = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::OnTermProp;
    callbacks_.bell = &VtermScreen::OnBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    VTermState* state = vterm_obtain_state(vt_);
    for (int i = 0; i < 16; ++i) {
      VTermColor colour = Rgb(kSgrPaletteAsVga[i]);
      vterm_state_set_palette_color(state, i, &colour);
    }
    VTermColor foreground = Rgb(0xAAAAAA);
    VTermColor background = Rgb(0x000000);
    vterm_state_set_default_colors(state, &foreground, &background);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

  // 1-based, as the program counts.
  ShownCell At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    ShownCell shown;
    shown.Char = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    shown.Foreground = ToRgb(cell.fg);
    shown.Background = ToRgb(cell.bg);
    shown.Blink = cell.attrs.blink != 0;
    return shown;
  }

  // The text of a row, as UTF-32, trailing blanks kept.
  std::u32string Row(int row, int columns) const {
    std::u32string text;
    for (int column = 1; column <= columns; ++column) text += At(row, column).Char;
    return text;
  }

  int CursorRow() const { return CursorPos().row + 1; }
  int CursorColumn() const { return CursorPos().col + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }
  int Bells() const { return bells_; }

 private:
  static VTermColor Rgb(std::uint32_t rgb) {
    VTermColor colour{};
    vterm_color_rgb(&colour, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb));
    return colour;
  }
  std::uint32_t ToRgb(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  }
  VTermPos CursorPos() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
};

}  // namespace korvalt::testing

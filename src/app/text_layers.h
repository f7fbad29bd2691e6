// The text screen, the key reader and the field-input layer over a display, a
// keyboard, a mouse and a clock: wired once here, the same for the program and for
// the tests' field rig.
#pragma once

#include "console/keyboard.h"
#include "console/screen.h"
#include "fields/field_editor.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/key_source.h"
#include "host/mouse_driver.h"

namespace korvalt {

// The layers point at each other: once started they must stay where they are.
struct TextLayers {
  Screen TextScreen;
  KeyReader Keys;
  FieldInput Input;
};

// Wires the layers to the devices (mouse null: none installed) and brings each up
// in turn; what was drawn is shown before every wait for a key.
void StartLayers(TextLayers& layers, Display& out, KeySource& keys, MouseDriver* mouse, Clock& time);

}  // namespace korvalt

/*
 * Connects screen, key reader and field input, setting each layer's pointers before the call that
 * initialises it.
 */
#include "app/text_layers.h"

namespace korvalt {

void StartLayers(TextLayers& layers, Display& out, KeySource& keys, MouseDriver* mouse, Clock& time) {
  layers.TextScreen.Device = &out;
  DetectAdapter(layers.TextScreen);
  layers.Keys.Keys = &keys;
  layers.Keys.Mouse = mouse;
  layers.Keys.Time = &time;
  // Holds the screen by reference, so layers must outlive the last wait for a key.
  layers.Keys.BeforeWait = [&screen = layers.TextScreen] { FlushScreen(screen); };
  InitKeyboard(layers.Keys);
  InitScreenState(layers.TextScreen);
  layers.Input.Out = &layers.TextScreen;
  layers.Input.Keys = &layers.Keys;
  InitFieldSettings(layers.Input);
}

}  // namespace korvalt

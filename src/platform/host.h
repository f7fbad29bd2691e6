// The host services the program runs on, made once by the entry point (the real
// Linux ones) or by a test (fakes), and handed to the program's logic.
#pragma once

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/key_source.h"
#include "platform/mouse_driver.h"

namespace korvalt {

struct Host {
  FileSystem& Files;
  Clock& Time;
  Display& Out;
  KeySource& Keys;
  MouseDriver* Mouse;  // null: no mouse
};

}  // namespace korvalt

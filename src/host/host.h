// The host services the program runs on, made once by the entry point (the real
// Linux ones) or by a test (fakes), and handed to the program's logic.
#pragma once

#include "host/clock.h"
#include "host/display.h"
#include "host/files.h"
#include "host/key_source.h"
#include "host/mouse_driver.h"
#include "host/threads.h"

namespace korvalt {

struct Host {
  FileSystem& Files;
  Clock& Time;
  Display& Out;
  KeySource& Keys;
  MouseDriver* Mouse;          // null: no mouse
  Threads* Workers = nullptr;  // null: the program runs on its one thread
};

}  // namespace korvalt

// The "/SETUP" dialogue: asks for every setting, one screen at a time, and saves
// KORVALT.CFG; an activity log that cannot be found ends it without saving.
#pragma once

#include <string>

#include "config/settings.h"
#include "fields/field_editor.h"
#include "host/clock.h"
#include "host/files.h"

namespace korvalt {

// How setup ended: saved, or stopped on an activity log it could not find.
struct SetupResult {
  bool Saved = false;
  std::string NotFound;  // when stopped: which log was looked for where, for standard error
};

SetupResult RunSetup(Settings& settings, FieldInput& input, FileSystem& files, Clock& clock);

}  // namespace korvalt

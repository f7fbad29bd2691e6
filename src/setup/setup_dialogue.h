// The "/SETUP" dialogue: asks for every setting, one screen at a time, and saves
// KORVALT.CFG; an activity log that cannot be found ends it without saving.
#pragma once

#include "config/settings.h"
#include "fields/field_editor.h"
#include "host/clock.h"
#include "host/files.h"

namespace korvalt {

void RunSetup(Settings& settings, FieldInput& input, FileSystem& files, Clock& clock);

}  // namespace korvalt

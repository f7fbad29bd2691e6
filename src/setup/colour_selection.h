// The colour scheme of the colour bulletins: random colours, or the sysop's own
// choice of each of the thirteen slots against a live preview of a bulletin.
#pragma once

#include "config/settings.h"
#include "fields/field_editor.h"
#include "host/clock.h"

namespace korvalt {

// Asks the random-colours question and, for the answer "N", every colour slot.
// Sets RandomAnswer and all thirteen slots; leaves the screen cleared.
void AskColours(Settings& settings, FieldInput& input, Clock& clock);
// A sample bulletin head and caller row on rows 19 to 22, each piece in its slot's
// colour on black.
void DrawColourPreview(const Settings& settings, Screen& screen);

}  // namespace korvalt

// Start-up work of the host: descriptors 0, 1 and 2 are always open.
#pragma once

namespace korvalt {

// Opens /dev/null as each of standard input, output and error that the program was
// started without (<&- >&- 2>&-, as some daemons and wrappers do), so that no file
// the program opens takes their numbers and nothing meant for standard error (the
// report, the C library, a sanitizer) can land inside a bulletin. Called first thing.
void OpenClosedStandardDescriptors();

}  // namespace korvalt

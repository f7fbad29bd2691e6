// The names of files being written beside the file they will replace, and the
// removal of those whose writer is gone (killed outright, so it could not clean
// up). A name says whose it is: ".<target>.korvalt-<pid>-<start>-<n>", with the
// writer's process start time, so that a later process that got the same pid is
// not taken for the writer.
#pragma once

#include <string>

namespace korvalt {

// A fresh temporary name beside the host path target (unique within this process).
std::string TemporaryNameFor(const std::string& target);

// Removes the temporary files of target whose writer has ended; those of a live
// process stay. Nothing is removed when this process cannot tell (no /proc). A
// failed read of the directory throws RuntimeError at location.
void RemoveAbandonedTemporaries(const std::string& target, std::string_view location);

}  // namespace korvalt

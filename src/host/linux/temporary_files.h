// The names of files being written beside the file they will replace, and the
// clear-up after writers that are gone (killed outright, so they could not clean
// up). A name says whose it is: ".<target>.korvalt-<pid>-<start>-<n>" for a file
// being written, ".<target>.korvalt-old-<pid>-<start>-<n>" for the old file kept
// aside while a commit puts the new one in place, with the writer's process start
// time, so that a later process that got the same pid is not taken for the writer.
//
// Only Korvalt's own leftovers are touched: regular files so named, whose writer
// is gone, owned by this user or by the owner of the target (to whom Korvalt gives
// the files that replace it), and with no other name (a hard link), unless that
// name is the target itself. Every other file stays, whoever named it so.
#pragma once

#include <string>
#include <string_view>

namespace korvalt {

enum class TemporaryKind { Written, OldAside };

// A fresh temporary name beside the host path target (unique within this process).
std::string TemporaryNameFor(const std::string& target, TemporaryKind kind);

// Removes the leftovers of target whose writer has ended; those of a live
// process stay. Nothing is removed when this process cannot tell (no /proc). A
// failed read of the directory throws RuntimeError at location.
void RemoveAbandonedTemporaries(const std::string& target, std::string_view location);

// Where a writer that is gone was stopped in the middle of committing first and
// second as a pair, with first in place and second not (its file still under
// its temporary name), puts the earlier first back from where it was kept aside.
void PutBackUnfinishedPair(const std::string& first, const std::string& second, std::string_view location);

}  // namespace korvalt

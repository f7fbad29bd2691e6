// Threads for work in the background: every signal is blocked in them, so that the
// program's signal handlers (terminal restore, removal of half-written files) always
// run on the main thread.
#pragma once

#include <functional>
#include <thread>

namespace korvalt {

// Starts body on a new thread with every signal blocked. Throws std::system_error,
// as std::thread does, when no thread can be had.
std::thread StartQuietThread(std::function<void()> body);

// How many processors this process may run on (its affinity, as taskset or a
// container's CPU set leave it), at least 1.
unsigned UsableProcessors();

}  // namespace korvalt

// What happens when the program is interrupted: the terminal is put back and every
// file still being written under a temporary name is removed. All state lives in
// fixed static tables that the signal handlers read, so registering is
// async-signal-safe and nothing allocates at interrupt time.
#pragma once

#include <string_view>

struct termios;

namespace korvalt {

// Once at start: SIGINT, SIGTERM, SIGHUP restore the terminal, remove every
// pending file and _exit(128 + signal); fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) restore the terminal and remove pending files, then re-raise.
// An interrupt signal that was ignored at start (nohup) stays ignored.
void InstallInterruptHandlers();
// A file being written under a temporary name: removed if an interrupt comes.
// Fixed table, async-signal-safe; returns a slot (or -1 when the table is full
// or the path is too long to keep).
int RegisterPendingFile(const char* hostPath);
void ForgetPendingFile(int slot);  // -1 is ignored
// What puts the terminal back on an interrupt: bytes written to fd, then the
// saved modes (tcsetattr), when modes is not null. Copied into static storage
// (bytes beyond its 4 KiB are dropped).
void SetTerminalRestore(int fd, const struct termios* modes, std::string_view bytes);
void ClearTerminalRestore();

}  // namespace korvalt

// The configuration: what the sysop sets up and every bulletin run reads back from
// KORVALT.CFG in the current directory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/clock.h"
#include "host/files.h"
#include "text/short_string.h"

namespace korvalt {

// A PC text colour number, foreground on black.
using ColourSlot = std::int16_t;

// The thirteen colour slots, in the order setup asks for them and the file stores them.
enum SlotIndex : std::uint8_t {
  Header,
  Border,
  Usernames,
  NewUser,
  UserFrom,
  Bps,
  Logtime,
  Uploads,
  Downloads,
  Messages,
  Doors,
  Logoff,
  Footer,
  SlotCount
};

// A DOS path as KORVALT.CFG keeps it: at most 30 characters.
using ConfigPath = ShortString<30>;

struct NodeEntry {
  ConfigPath ActivityLogPath;
  ConfigPath BulletinBasePath;
};

// The nodes a configuration holds.
inline constexpr std::size_t kNodeEntries = 3;

// Each text keeps at most its ShortString's length, in the file as in memory.
struct Settings {
  ShortString<20> BbsName;
  std::uint16_t NodeCount = 0;
  std::array<NodeEntry, kNodeEntries> Nodes{};
  ShortString<1> RandomAnswer;
  std::array<ColourSlot, SlotCount> Colours{};
};

// Fills settings from KORVALT.CFG; file errors throw RuntimeError (2 missing, 106 a bad number line).
void LoadSettings(Settings& settings, FileSystem& files);
// Replaces KORVALT.CFG atomically with settings.
void SaveSettings(const Settings& settings, FileSystem& files);
// Waits for, then holds, the directory that holds KORVALT.CFG: a run or setup
// holds it for its whole length, so that two in one directory never interleave.
std::unique_ptr<DirectoryLock> LockConfigDirectory(FileSystem& files);
// Clears what a setup killed outright left of KORVALT.CFG (see FileSystem::ClearLeftovers).
void ClearConfigLeftovers(FileSystem& files);
// All thirteen slots random 1..7, the generator seeded from the time of day.
void DrawRandomColours(Settings& settings, Clock& clock);

}  // namespace korvalt

/*
 * Looks up each key by name and compares its scan code under no modifier, Shift, Ctrl and Alt with
 * a table kept here, so a slip in the key table cannot hide by being copied.
 */
#include "keys/pc_keys.h"

#include <gtest/gtest.h>

namespace korvalt {
namespace {

// The key table's scan codes as the PC BIOS lists them, written apart from it.
TEST(PcKeys, NamedKeysHaveThePcScanCodes) {
  struct Row {
    const char* Name;
    int Plain, Shift, Ctrl, Alt;
  };
  // A 0 is checked like any other value: Up with Ctrl must give 0. F1 to F10 run on without gaps,
  // 59 to 68 plain and 84 to 93 with Shift, but F11 and F12 start again at 133 and go up in pairs.
  const Row rows[] = {
      {"Up", 72, 72, 0, 0},     {"Down", 80, 80, 0, 0},    {"Right", 77, 77, 116, 0},   {"Left", 75, 75, 115, 0},
      {"Home", 71, 71, 119, 0}, {"End", 79, 79, 117, 0},   {"PgUp", 73, 73, 132, 0},    {"PgDn", 81, 81, 118, 0},
      {"Ins", 82, 82, 0, 0},    {"Del", 83, 83, 0, 0},     {"Shift-Tab", 15, 15, 0, 0}, {"PrtSc", 0, 0, 114, 0},
      {"F1", 59, 84, 94, 104},  {"F2", 60, 85, 95, 105},   {"F3", 61, 86, 96, 106},     {"F4", 62, 87, 97, 107},
      {"F5", 63, 88, 98, 108},  {"F6", 64, 89, 99, 109},   {"F7", 65, 90, 100, 110},    {"F8", 66, 91, 101, 111},
      {"F9", 67, 92, 102, 112}, {"F10", 68, 93, 103, 113}, {"F11", 133, 135, 137, 139}, {"F12", 134, 136, 138, 140},
      {"Q", 0, 0, 0, 16},       {"P", 0, 0, 0, 25},        {"A", 0, 0, 0, 30},          {"L", 0, 0, 0, 38},
      {"Z", 0, 0, 0, 44},       {"M", 0, 0, 0, 50},        {"1", 0, 0, 0, 120},         {"0", 0, 0, 0, 129},
      {"=", 0, 0, 0, 131},
  };
  for (const Row& row : rows) {
    const ScanCodes& scan = KeyNamed(row.Name).Scan;
    EXPECT_EQ(row.Plain, scan.With(Modifier::None)) << row.Name;
    EXPECT_EQ(row.Shift, scan.With(Modifier::Shift)) << row.Name;
    EXPECT_EQ(row.Ctrl, scan.With(Modifier::Ctrl)) << row.Name;
    EXPECT_EQ(row.Alt, scan.With(Modifier::Alt)) << row.Name;
  }
}

}  // namespace
}  // namespace korvalt

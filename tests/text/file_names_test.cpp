/*
 * Takes DOS paths apart and compares the five results for each path from one table, then tries
 * unknown part kinds and an overlong directory. The table expects a name cut to 8 characters and
 * an extension to 4, its dot included.
 */
#include "text/file_names.h"

#include <gtest/gtest.h>

namespace korvalt {
namespace {

TEST(FileNames, PathsTakenApart) {
  struct Case {
    const char* Path;
    const char* Directory;
    const char* Name;
    const char* Extension;
    const char* Drive;
    const char* DirectoryWithoutDrive;
  };
  // The extension starts at the first dot, so A.B.C gives A and .B.C. A drive is one character
  // before the colon, so AB: counts as directory text.
  const Case cases[] = {
      {"C:\\LOGS\\ACTIVITY.001", "C:\\LOGS\\", "ACTIVITY", ".001", "C", "\\LOGS"},
      {"c:\\activity.001", "c:\\", "activity", ".001", "C", "\\"},
      {"C:\\LOGS\\", "C:\\LOGS\\", "", "", "C", "\\LOGS"},
      {"C:\\LOGS", "C:\\", "LOGS", "", "C", "\\"},
      {"\\LOGS\\ACTIVITY.001", "\\LOGS\\", "ACTIVITY", ".001", "", "\\LOGS"},
      {"ACTIVITY.001", "", "ACTIVITY", ".001", "", ""},
      {"C:FILE.TXT", "C:", "FILE", ".TXT", "C", ""},
      {"A.B.C", "", "A", ".B.C", "", ""},
      {"LONGFILENAME.TEXT1", "", "LONGFILE", ".TEX", "", ""},
      {"D:/bbs/bull1.bbs", "D:/bbs/", "bull1", ".bbs", "D", "/bbs"},
      {"\\\\", "\\\\", "", "", "", "\\"},
      {"", "", "", "", "", ""},
      {"1:X", "1:", "X", "", "1", ""},
      {"AB:X", "AB:", "X", "", "", "AB:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Directory, PathPart(c.Path, DirectoryPart)) << c.Path;
    EXPECT_EQ(c.Name, PathPart(c.Path, NamePart)) << c.Path;
    EXPECT_EQ(c.Extension, PathPart(c.Path, ExtensionPart)) << c.Path;
    EXPECT_EQ(c.Drive, DriveLetter(c.Path)) << c.Path;
    EXPECT_EQ(c.DirectoryWithoutDrive, DirWithoutDrive(c.Path)) << c.Path;
  }
  // A kind that is none of the three parts gives empty text.
  for (std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{4}, std::uint8_t{255}})
    EXPECT_EQ("", PathPart("C:\\LOGS\\A.001", kind));
}

TEST(FileNames, TheDirectoryKeepsAtMost67Characters) {
  std::string directory = "C:\\" + std::string(70, 'D') + "\\";
  // The directory has 3 + 70 + 1 = 74 characters; the 67 kept lose the closing backslash, yet the
  // name is still found behind it.
  EXPECT_EQ(directory.substr(0, 67), PathPart(directory + "NAME.EXT", DirectoryPart));
  EXPECT_EQ("C", DriveLetter(directory + "NAME.EXT"));
  EXPECT_EQ("NAME", PathPart(directory + "NAME.EXT", NamePart));
}

}  // namespace
}  // namespace korvalt

/*
 * Checks that a directory walk hands its visitor the names and keeps three outcomes apart: the
 * normal end, a directory that is not there (false) and a read that fails partway (an error with a
 * code). For the last, FailingReader stands in for readdir and takes its instructions from two
 * globals, which the test sets before each walk.
 */
#include "host/linux/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "support/error_of.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

// readdir promises no order, so the names are sorted by byte value: '.' first, then upper case,
// then lower case.
std::vector<std::string> SortedNames(const std::string& directory) {
  std::vector<std::string> names;
  EXPECT_TRUE(VisitDirectoryNames(directory, "C:\\BBS", [&](std::string_view name) { names.emplace_back(name); }));
  std::sort(names.begin(), names.end());
  return names;
}

// readdir for goodReads entries, then a failure with failingErrno.
int goodReads = 0;
int failingErrno = 0;
dirent* FailingReader(DIR* listing) {
  // The value before the decrement decides: from 1, the first call reads a real entry and the
  // second fails.
  if (goodReads-- > 0) return readdir(listing);
  errno = failingErrno;
  return nullptr;
}

TEST(DirectoryListing, VisitsEveryName) {
  TempTree tree;
  tree.WriteFile("activity.001", "");
  tree.MakeDirectory("Logs");
  EXPECT_EQ((std::vector<std::string>{".", "..", "Logs", "activity.001"}), SortedNames(tree.Root()));
  EXPECT_FALSE(VisitDirectoryNames(tree.Path("missing"), "C:\\BBS", [](std::string_view) {}));
}

// What the visitor leaves in errno (a failed stat of a name, say) is no failure of
// the listing.
TEST(DirectoryListing, AnErrnoLeftByTheVisitorIsNotAReadFailure) {
  TempTree tree;
  tree.WriteFile("a", "");
  tree.WriteFile("b", "");
  int visited = 0;
  VisitDirectoryNames(tree.Root(), "C:\\BBS", [&](std::string_view) {
    ++visited;
    errno = ENOENT;
  });
  // The four are ".", "..", a and b.
  EXPECT_EQ(4, visited);
}

TEST(DirectoryListing, AFailedReadIsAnErrorWithItsCodeNotTheEnd) {
  TempTree tree;
  tree.WriteFile("activity.001", "");
  const std::pair<int, int> cases[] = {{EOVERFLOW, 75}, {EIO, DosError::kReadFault}, {ENOENT, DosError::kPathNotFound}};
  for (const auto& [err, code] : cases) {
    SCOPED_TRACE(err);
    // Set again for each case, because the walk before it left the count below zero.
    goodReads = 1;
    failingErrno = err;
    EXPECT_EQ(std::to_string(code) + " at C:\\BBS\\ACTIVITY.001", ErrorOf([&] {
                VisitDirectoryNames(
                    tree.Root(), "C:\\BBS\\ACTIVITY.001", [](std::string_view) {}, FailingReader);
              }))
        << "a failure is not taken for the end of the directory";
  }
}

}  // namespace
}  // namespace korvalt

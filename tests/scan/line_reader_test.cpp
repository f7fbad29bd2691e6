/*
 * Closes a reader while "two" is still unread, so the false that follows comes from Close and not
 * from the end of the text.
 */
#include "scan/line_reader.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/piece_input.h"

namespace korvalt {
namespace {

TEST(LineReader, ClosedReaderHasNoMoreLines) {
  LineReader reader(std::make_unique<PieceInput>("one\ntwo\n", 100));
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line, 80));
  EXPECT_EQ("one", line);
  reader.Close();
  EXPECT_FALSE(reader.ReadLine(line, 80));
}

}  // namespace
}  // namespace korvalt

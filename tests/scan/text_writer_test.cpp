#include "scan/text_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace korvalt {
namespace {

// Keeps what was written and whether it was committed.
struct Recorded {
  std::string Bytes;
  int Commits = 0;
};

class RecordingOutput final : public OutputFile {
 public:
  explicit RecordingOutput(Recorded& record) : record_(record) {}
  void Write(const char* data, std::size_t size) override { record_.Bytes.append(data, size); }
  void Commit() override { ++record_.Commits; }

 private:
  Recorded& record_;
};

TEST(TextWriter, WritesLinesWithCrLfAndCommitsOnClose) {
  Recorded record;
  {
    TextWriter writer(std::make_unique<RecordingOutput>(record));
    writer.Write("Node ");
    writer.WriteLine("1");
    writer.WriteLine("");
    std::string big(3 << 20, '\xCD');
    writer.Write(big);
    writer.WriteLine("end");
    EXPECT_EQ(0, record.Commits);
    writer.Close();
    writer.Close();
  }
  EXPECT_EQ(1, record.Commits);
  EXPECT_EQ("Node 1\r\n\r\n" + std::string(3 << 20, '\xCD') + "end\r\n", record.Bytes);
}

TEST(TextWriter, WithoutCloseNothingIsCommitted) {
  Recorded record;
  {
    TextWriter writer(std::make_unique<RecordingOutput>(record));
    writer.WriteLine("half a bulletin");
  }
  EXPECT_EQ(0, record.Commits);
}

// Text built in place and written whole, past the room it starts with, goes into
// the held text after what it held; its size is kept at each flush.
TEST(TextWriter, HeldTextGrowsToTakeWhatIsWritten) {
  HeldText text;
  {
    TextWriter writer(text);
    writer.WriteLine("Node 1");
    writer.Flush();
    EXPECT_EQ("Node 1\r\n", text.View());
  }
  {
    TextWriter writer(text);  // appends
    for (int i = 0; i < 600; ++i) {
      char* room = writer.Room(TextWriter::kMostRoom);
      std::fill_n(room, 1000, static_cast<char>('a' + i % 26));
      writer.Wrote(1000);
    }
    writer.Write(std::string(3 << 20, '\xCD'));
    writer.WriteLine("end");
  }
  std::string expected = "Node 1\r\n";
  for (int i = 0; i < 600; ++i) expected.append(1000, static_cast<char>('a' + i % 26));
  expected += std::string(3 << 20, '\xCD') + "end\r\n";
  EXPECT_EQ(expected, text.View());
}

}  // namespace
}  // namespace korvalt

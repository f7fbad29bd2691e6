#include "scan/text_writer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvalt

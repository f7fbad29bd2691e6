/*
 * Checks that rows pushed through RowsBehind reach both bulletins just as direct calls of
 * WriteCallerRow write them, with a thread granted and with it refused. Each test sets up two text
 * writers over files in memory, joins them in a BulletinWriter and pushes numbered calls. Drain
 * comes before the files are closed and compared; one test leaves it out to exercise stopping
 * early.
 */
#include "bulletins/rows_behind.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_error.h"
#include "support/error_of.h"
#include "support/faulty_files.h"
#include "support/memory_files.h"
#include "support/test_threads.h"

namespace korvalt {
namespace {

// The number in the name makes each row distinct, so a lost or swapped row shows in the
// comparison. The remainder keeps Uploads within 16 bits for the 100000 calls below.
CallRecord Call(int number) {
  CallRecord call;
  call.UserName.Assign("CALLER " + std::to_string(number));
  call.Uploads = static_cast<std::int16_t>(number % 1000);
  return call;
}

// Holds the tables that a BulletinWriter only points to, so it is declared before the writer and
// outlives it.
struct Rig {
  AnsiColourTable Ansi;
  std::array<ColourSlot, SlotCount> Colours{3, 1, 2, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6};
  Rig() { BuildAnsiColourTable(Ansi); }
};

// With a thread for the rows, and with the host refusing it.
constexpr unsigned kGranted = UINT_MAX;
// Refuses from the first start on, so no thread ever runs.
constexpr unsigned kRefused = 1;

TEST(RowsBehind, WritesEveryRowInOrderAsWrittenAtOnce) {
  Rig rig;
  MemoryFileSystem atOnce;
  {
    TextWriter plain(atOnce.Create("B.BBS", false));
    TextWriter colour(atOnce.Create("B.SCR", false));
    BulletinWriter writer{&plain, &colour, &rig.Ansi, &rig.Colours, {}, {}};
    for (int i = 0; i < 5003; ++i) WriteCallerRow(writer, Call(i));
    plain.Close();
    colour.Close();
  }
  for (unsigned refuseFrom : {kGranted, kRefused}) {
    SCOPED_TRACE(refuseFrom == kGranted ? "written behind" : "no thread");
    MemoryFileSystem behind;
    TestThreads threads(refuseFrom);
    TextWriter plain(behind.Create("B.BBS", false));
    TextWriter colour(behind.Create("B.SCR", false));
    BulletinWriter writer{&plain, &colour, &rig.Ansi, &rig.Colours, {}, {}};
    {
      // The inner block ends the life of rows before the text writers it feeds are closed.
      RowsBehind rows(writer, threads);
      for (int i = 0; i < 5000; ++i) rows.Push(Call(i));
      rows.Drain();
      for (int i = 5000; i < 5003; ++i) rows.Push(Call(i));  // a second run after Drain
      rows.Drain();
    }
    plain.Close();
    colour.Close();
    // Shows that each round took the path it names; otherwise both could pass without a thread.
    EXPECT_EQ(refuseFrom == kGranted ? 1u : 0u, threads.Started);
    // A plain row takes 76 bytes, so 5003 rows make 380228. This catches missing rows even if both
    // ways lost the same ones.
    EXPECT_EQ(5003u * 76u, behind.Files["B.BBS"].size());
    EXPECT_TRUE(atOnce.Files["B.BBS"] == behind.Files["B.BBS"]);
    EXPECT_TRUE(atOnce.Files["B.SCR"] == behind.Files["B.SCR"]);
  }
}

TEST(RowsBehind, AWriteErrorIsRaisedByPushOrDrain) {
  Rig rig;
  for (unsigned refuseFrom : {kGranted, kRefused}) {
    SCOPED_TRACE(refuseFrom == kGranted ? "written behind" : "no thread");
    TestThreads threads(refuseFrom);
    MemoryFileSystem disk;
    FaultyFileSystem files(disk);
    // A disk that fills up after about 1 MiB of the plain bulletin.
    files.Add({.Operation = FileOperation::Write, .Nth = 16, .Code = DosError::kWriteFault, .Name = "FULL.BBS"});
    TextWriter plain(files.Create("FULL.BBS", false));
    TextWriter colour(files.Create("FULL.SCR", false));
    BulletinWriter writer{&plain, &colour, &rig.Ansi, &rig.Colours, {}, {}};
    RowsBehind rows(writer, threads);
    EXPECT_EQ("101 at FULL.BBS", ErrorOf([&] {
                // 100000 rows of 76 bytes are about 7.6 million, far past the failing write. The
                // error may come out of a later Push or only out of Drain, so both stand inside
                // ErrorOf.
                for (int i = 0; i < 100000; ++i) rows.Push(Call(i));
                rows.Drain();
              })) << "the write error was not lost";
  }
}

TEST(RowsBehind, StoppingWithoutDrainLeavesNothingRunning) {
  Rig rig;
  MemoryFileSystem files;
  TextWriter plain(files.Create("B.BBS", false));
  TextWriter colour(files.Create("B.SCR", false));
  BulletinWriter writer{&plain, &colour, &rig.Ansi, &rig.Colours, {}, {}};
  TestThreads threads;
  for (int run = 0; run < 10; ++run) {
    // Destroyed each round without Drain, after 0 to 6300 rows. The next round uses the same
    // writer, so a thread still running would write into it alongside the new one.
    RowsBehind rows(writer, threads);
    for (int i = 0; i < run * 700; ++i) rows.Push(Call(i));
  }
}

}  // namespace
}  // namespace korvalt

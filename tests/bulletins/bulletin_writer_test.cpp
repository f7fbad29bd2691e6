/*
 * Checks the bulletin text byte by byte, in the plain and the colour form. Write sets up a
 * BulletinWriter over two files in memory, lets a test's function write through it and returns
 * both texts. Two tests cover a whole bulletin, and the others take single parts: title, caller's
 * row, no-calls line and totals. The row gets the most cases, as its columns have fixed widths,
 * its texts and numbers are cut to fit, and its escapes depend on thirteen colour slots.
 */
#include "bulletins/bulletin_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/memory_files.h"

namespace korvalt {
namespace {

const std::string E = "\x1B";

struct Bulletin {
  std::string Plain;
  std::string Colour;
};

// Writes through a BulletinWriter into two in-memory files and returns their bytes.
Bulletin Write(const std::function<void(BulletinWriter&)>& body,
               std::array<ColourSlot, SlotCount> colours = {3, 1, 2, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6}) {
  // The default colours by slot are title 3, rules 1, name 2, new-user mark 4, place 5, speed 6,
  // both times 7, uploads 1, downloads 2, messages 3, doors 4, logoff code 5, and 6 for the totals
  // and the no-calls line. No two neighbours are alike, so an escape taken from the next slot
  // shows up in the text.
  MemoryFileSystem files;
  AnsiColourTable ansi;
  BuildAnsiColourTable(ansi);
  {
    TextWriter plain(files.Create("B.BBS", false));
    TextWriter colour(files.Create("B.SCR", false));
    // The writer gets pointers to the text writers, the table and the colours, so all of them have
    // to live until body returns.
    BulletinWriter writer{&plain, &colour, &ansi, &colours, {}, {}};
    body(writer);
    // Both files are finished before they are read back below, so the result is all that body
    // wrote.
    plain.Close();
    colour.Close();
  }
  return Bulletin{files.Files["B.BBS"], files.Files["B.SCR"]};
}

// The place starts with a blank, which is part of its column and keeps it apart from the mark. The
// mark is not set, and the row then shows a blank for it.
CallRecord JohnSmith() {
  CallRecord call;
  call.UserName.Assign("JOHN SMITH");
  call.UserFrom.Assign(" DALLAS, TX");
  call.Speed.Assign("9600");
  call.TimeOn.Assign("14:02");
  call.TimeOff.Assign("14:12");
  call.Downloads = 1;
  call.Messages = 1;
  call.Doors = 1;
  call.LogoffCode.Assign("Norm");
  return call;
}

// The totals agree with the one call of JohnSmith: one login, download, message and door.
NodeTotals ExampleTotals() {
  NodeTotals totals;
  totals.Logins = 1;
  totals.Downloads = 1;
  totals.Messages = 1;
  totals.Doors = 1;
  return totals;
}

// The table has its own order and does not follow the ANSI numbers: 1 gives 34, 4 gives 31, and
// both 3 and 10 give 36. Entry 0 is empty, which is why a slot set to 0 writes no escape. The
// entries from 8 up are fixed here as they stand, and the tests of the row rely on some of them.
TEST(BulletinWriter, AnsiTableAsStated) {
  AnsiColourTable ansi;
  BuildAnsiColourTable(ansi);
  const char* expected[] = {"",          "[1;34;40m", "[1;32;40m", "[1;36;40m", "[1;31;40m", "[1;35;40m",
                            "[1;33;40m", "[1;37;40m", "[1;30;40m", "[1;29;40m", "[1;36;40m", "[1;30;40m",
                            "[1;40;40m", "[1;41;40m", "[1;42;40m", "[1;43;40m"};
  EXPECT_EQ("", ansi[0].View());
  for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(E + expected[i], ansi[i].View()) << i;
}

// The plain text is not just the colour text without its escapes: the heading has "Ul" where the
// colour file has "UL", and the rule above the totals is 78 characters long, not 79. In the row
// the name is filled with dots to 20 places, and the place with blanks to 15.
TEST(BulletinWriter, WholeExampleBulletinPlain) {
  Bulletin b = Write([](BulletinWriter& w) {
    WriteHead(w, RunMode::Yesterday, "MY BBS", ReportDate{14, 3, 1995});
    WriteCallerRow(w, JohnSmith());
    WriteTotals(w, 1, ExampleTotals());
  });
  const std::string expected =
      " Korvalt 3.0  Checks Activity On MY BBS at 14-3-1995\r\n"
      "-------------------------------------------------------------------------------\r\n"
      "Name                  From           Bps  On    Off   Ul Dl Mess Door LogOff\r\n"
      "===============================================================================\r\n"
      "JOHN SMITH..........  DALLAS, TX     9600 14:02 14:12  0  1    1    1 Norm\r\n"
      "------------------------------------------------------------------------------\r\n"
      "Stats for Node : 1\r\n"
      "Logins    :   1  TomCat UL - OK :   0  Sysop paged    :   0\r\n"
      "Uploads   :   0  TomCat UL - BAD:   0  DOORS entered  :   1\r\n"
      "Downloads :   1  TomCat DL - OK :   0\r\n"
      "Messages  :   1  TomCat DL - BAD:   0\r\n";
  EXPECT_EQ(expected, b.Plain);
}

// The title carries its escape twice, before the name part and again before the date. The blank in
// place of a new-user mark has no escape and stays in the name's colour. Both times share one
// escape, and the totals have a single one before their first line.
TEST(BulletinWriter, WholeExampleBulletinColour) {
  Bulletin b = Write([](BulletinWriter& w) {
    WriteHead(w, RunMode::Yesterday, "MY BBS", ReportDate{14, 3, 1995});
    WriteCallerRow(w, JohnSmith());
    WriteTotals(w, 1, ExampleTotals());
  });
  const std::string single(79, '\xC4');
  const std::string dbl(79, '\xCD');
  const std::string expected =
      E + "[1;36;40m Korvalt 3.0  Checks Activity On MY BBS" + E + "[1;36;40m at 14-3-1995\r\n" +        //
      E + "[1;34;40m" + single + "\r\n" +                                                                //
      E + "[1;36;40mName                  From           Bps  On    Off   UL Dl Mess Door LogOff\r\n" +  //
      E + "[1;34;40m" + dbl + "\r\n" +                                                                   //
      E + "[1;32;40mJOHN SMITH.......... " + E + "[1;35;40m DALLAS, TX    " + E + "[1;33;40m 9600" + E +
      "[1;37;40m 14:02 14:12" + E + "[1;34;40m  0" + E + "[1;32;40m  1" + E + "[1;36;40m    1" + E + "[1;31;40m    1" +
      E + "[1;35;40m Norm\r\n" +           //
      E + "[1;34;40m" + single + "\r\n" +  //
      E +
      "[1;33;40mStats for Node : 1\r\n"
      "Logins    :   1  TomCat UL - OK :   0  Sysop paged    :   0\r\n"
      "Uploads   :   0  TomCat UL - BAD:   0  DOORS entered  :   1\r\n"
      "Downloads :   1  TomCat DL - OK :   0\r\n"
      "Messages  :   1  TomCat DL - BAD:   0\r\n";
  EXPECT_EQ(expected, b.Colour);
}

TEST(BulletinWriter, TitleEndingsByMode) {
  struct Case {
    RunMode Mode;
    std::string Plain;
    std::string Colour;
  };
  // A word that is not known gets the title of yesterday's run. For the complete log the endings
  // differ: the colour title has a dash before it and the plain one has none.
  const Case cases[] = {
      {RunMode::Yesterday, " at 31-12-2025", " at 31-12-2025"},
      {RunMode::OtherWord, " at 31-12-2025", " at 31-12-2025"},
      {RunMode::Today, " - so far today", " - so far today"},
      {RunMode::All, " Complete log", " - Complete log"},
  };
  for (const Case& c : cases) {
    Bulletin b = Write([&](BulletinWriter& w) { WriteHead(w, c.Mode, "A LONG BBS NAME HERE", {31, 12, 2025}); });
    EXPECT_EQ(" Korvalt 3.0  Checks Activity On A LONG BBS NAME HERE" + c.Plain + "\r\n",
              b.Plain.substr(0, b.Plain.find("\r\n") + 2));
    EXPECT_EQ(
        E + "[1;36;40m Korvalt 3.0  Checks Activity On A LONG BBS NAME HERE" + E + "[1;36;40m" + c.Colour + "\r\n",
        b.Colour.substr(0, b.Colour.find("\r\n") + 2));
  }
}

// Numbers are right-aligned and, when too wide, keep their leading characters: 1000 uploads show
// as "100" and -32768 doors as "-3276", while 25152 messages just fit in five. No blank is put
// between columns, so full ones run together. The line is always 74 characters and a line end, 76
// bytes.
TEST(BulletinWriter, RowColumnsCutAndAligned) {
  CallRecord call = JohnSmith();
  call.UserName.Assign("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  call.NewUserMark = '*';
  call.UserFrom.Assign(" A PLACE FAR TOO LONG");
  call.Uploads = 1000;
  call.Downloads = -5;
  call.Messages = 25152;
  call.Doors = -32768;
  Bulletin b = Write([&](BulletinWriter& w) { WriteCallerRow(w, call); });
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRST* A PLACE FAR TO 9600 14:02 14:12100 -525152-3276 Norm\r\n", b.Plain);
  EXPECT_EQ(76u, b.Plain.size());
  EXPECT_NE(std::string::npos, b.Colour.find("ABCDEFGHIJKLMNOPQRST" + E + "[1;31;40m*" + E + "[1;35;40m A PLACE"));
}

TEST(BulletinWriter, NameOfTwentyGetsNoDot) {
  CallRecord call = JohnSmith();
  call.UserName.Assign("ABCDEFGHIJKLMNOPQRST");
  Bulletin b = Write([&](BulletinWriter& w) { WriteCallerRow(w, call); });
  // The two blanks after the name are the empty mark and the place's own first character, so the
  // 32 characters compared are 20 + 1 + 11.
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRST  DALLAS, TX", b.Plain.substr(0, 32));
}

// A caller row's fields as the scanner hands them over.
struct RowFields {
  std::string Name;
  char Mark;
  std::string From, Speed, On, Off;
  std::int16_t Uploads, Downloads, Messages, Doors;
  std::string Code;
};

// Sets each field that the row shows. The record is reused from row to row, so a field left out
// here would keep the value of the row before.
void Fill(CallRecord& call, const RowFields& f) {
  call.UserName.Assign(f.Name);
  call.NewUserMark = f.Mark;
  call.UserFrom.Assign(f.From);
  call.Speed.Assign(f.Speed);
  call.TimeOn.Assign(f.On);
  call.TimeOff.Assign(f.Off);
  call.Uploads = f.Uploads;
  call.Downloads = f.Downloads;
  call.Messages = f.Messages;
  call.Doors = f.Doors;
  call.LogoffCode.Assign(f.Code);
}

// Awkward rows and their plain lines, written in this order through one record
// that is reused as the scanner reuses it, so a longer text before a shorter one
// must leave nothing behind. The columns, 74 characters: name 20, mark 1, place
// 15, speed 5, on 6, off 6, uploads 3, downloads 3, messages 5, doors 5, code 5.
struct RowCase {
  RowFields Fields;
  std::string Plain;
};
// In the first row "14:02:33" is cut to six characters, "14:02:", 32767 to "327" and -10000 to
// "-1000". The second row is empty after that long one, so any text left in the record would show
// among its dots and blanks. In the third, "999100" is 999 uploads followed by 1000 downloads cut
// to "100". Widths just below, at and above the limit are mixed on purpose of the columns' edges:
// names of 19, 20 and 21 characters are all here.
const RowCase kAwkwardRows[] = {
    {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!", '*', " 123456789012345678901234567890123456", "LOCA", "14:02:33",
      "23:59:59", 32767, -32768, -32768, -10000, "Auto"},
     "ABCDEFGHIJKLMNOPQRST* 12345678901234 LOCA14:02:23:59:327-32-3276-1000 Auto\r\n"},
    {{"", ' ', "", "", "", "", 0, 0, 0, 0, ""},
     "....................                                   0  0    0    0     \r\n"},
    {{"ABCDEFGHIJKLMNOPQRS", ' ', " 1234567890123", "3", "1234567", "14:12", 999, 1000, 9999, 10000, "DR"},
     "ABCDEFGHIJKLMNOPQRS.  1234567890123     3123456 14:12999100 999910000   DR\r\n"},
    {{"ABCDEFGHIJKLMNOPQRST", '*', " 12345678901234", "12", "123456", "1", -1, -99, -9999, 12345, "DROP"},
     "ABCDEFGHIJKLMNOPQRST* 12345678901234   12123456     1 -1-99-999912345 DROP\r\n"},
    {{"ABCDEFGHIJKLMNOPQRSTU", ' ', " 123456789012345", "300", "", "23:59:59", -100, 100, 10, -10, "Norm"},
     "ABCDEFGHIJKLMNOPQRST  12345678901234  300      23:59:-10100   10  -10 Norm\r\n"},
    {{"A", ' ', " ", "9600", "0:00", "0:01", 9, 99, 100, 1000, "Exed"},
     "A...................                 9600  0:00  0:01  9 99  100 1000 Exed\r\n"},
    {{"J", '*', " X", "1", "1", "1", 10, -10, -100, -1000, "N"},
     "J...................* X                 1     1     1 10-10 -100-1000    N\r\n"},
};

// A plain row line with the escapes of Write's default colours put in front of
// its columns, as the colour file carries it.
std::string InDefaultColours(const std::string& plain) {
  // The pieces are cut by position, so the line must have the full 74 characters. Both times are
  // one piece of 12, as they share a colour slot. The line end is not part of any piece and is
  // added again at the end.
  const std::string name = plain.substr(0, 20), mark = plain.substr(20, 1), from = plain.substr(21, 15),
                    speed = plain.substr(36, 5), times = plain.substr(41, 12), uploads = plain.substr(53, 3),
                    downloads = plain.substr(56, 3), messages = plain.substr(59, 5), doors = plain.substr(64, 5),
                    code = plain.substr(69, 5);
  // A blank mark goes in without an escape; just a "*" gets the colour of its slot.
  return E + "[1;32;40m" + name + (mark == "*" ? E + "[1;31;40m*" : mark) + E + "[1;35;40m" + from + E + "[1;33;40m" +
         speed + E + "[1;37;40m" + times + E + "[1;34;40m" + uploads + E + "[1;32;40m" + downloads + E + "[1;36;40m" +
         messages + E + "[1;31;40m" + doors + E + "[1;35;40m" + code + "\r\n";
}

TEST(BulletinWriter, AwkwardRowsInBothFiles) {
  Bulletin b = Write([](BulletinWriter& w) {
    // One record for all rows, declared outside the loop: a new one for each row would hide text
    // left over from the row before.
    CallRecord call;
    for (const RowCase& row : kAwkwardRows) {
      Fill(call, row.Fields);
      WriteCallerRow(w, call);
    }
  });
  std::string plain;
  std::string colour;
  for (const RowCase& row : kAwkwardRows) {
    // Checks the table itself first: a row of another length would be cut in the wrong places by
    // InDefaultColours, and the failure would seem to lie in the writer.
    ASSERT_EQ(76u, row.Plain.size()) << row.Plain;
    plain += row.Plain;
    colour += InDefaultColours(row.Plain);
  }
  EXPECT_EQ(plain, b.Plain);
  EXPECT_EQ(colour, b.Colour);
}

TEST(BulletinWriter, RowEscapesFollowEachColourSetting) {
  struct Case {
    std::array<ColourSlot, SlotCount> Colours;
    char Mark;
    std::string Colour;
  };
  const std::string grey = E + "[1;37;40m";
  // In the first case the place has colour 8 and so 30. The speed after it has -1, writes no
  // escape and goes on in the place's colour. The times have 15 and so 43, downloads 9 and so 29,
  // doors 12 and so 40. In the last case the mark has colour 4, but it is blank, so the name's
  // escape is the only one in the row.
  const Case cases[] = {
      // Slots without an entry (0, negative, above 15) write nothing; 8, 9, 12 and 15 are entries.
      {{3, 1, 0, 16, 8, -1, 15, 0, 9, 0, 12, 200, 6},
       '*',
       "ABCDEFGHIJKLMNOPQRST*" + E + "[1;30;40m 12345678901234   12" + E + "[1;43;40m123456     1 -1" + E +
           "[1;29;40m-99-9999" + E + "[1;40;40m12345 DROP\r\n"},
      {{3, 1, 0, 16, 8, -1, 15, 0, 9, 0, 12, 200, 6},
       ' ',
       "ABCDEFGHIJKLMNOPQRST " + E + "[1;30;40m 12345678901234   12" + E + "[1;43;40m123456     1 -1" + E +
           "[1;29;40m-99-9999" + E + "[1;40;40m12345 DROP\r\n"},
      // One colour for every slot: the escape comes again at each column all the same.
      {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
       '*',
       grey + "ABCDEFGHIJKLMNOPQRST" + grey + "*" + grey + " 12345678901234" + grey + "   12" + grey + "123456     1" +
           grey + " -1" + grey + "-99" + grey + "-9999" + grey + "12345" + grey + " DROP\r\n"},
      {{0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       ' ',
       E + "[1;32;40mABCDEFGHIJKLMNOPQRST  12345678901234   12123456     1 -1-99-999912345 DROP\r\n"},
  };
  for (const Case& c : cases) {
    RowFields fields = {
        "ABCDEFGHIJKLMNOPQRST", c.Mark, " 12345678901234", "12", "123456", "1", -1, -99, -9999, 12345, "DROP"};
    Bulletin b = Write(
        [&](BulletinWriter& w) {
          CallRecord call;
          Fill(call, fields);
          WriteCallerRow(w, call);
          // The same row again must give the same bytes: an escape may not be left out because the
          // colour was already set by the line before.
          WriteCallerRow(w, call);
        },
        c.Colours);
    std::string plain =
        std::string("ABCDEFGHIJKLMNOPQRST") + c.Mark + " 12345678901234   12123456     1 -1-99-999912345 DROP\r\n";
    // The colours have no effect on the plain file, so one text serves every case.
    EXPECT_EQ(plain + plain, b.Plain);
    EXPECT_EQ(c.Colour + c.Colour, b.Colour);
  }
}

// With no escapes, the row and the no-calls line are the same in both files. The head and the
// totals are left out, as their texts differ between the files even without colours. The values 0,
// -3, 16 and 200 lie on both sides of the table's entries 1 to 15.
TEST(BulletinWriter, ColoursWithoutAnEntryWriteNoEscape) {
  Bulletin b = Write(
      [](BulletinWriter& w) {
        WriteNoCalls(w, RunMode::All);
        WriteCallerRow(w, JohnSmith());
      },
      {0, -3, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200});
  EXPECT_EQ(b.Plain, b.Colour);
}

TEST(BulletinWriter, NoCallsLineByMode) {
  const std::pair<RunMode, std::string> cases[] = {
      {RunMode::Yesterday, "No calls found yesterday to this node\r\n"},
      {RunMode::Today, "No calls so far today to this node\r\n"},
      {RunMode::All, "No calls at all to this node\r\n"},
      {RunMode::OtherWord, ""},
  };
  for (const auto& [mode, line] : cases) {
    Bulletin b = Write([&, each = mode](BulletinWriter& w) { WriteNoCalls(w, each); });
    EXPECT_EQ(line, b.Plain);
    // For an unknown word nothing at all is written, not even an escape, so the expected colour
    // text is empty as well.
    EXPECT_EQ(line.empty() ? "" : E + "[1;33;40m" + line, b.Colour);
  }
}

// Each count has three places after a blank and keeps its leading digits: 1234 logins show as 123
// and 65535 pages as 655, while 255 fits. The counts not set here are zero.
TEST(BulletinWriter, TotalsCutToThreeDigits) {
  NodeTotals totals;
  totals.Logins = 1234;
  totals.TomcatUploadOk = 255;
  totals.SysopPages = 65535;
  Bulletin b = Write([&](BulletinWriter& w) { WriteTotals(w, 3, totals); });
  EXPECT_NE(std::string::npos,
            b.Plain.find("Stats for Node : 3\r\nLogins    : 123  TomCat UL - OK : 255  Sysop paged    : 655\r\n"));
}

}  // namespace
}  // namespace korvalt

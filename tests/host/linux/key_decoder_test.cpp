/*
 * Checks how the bytes a terminal sends become PC keys and mouse events. A test gives one or more
 * chunks of bytes to a scripted source, a fresh decoder reads them to the end of the input, and
 * the collected key bytes are compared whole with the expected ones. An extended key comes out as
 * two bytes, a zero and the scan code, and an empty string means that the sequence was swallowed
 * without a key. Mouse events leave through the decoder's callback, apart from the keys. The first
 * tests write their sequences out by hand; the last two build them by crossing tables of keys,
 * forms and modifiers.
 */
#include "host/linux/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keys/pc_keys.h"

namespace korvalt {
namespace {

// Plays chunks of bytes; between two chunks the terminal is silent for longer
// than any wait, so a chunk boundary reads as kNoByte once.
class ChunkSource final : public ByteSource {
 public:
  explicit ChunkSource(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

 protected:
  // The wait asked for is ignored, as silence comes from chunk boundaries alone and no test
  // depends on real time. The chunks Esc and "x" give 27, kNoByte, 'x' and then kEndOfInput.
  int ReadByte(int) override {
    // The silence is told before the first byte of the next chunk. An empty chunk adds one more
    // silence, and after the last chunk the loop falls through to the end of input without one.
    while (chunk_ < chunks_.size() && at_ == chunks_[chunk_].size()) {
      ++chunk_;
      at_ = 0;
      if (chunk_ < chunks_.size()) return kNoByte;
    }
    // Stays true on later calls, so reading on after the end gives the end again.
    if (chunk_ == chunks_.size()) return kEndOfInput;
    // Through unsigned char, so that a byte such as 0xC3 comes as 195 and not as a negative number
    // where char is signed.
    return static_cast<unsigned char>(chunks_[chunk_][at_++]);
  }

 private:
  std::vector<std::string> chunks_;
  std::size_t chunk_ = 0;
  std::size_t at_ = 0;
};

// The order between keys and mouse events is lost here: each list keeps only its own order.
struct Decoded {
  std::string Keys;
  std::vector<TerminalMouseEvent> Mouse;
};

// Each call has a decoder of its own, so a half-read sequence or a remembered CR cannot carry over
// into the next case.
Decoded DecodeAll(std::vector<std::string> chunks) {
  ChunkSource source(std::move(chunks));
  Decoded result;
  KeyDecoder decoder;
  decoder.Mouse = [&result](const TerminalMouseEvent& event) { result.Mouse.push_back(event); };
  // The condition does all the work: DecodeKey adds to the same string call after call, and its
  // false ends the loop.
  while (DecodeKey(decoder, source, result.Keys)) {
  }
  return result;
}

// Built from a count and a character, as a literal "\0" would end at the zero and add nothing.
// Extended(72) is the bytes 0 and 'H'.
std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// A case's name from the key table's name of the key, so that a key the table has
// lost fails here; how and after say what the case adds.
std::string Named(std::string_view key, std::string_view how = "", std::string_view after = "") {
  std::string name(how);
  name.append(KeyNamed(key).Name).append(after);
  return name;
}

// Expected is the whole key string, so a stray byte before or after the right key fails too.
struct KeyCase {
  std::string Name;
  std::string Bytes;
  std::string Expected;
};

// EXPECT rather than ASSERT, so that a failing case is named and the cases after it still run. A
// case is a single chunk; a pause inside the input needs DecodeAll itself.
void ExpectDecodes(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(c.Expected, DecodeAll({c.Bytes}).Keys) << c.Name;
  }
}

// In "1;5D" the 5 less 1 is 4, Ctrl, so the key is Ctrl-Left with code 115. Where a combination
// has no code of its own the outcome differs: Shift-Up falls back to Up, Ctrl-Up gives nothing.
TEST(KeyDecoder, XtermKeys) {
  ExpectDecodes({
      {Named("Up"), "\x1b[A", Extended(72)},
      {Named("Down"), "\x1b[B", Extended(80)},
      {Named("Right"), "\x1b[C", Extended(77)},
      {Named("Left"), "\x1b[D", Extended(75)},
      {"app-mode up", "\x1bOA", Extended(72)},
      {Named("Home"), "\x1b[H", Extended(71)},
      {Named("End"), "\x1b[F", Extended(79)},
      {"app-mode home", "\x1bOH", Extended(71)},
      {Named("Left", "ctrl-"), "\x1b[1;5D", Extended(115)},
      {Named("Right", "ctrl-"), "\x1b[1;5C", Extended(116)},
      {Named("Up", "shift-", " is up"), "\x1b[1;2A", Extended(72)},
      {Named("Up", "ctrl-", " has no PC code"), "\x1b[1;5A", ""},
      {Named("Home", "ctrl-"), "\x1b[1;5H", Extended(119)},
      {Named("End", "ctrl-"), "\x1b[1;5F", Extended(117)},
      {Named("F1"), "\x1bOP", Extended(59)},
      {Named("F4"), "\x1bOS", Extended(62)},
      {Named("F1", "shift-"), "\x1b[1;2P", Extended(84)},
      {Named("F2", "ctrl-"), "\x1b[1;5Q", Extended(95)},
      {Named("F4", "alt-"), "\x1b[1;3S", Extended(107)},
      {Named("F5"), "\x1b[15~", Extended(63)},
      {Named("F10"), "\x1b[21~", Extended(68)},
      {Named("F11"), "\x1b[23~", Extended(133)},
      {Named("F12"), "\x1b[24~", Extended(134)},
      {Named("F12", "shift-"), "\x1b[24;2~", Extended(136)},
      {Named("F11", "ctrl-"), "\x1b[23;5~", Extended(137)},
      {Named("F12", "alt-"), "\x1b[24;3~", Extended(140)},
      {Named("F10", "alt-"), "\x1b[21;3~", Extended(113)},
      {Named("F1", "ctrl-shift-", " is ctrl-f1"), "\x1b[1;6P", Extended(94)},
      {Named("PgUp", "ctrl-"), "\x1b[5;5~", Extended(132)},
      {Named("PgDn", "ctrl-"), "\x1b[6;5~", Extended(118)},
      {Named("Shift-Tab"), "\x1b[Z", Extended(15)},
      {"keypad 5 has no code", "\x1b[E", ""},
      {"keypad enter", "\x1bOM", "\r"},
      {"keypad 7", "\x1bOw", "7"},
  });
}

// Different numbers can mean one key: 1 and 7 are both Home, 4 and 8 both End. In the Linux
// console's "[[A" the second bracket could itself end a sequence; a decoder that stopped there
// would leave a typed A behind.
TEST(KeyDecoder, Vt220LinuxConsoleAndRxvtKeys) {
  ExpectDecodes({
      {"vt220 find/home", "\x1b[1~", Extended(71)},
      {Named("Ins"), "\x1b[2~", Extended(82)},
      {Named("Del"), "\x1b[3~", Extended(83)},
      {"vt220 select/end", "\x1b[4~", Extended(79)},
      {Named("PgUp"), "\x1b[5~", Extended(73)},
      {Named("PgDn"), "\x1b[6~", Extended(81)},
      {Named("F1", "vt220 "), "\x1b[11~", Extended(59)},
      {Named("F1", "linux "), "\x1b[[A", Extended(59)},
      {Named("F5", "linux "), "\x1b[[E", Extended(63)},
      {Named("F3", "linux shift-", " (f13)"), "\x1b[25~", Extended(86)},
      {Named("F10", "linux shift-", " (f20)"), "\x1b[34~", Extended(93)},
      {Named("Home", "rxvt "), "\x1b[7~", Extended(71)},
      {Named("End", "rxvt "), "\x1b[8~", Extended(79)},
      {Named("F11", "rxvt shift-"), "\x1b[23$", Extended(135)},
      {Named("F1", "rxvt ctrl-"), "\x1b[11^", Extended(94)},
      {Named("F2", "rxvt ctrl-shift-"), "\x1b[12@", Extended(95)},
      {Named("Home", "rxvt ctrl-"), "\x1b[7^", Extended(119)},
      {Named("Left", "rxvt shift-"), "\x1b[d", Extended(75)},
      {Named("Left", "rxvt ctrl-"), "\x1bOd", Extended(115)},
      {Named("Right", "rxvt ctrl-"), "\x1bOc", Extended(116)},
      {Named("F1", "rxvt alt-"), "\x1b\x1b[11~", Extended(104)},
      {Named("Up", "rxvt alt-", " has no PC code"), "\x1b\x1b[A", ""},
      {Named("F1", "old xterm ctrl-"), "\x1bO5P", Extended(94)},
  });
}

TEST(KeyDecoder, AltKeysAndEscape) {
  // Some literals are split because a hex escape takes in every hex digit that follows: written in
  // one piece, Esc and "a" would become a single number too large for a char.
  ExpectDecodes({
      {"alt-q", "\x1bq", Extended(16)},
      {"alt-p", "\x1bp", Extended(25)},
      {"alt-a",
       "\x1b"
       "a",
       Extended(30)},
      {"alt-D (shifted)",
       "\x1b"
       "D",
       Extended(32)},
      {"alt-l", "\x1bl", Extended(38)},
      {"alt-z", "\x1bz", Extended(44)},
      {"alt-m", "\x1bm", Extended(50)},
      {"alt-1",
       "\x1b"
       "1",
       Extended(120)},
      {"alt-9",
       "\x1b"
       "9",
       Extended(128)},
      {"alt-0",
       "\x1b"
       "0",
       Extended(129)},
      {"alt-minus", "\x1b-", Extended(130)},
      {"alt-equals", "\x1b=", Extended(131)},
      {"alt-backspace dropped", "\x1b\x7f", ""},
      {"alt with a non-PC character dropped", "\x1b\xc3\xa9", ""},
      {"lone esc at the end", "\x1b", "\x1b"},
      {"esc esc", "\x1b\x1b", "\x1b\x1b"},
      {"alt-shift-o", "\x1bO", Extended(24)},
  });
  // Esc, a pause longer than the lone-Esc wait, then x: two keys, not Alt-X.
  EXPECT_EQ("\x1bx", DecodeAll({"\x1b", "x"}).Keys);
  // The same two bytes without the pause are one key, Alt-X with code 45; timing alone tells the
  // two inputs apart.
  EXPECT_EQ(Extended(45), DecodeAll({"\x1bx"}).Keys);
  // A sequence that breaks off is dropped whole; the keys after it still come.
  EXPECT_EQ("ab", DecodeAll({"\x1b[1;", "ab"}).Keys);
  // An Esc inside a sequence ends it and starts a key of its own.
  EXPECT_EQ(Extended(72), DecodeAll({"\x1b[1\x1b[A"}).Keys);
}

TEST(KeyDecoder, ControlCharactersBackspaceAndEnter) {
  // An LF is swallowed only straight after a CR, so "\r\n" is one Enter and "\n\n" two. A NUL must
  // not come through, as a zero announces an extended key: the 'y' after it would be read as scan
  // code 121. That case gives its length, 3, because a string made from the bare literal would
  // stop at the zero.
  ExpectDecodes({
      {"del is backspace", "\x7f", "\b"},
      {"ctrl-h is backspace", "\b", "\b"},
      {"tab", "\t", "\t"},
      {"cr", "\r", "\r"},
      {"lf", "\n", "\r"},
      {"cr lf is one enter", "\r\n", "\r"},
      {"cr cr", "\r\r", "\r\r"},
      {"lf lf", "\n\n", "\r\r"},
      {"cr lf cr lf", "a\r\nb\r\n", "a\rb\r"},
      {"ctrl-a", "\x01", "\x01"},
      {"ctrl-z", "\x1a", "\x1a"},
      {"nul dropped", std::string("x\0y", 3), "xy"},
      {"printable", "Hello, World~", "Hello, World~"},
  });
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  // A character that the code page lacks gives no byte, not even a substitute. The overlong 0xC0
  // 0xAF would spell '/' if its bits were simply put together. After 0xC3 a continuation byte is
  // due; the 'a' that comes instead ends the broken character and still counts as a key.
  ExpectDecodes({
      {"e acute", "\xc3\xa9", "\x82"},
      {"sharp s", "\xc3\x9f", "\xe1"},
      {"box corner", "\xe2\x95\x94", "\xc9"},
      {"smiley is 1", "\xe2\x98\xba", "\x01"},
      {"house is 127", "\xe2\x8c\x82", "\x7f"},
      {"no-break space", "\xc2\xa0", "\xff"},
      {"euro has no code", "\xe2\x82\xac", ""},
      {"emoji has no code", "\xf0\x9f\x98\x80", ""},
      {"overlong form dropped",
       "\xc0\xaf"
       "a",
       "a"},
      {"stray continuation dropped",
       "\x80"
       "a",
       "a"},
      {"cut character keeps the next byte",
       "\xc3"
       "a",
       "a"},
      {"surrogate dropped", "\xed\xa0\x80", ""},
  });
}

TEST(KeyDecoder, MouseReportsGoToTheMouse) {
  // The final M is a press or a motion, m a release. A motion adds 32 to the button and 3 means
  // none, so 35 is a motion with Button -1. The 64 is the wheel, which makes no event: five
  // reports give four events.
  Decoded d = DecodeAll({"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;12;7M\x1b[<2;1;1Mx\x1b[<64;3;3M"});
  EXPECT_EQ("x", d.Keys);
  // ASSERT, as the lines below index the list up to 3.
  ASSERT_EQ(4u, d.Mouse.size());
  EXPECT_EQ(TerminalMouseEvent::Kind::Press, d.Mouse[0].What);
  EXPECT_EQ(0, d.Mouse[0].Button);
  EXPECT_EQ(10, d.Mouse[0].Column);
  EXPECT_EQ(5, d.Mouse[0].Row);
  EXPECT_EQ(TerminalMouseEvent::Kind::Release, d.Mouse[1].What);
  EXPECT_EQ(TerminalMouseEvent::Kind::Motion, d.Mouse[2].What);
  EXPECT_EQ(-1, d.Mouse[2].Button);
  EXPECT_EQ(12, d.Mouse[2].Column);
  EXPECT_EQ(7, d.Mouse[2].Row);
  EXPECT_EQ(2, d.Mouse[3].Button);

  // The older form has three bytes after "[M", each raised by 32. In the first report the space is
  // button 0 and '!' (33) is column 1 and row 1. In the second '#' (35) is 3, a release that names
  // no button, and 42 and 37 are column 10 and row 5. A decoder that ended the sequence at the M
  // would type these bytes as keys.
  Decoded x10 = DecodeAll({"\x1b[M !!\x1b[M#\x2a\x25"});
  ASSERT_EQ(2u, x10.Mouse.size());
  EXPECT_EQ(TerminalMouseEvent::Kind::Press, x10.Mouse[0].What);
  EXPECT_EQ(1, x10.Mouse[0].Column);
  EXPECT_EQ(TerminalMouseEvent::Kind::Release, x10.Mouse[1].What);
  EXPECT_EQ(10, x10.Mouse[1].Column);
  EXPECT_EQ(5, x10.Mouse[1].Row);
  EXPECT_EQ("", x10.Keys);
}

TEST(KeyDecoder, UnknownSequencesLeaveNothingBehind) {
  // However long a sequence is, it has to be swallowed up to its final byte. If the decoder gave
  // up part way through the hundred digits, the rest of them would arrive as keys before the z.
  ExpectDecodes({
      {"focus in", "\x1b[I", ""},
      {"private parameter", "\x1b[?1;2c", ""},
      {"long garbage", "\x1b[" + std::string(100, '1') + "~z", "z"},
  });
}

// ---- Every numbered key, in every form, with every modifier -------------------

// The PC BIOS scan codes of F1..F12, plain, Shift, Ctrl and Alt, written out from
// the keyboard service's table (F1..F10 59.., 84.., 94.., 104..; F11 and F12
// 133..140 in pairs).
constexpr int kFunctionKeyCodes[12][4] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};
// The numbers of "CSI n ~" for F1..F12 (VT220, xterm, rxvt).
constexpr int kFunctionKeyNumbers[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};

// The order matters twice. The values are the columns of the code tables, and they are also ranks:
// std::max with Shift lifts Plain to Shift and leaves Ctrl and Alt alone.
enum Held { Plain, Shift, Ctrl, Alt };

// xterm's modifier parameters (1 + Shift 1, Alt 2, Ctrl 4, Meta 8) and the PC key
// each gives: Meta is Alt, Alt wins over Ctrl, Ctrl over Shift, as on the PC.
struct XtermModifier {
  const char* Name;
  int Parameter;
  Held Gives;
};
// Parameter 7 is 1 + 2 + 4, Alt with Ctrl, and 13 is 1 + 8 + 4, Meta with Ctrl; both give Alt. No
// row is Plain, since xterm leaves the parameter out when nothing is held.
constexpr XtermModifier kXtermModifiers[] = {
    {"shift", 2, Shift},        {"alt", 3, Alt},         {"alt-shift", 4, Alt},
    {"ctrl", 5, Ctrl},          {"ctrl-shift", 6, Ctrl}, {"ctrl-alt", 7, Alt},
    {"ctrl-alt-shift", 8, Alt}, {"meta", 9, Alt},        {"meta-ctrl", 13, Alt},
};

// rxvt's forms: the final says Shift ('$'), Ctrl ('^') or both ('@'); an Esc in
// front adds Alt.
struct RxvtForm {
  const char* Name;
  const char* Prefix;
  char Final;
  Held Gives;
};
// The first row is also the plain "CSI n ~" of the other terminals, and it is the one that brings
// the unmodified numbers into FunctionKeyCases.
constexpr RxvtForm kRxvtForms[] = {
    {"", "", '~', Plain},           {"shift", "", '$', Shift},
    {"ctrl", "", '^', Ctrl},        {"ctrl-shift", "", '@', Ctrl},
    {"alt", "\x1b", '~', Alt},      {"alt-shift", "\x1b", '$', Alt},
    {"alt-ctrl", "\x1b", '^', Alt}, {"alt-ctrl-shift", "\x1b", '@', Alt},
};

std::string Csi(const std::string& body) { return "\x1b[" + body; }

// A 0 in a code table means that no key comes out, not a key with scan code 0.
std::string ExtendedOrNothing(int scan) { return scan == 0 ? std::string() : Extended(scan); }

struct GeneratedCase {
  std::string Name;
  std::string Bytes;
  int Scan;
};

// Gives 421 cases: 12 keys in 9 + 8 numbered forms (204), F1 to F4 in 1 + 2 * 9 letter forms (76),
// 5 for the Linux console, and 8 shifted keys in 8 + 9 forms (136).
std::vector<GeneratedCase> FunctionKeyCases() {
  std::vector<GeneratedCase> cases;
  auto add = [&cases](std::string name, std::string bytes, int scan) {
    cases.push_back({std::move(name), std::move(bytes), scan});
  };
  for (int key = 0; key < 12; ++key) {
    const std::string f = Named("F" + std::to_string(key + 1), "", " ");
    const std::string number = std::to_string(kFunctionKeyNumbers[key]);
    const int* codes = kFunctionKeyCodes[key];
    for (const XtermModifier& m : kXtermModifiers) {
      // For F5 with Ctrl this is "\x1b[15;5~", and row 4, column 2 of the codes gives 98.
      add(f + "xterm " + m.Name, Csi(number + ";" + std::to_string(m.Parameter) + "~"), codes[m.Gives]);
    }
    for (const RxvtForm& form : kRxvtForms) {
      // For F11 with Alt and Shift this is "\x1b\x1b[23$" and code 139: the Esc in front outranks
      // the final.
      add(f + "rxvt " + form.Name, form.Prefix + Csi(number + form.Final), codes[form.Gives]);
    }
    // F1 to F4 also come with the letters P to S in place of a number; key 2, F3, is R.
    if (key < 4) {
      const std::string letter(1, static_cast<char>('P' + key));
      add(f + "ss3", "\x1bO" + letter, codes[Plain]);
      for (const XtermModifier& m : kXtermModifiers) {
        add(f + "xterm csi-1 " + m.Name, Csi("1;" + std::to_string(m.Parameter) + letter), codes[m.Gives]);
        // The parameter 13 makes two digits here, "\x1bO13P", so reading a single digit after the
        // O is not enough.
        add(f + "old xterm ss3 " + m.Name, "\x1bO" + std::to_string(m.Parameter) + letter, codes[m.Gives]);
      }
    }
    if (key < 5) add(f + "linux console", Csi("[" + std::string(1, static_cast<char>('A' + key))), codes[Plain]);
  }
  // rxvt and the Linux console send Shift-F3..F10 as F13..F20; more modifiers add
  // to the Shift.
  constexpr int kShiftedNumbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
  // key counts from 0, so key 2 is F3, sent as F13 (2 + 11) with the first number, 25.
  for (int key = 2; key < 10; ++key) {
    const std::string f = "f" + std::to_string(key + 11) + " (" + Named("F" + std::to_string(key + 1), "shift-", ") ");
    const std::string number = std::to_string(kShiftedNumbers[key - 2]);
    const int* codes = kFunctionKeyCodes[key];
    for (const RxvtForm& form : kRxvtForms) {
      // '~' alone is Plain and becomes Shift, so "\x1b[25~" is 86, while '^' stays Ctrl and
      // "\x1b[25^" is 96.
      add(f + form.Name, form.Prefix + Csi(number + form.Final), codes[std::max(form.Gives, Shift)]);
    }
    for (const XtermModifier& m : kXtermModifiers) {
      add(f + m.Name, Csi(number + ";" + std::to_string(m.Parameter) + "~"), codes[std::max(m.Gives, Shift)]);
    }
  }
  return cases;
}

TEST(KeyDecoder, EveryFunctionKeyInEveryFormWithEveryModifier) {
  for (const GeneratedCase& c : FunctionKeyCases()) EXPECT_EQ(Extended(c.Scan), DecodeAll({c.Bytes}).Keys) << c.Name;
}

// Home, Ins, Del, End, PgUp, PgDn as "CSI n ~" (1..6 VT220 and xterm, 7 and 8 rxvt):
// Shift leaves the code as it is, Ctrl has a code of its own only for Home, End,
// PgUp and PgDn, Alt has none the key reader maps.
TEST(KeyDecoder, EveryNumberedEditingKeyWithEveryModifier) {
  // Codes has a column for each value of Held. Ctrl-Ins is 0, so "\x1b[2;5~" must leave an empty
  // string.
  struct EditingKey {
    int Number;
    int Codes[4];
  };
  constexpr EditingKey kKeys[] = {
      {1, {71, 71, 119, 0}}, {2, {82, 82, 0, 0}},   {3, {83, 83, 0, 0}},   {4, {79, 79, 117, 0}},
      {5, {73, 73, 132, 0}}, {6, {81, 81, 118, 0}}, {7, {71, 71, 119, 0}}, {8, {79, 79, 117, 0}},
  };
  for (const EditingKey& key : kKeys) {
    const std::string number = std::to_string(key.Number);
    EXPECT_EQ(ExtendedOrNothing(key.Codes[Plain]), DecodeAll({Csi(number + "~")}).Keys) << number;
    for (const XtermModifier& m : kXtermModifiers) {
      std::string bytes = Csi(number + ";" + std::to_string(m.Parameter) + "~");
      EXPECT_EQ(ExtendedOrNothing(key.Codes[m.Gives]), DecodeAll({bytes}).Keys) << number << " " << m.Name;
    }
    for (const RxvtForm& form : kRxvtForms) {
      std::string bytes = form.Prefix + Csi(number + form.Final);
      EXPECT_EQ(ExtendedOrNothing(key.Codes[form.Gives]), DecodeAll({bytes}).Keys) << number << " rxvt " << form.Name;
    }
  }
}

}  // namespace
}  // namespace korvalt

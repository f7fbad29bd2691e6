#include "host/linux/key_decoder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "keys/pc_keys.h"
#include "text/cp437.h"

namespace korvalt {

int ByteSource::GetByte(int waitMs) {
  if (putBack_.empty()) return ReadByte(waitMs);
  int byte = putBack_.back();
  putBack_.pop_back();
  return byte;
}

namespace {

constexpr int kEsc = 0x1B;

// The application keypad's "ESC O x" keys as the characters they stand for.
constexpr std::string_view kKeypadFinals = "MjklmnopqrstuvwxyX";
constexpr std::string_view kKeypadCharacters = "\r*+,-./0123456789=";

void EmitScanCode(std::uint8_t scan, std::string& out) {
  if (scan == 0) return;
  out.push_back('\0');
  out.push_back(static_cast<char>(scan));
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
Modifier XtermModifier(int parameter) {
  int bits = parameter - 1;
  if (bits <= 0) return Modifier::None;
  if (bits & (2 | 8)) return Modifier::Alt;
  if (bits & 4) return Modifier::Ctrl;
  return (bits & 1) ? Modifier::Shift : Modifier::None;
}

// Alt+key: the scan code of the key that types byte (either case of a letter).
std::uint8_t AltKeyScanCode(int byte) {
  if (byte < 0 || byte >= 0x80) return 0;
  auto lower = static_cast<char>((byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : byte);
  for (const PcKey& key : kPcKeys) {
    if (key.Sent.Typed == lower) return key.Scan.Alt;
  }
  return 0;
}

// The parameter bytes and the final byte of a control sequence.
struct Sequence {
  std::string Parameters;
  int Final = 0;
};

constexpr std::size_t kMaxParameterBytes = 32;

// Reads up to the final byte. False when the sequence broke off (a gap, the end
// of the input, or a control byte, which is put back to be read as a key).
bool ReadSequence(ByteSource& in, Sequence& sequence) {
  for (;;) {
    int byte = in.GetByte(kSequenceWaitMs);
    if (byte < 0) return false;
    if (byte >= 0x30 && byte <= 0x3F) {
      if (sequence.Parameters.size() < kMaxParameterBytes) sequence.Parameters.push_back(static_cast<char>(byte));
    } else if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {  // rxvt ends Shift keys with '$'
      sequence.Final = byte;
      return true;
    } else if (byte < 0x20 || byte >= 0x7F) {
      in.PutBack(static_cast<std::uint8_t>(byte));
      return false;
    }
  }
}

// The numbers of "1;5" (empty fields are 0).
std::vector<int> SplitNumbers(std::string_view text) {
  std::vector<int> numbers{0};
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
    }
  }
  return numbers;
}

Modifier ParameterModifier(const std::vector<int>& numbers) {
  return numbers.size() > 1 ? XtermModifier(numbers[1]) : Modifier::None;
}

void Report(KeyDecoder& decoder, const TerminalMouseEvent& event) {
  if (decoder.Mouse) decoder.Mouse(event);
}

// SGR form: "CSI < b ; x ; y M" for a press or motion, "... m" for a release.
void DecodeSgrMouse(KeyDecoder& decoder, const Sequence& sequence) {
  std::vector<int> numbers = SplitNumbers(std::string_view(sequence.Parameters).substr(1));
  if (numbers.size() < 3 || (sequence.Final != 'M' && sequence.Final != 'm')) return;
  int code = numbers[0];
  if (code & 64) return;  // wheel and extra buttons
  TerminalMouseEvent event;
  event.What = sequence.Final == 'm' ? TerminalMouseEvent::Kind::Release
               : (code & 32)         ? TerminalMouseEvent::Kind::Motion
                                     : TerminalMouseEvent::Kind::Press;
  event.Button = (code & 3) == 3 ? -1 : (code & 3);
  event.Column = numbers[1];
  event.Row = numbers[2];
  Report(decoder, event);
}

// The older form a terminal without SGR reporting uses: "CSI M" and three bytes,
// each 32 more than its value; button 3 is a release of any button.
void DecodeX10Mouse(KeyDecoder& decoder, ByteSource& in) {
  int bytes[3];
  for (int& byte : bytes) {
    byte = in.GetByte(kSequenceWaitMs);
    if (byte < 32) return;
    byte -= 32;
  }
  if (bytes[0] & 64) return;
  TerminalMouseEvent event;
  bool noButton = (bytes[0] & 3) == 3;
  event.What = (bytes[0] & 32) ? TerminalMouseEvent::Kind::Motion
               : noButton      ? TerminalMouseEvent::Kind::Release
                               : TerminalMouseEvent::Kind::Press;
  event.Button = noButton ? -1 : (bytes[0] & 3);
  event.Column = bytes[1];
  event.Row = bytes[2];
  Report(decoder, event);
}

void EmitLetterKey(int final, Modifier modifier, bool ss3, std::string& out) {
  for (const PcKey& key : kPcKeys) {
    if (key.Sent.Final == final) return EmitScanCode(key.Scan.With(modifier), out);
    if (key.Sent.RxvtFinal == final) {
      return EmitScanCode(key.Scan.With(std::max(modifier, ss3 ? Modifier::Ctrl : Modifier::Shift)), out);
    }
  }
}

void EmitNumberedKey(int number, Modifier modifier, std::string& out) {
  if (number <= 0) return;
  for (const PcKey& key : kPcKeys) {
    if (key.Sent.Number == number || key.Sent.OtherNumber == number) return EmitScanCode(key.Scan.With(modifier), out);
    if (key.Sent.ShiftedNumber == number) return EmitScanCode(key.Scan.With(std::max(modifier, Modifier::Shift)), out);
  }
}

// The Linux console's F1..F5: "CSI [ A" .. "CSI [ E".
void EmitLinuxConsoleKey(int final, Modifier modifier, std::string& out) {
  if (final <= 0) return;
  for (const PcKey& key : kPcKeys) {
    if (key.Sent.LinuxConsoleFinal == final) return EmitScanCode(key.Scan.With(modifier), out);
  }
}

// rxvt's finals after a key number: '$' Shift, '^' Ctrl, '@' Ctrl and Shift.
Modifier RxvtModifier(int final) {
  if (final == '$') return Modifier::Shift;
  if (final == '^' || final == '@') return Modifier::Ctrl;
  return Modifier::None;
}

// After "ESC [". forced: Alt when an extra Esc came first (Alt held, rxvt style).
void DecodeCsi(KeyDecoder& decoder, ByteSource& in, Modifier forced, std::string& out) {
  Sequence sequence;
  if (!ReadSequence(in, sequence)) return;
  if (sequence.Parameters.empty() && sequence.Final == '[') {
    return EmitLinuxConsoleKey(in.GetByte(kSequenceWaitMs), forced, out);
  }
  if (sequence.Parameters.empty() && sequence.Final == 'M') return DecodeX10Mouse(decoder, in);
  if (!sequence.Parameters.empty() && sequence.Parameters[0] == '<') return DecodeSgrMouse(decoder, sequence);
  if (!sequence.Parameters.empty() && (sequence.Parameters[0] < '0' || sequence.Parameters[0] > ';')) return;

  std::vector<int> numbers = SplitNumbers(sequence.Parameters);
  Modifier modifier = std::max(forced, ParameterModifier(numbers));
  if (sequence.Final == '~' || sequence.Final == '$' || sequence.Final == '^' || sequence.Final == '@') {
    EmitNumberedKey(numbers[0], std::max(modifier, RxvtModifier(sequence.Final)), out);
  } else {
    EmitLetterKey(sequence.Final, modifier, false, out);
  }
}

// After "ESC O": xterm's and VT220's cursor and F1..F4 keys, the application keypad.
void DecodeSs3(ByteSource& in, Modifier forced, std::string& out) {
  Sequence sequence;
  if (!ReadSequence(in, sequence)) {
    if (forced == Modifier::None) EmitScanCode(AltKeyScanCode('o'), out);  // Alt-Shift-O
    return;
  }
  std::size_t keypad = kKeypadFinals.find(static_cast<char>(sequence.Final));
  if (keypad != std::string_view::npos) {
    if (forced == Modifier::None) out.push_back(kKeypadCharacters[keypad]);
    return;
  }
  // Some terminals put the modifier straight after "ESC O" ("ESC O 5 P").
  std::vector<int> numbers = SplitNumbers(sequence.Parameters);
  Modifier modifier = numbers.size() > 1 ? XtermModifier(numbers[1]) : XtermModifier(numbers[0]);
  EmitLetterKey(sequence.Final, std::max(forced, modifier), true, out);
}

// The rest of a UTF-8 character whose first byte was lead; nothing if malformed.
std::optional<char32_t> DecodeUtf8(int lead, ByteSource& in) {
  int more = 0;
  char32_t smallest = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, smallest = 0x80, value = static_cast<char32_t>(lead & 0x1F);
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, smallest = 0x800, value = static_cast<char32_t>(lead & 0x0F);
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, smallest = 0x10000, value = static_cast<char32_t>(lead & 0x07);
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < more; ++i) {
    int byte = in.GetByte(kSequenceWaitMs);
    if (byte < 0 || (byte & 0xC0) != 0x80) {
      if (byte >= 0) in.PutBack(static_cast<std::uint8_t>(byte));
      return std::nullopt;
    }
    value = (value << 6) | static_cast<char32_t>(byte & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

void DecodeTypedCharacter(int lead, ByteSource& in, std::string& out) {
  std::optional<char32_t> codePoint = DecodeUtf8(lead, in);
  if (!codePoint) return;
  std::optional<std::uint8_t> code = UnicodeToCp437(*codePoint);
  if (code && *code != 0) out.push_back(static_cast<char>(*code));
}

// Esc followed by a byte: Alt+key, or Esc Esc '[' ... for Alt with a cursor or
// function key (rxvt), or a lone Esc.
void DecodeEscape(KeyDecoder& decoder, ByteSource& in, std::string& out) {
  int next = in.GetByte(kLoneEscapeWaitMs);
  if (next < 0) {
    out.push_back(static_cast<char>(kEsc));
  } else if (next == '[') {
    DecodeCsi(decoder, in, Modifier::None, out);
  } else if (next == 'O') {
    DecodeSs3(in, Modifier::None, out);
  } else if (next == kEsc) {
    int third = in.GetByte(kLoneEscapeWaitMs);
    if (third == '[') return DecodeCsi(decoder, in, Modifier::Alt, out);
    if (third == 'O') return DecodeSs3(in, Modifier::Alt, out);
    if (third >= 0) in.PutBack(static_cast<std::uint8_t>(third));
    in.PutBack(kEsc);  // the second Esc is a key of its own
    out.push_back(static_cast<char>(kEsc));
  } else if (next >= 0x80) {
    DecodeUtf8(next, in);  // Alt with a character the PC keyboard has no code for
  } else {
    EmitScanCode(AltKeyScanCode(next), out);
  }
}

}  // namespace

bool DecodeKey(KeyDecoder& decoder, ByteSource& in, std::string& out) {
  int byte = in.GetByte(-1);
  if (byte == ByteSource::kEndOfInput) return false;
  if (byte == ByteSource::kNoByte) return true;
  bool afterCarriageReturn = decoder.AfterCarriageReturn;
  decoder.AfterCarriageReturn = byte == '\r';
  switch (byte) {
    case kEsc:
      DecodeEscape(decoder, in, out);
      break;
    case '\r':
      out.push_back('\r');
      break;
    case '\n':
      if (!afterCarriageReturn) out.push_back('\r');
      break;
    case 127:
    case 8:
      out.push_back('\b');
      break;
    case 0:
      break;  // Ctrl-@: no character on the PC
    default:
      if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
      } else {
        DecodeTypedCharacter(byte, in, out);
      }
  }
  return true;
}

}  // namespace korvalt

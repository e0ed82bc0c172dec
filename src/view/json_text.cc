#include "view/json_text.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file/output_file.h"

namespace vexmor {

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// True for the valid UTF-8 characters that a browser does not show as
// themselves: the C1 controls (U+0080 to U+009F) and the marks and
// embeddings that change the direction of the text around them (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which would turn
// the other items of a row around.
bool IsInvisible(std::string_view character) {
  const auto at = [&character](size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 2) return (at(0) == 0xC2 && at(1) <= 0x9F) || character == "\xD8\x9C";
  if (character.size() != 3 || at(0) != 0xE2) return false;
  if (at(1) == 0x80) return at(2) == 0x8E || at(2) == 0x8F || (at(2) >= 0xAA && at(2) <= 0xAE);
  return at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9;
}

// The length of the character at the start of `bytes` when a browser shows
// it as itself, else 0 (a control byte, a byte of no valid UTF-8
// character, an invisible character).
size_t ShownLength(std::string_view bytes) {
  const unsigned char byte = static_cast<unsigned char>(bytes[0]);
  if (byte < 0x80) return IsControl(byte) ? 0 : 1;
  const size_t length = Utf8CharacterLength(bytes);
  return length > 0 && !IsInvisible(bytes.substr(0, length)) ? length : 0;
}

// True when `bytes` can be written as one JSON string: every character
// shown as itself.
bool IsPlainText(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t length = ShownLength(bytes.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The escape of a byte or character that must not appear as itself inside
// a script element, or empty.
std::string_view EscapeOf(std::string_view character) {
  switch (character[0]) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '<':
      return "\\u003c";
    case '>':
      return "\\u003e";
    case '&':
      return "\\u0026";
    default:
      break;
  }
  if (character == "\xE2\x80\xA8") return "\\u2028";
  if (character == "\xE2\x80\xA9") return "\\u2029";
  return {};
}

// Writes the valid, control-free text `bytes` inside quotes; each run of
// bytes that need no escape goes out in one piece.
void WriteString(std::string_view bytes, OutputFile* out) {
  out->Put('"');
  size_t run = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    const size_t length = byte < 0x80 ? 1 : Utf8CharacterLength(bytes.substr(at));
    const std::string_view escape = EscapeOf(bytes.substr(at, length));
    if (!escape.empty()) {
      out->Write(bytes.substr(run, at - run));
      out->Write(escape);
      run = at + length;
    }
    at += length;
  }
  out->Write(bytes.substr(run));
  out->Put('"');
}

// Writes text that is not plain as an array of plain strings and the
// numbers of the bytes between them.
void WriteSegments(std::string_view bytes, OutputFile* out) {
  out->Put('[');
  bool first = true;
  size_t run = 0;
  size_t at = 0;
  const auto separate = [&first, out] {
    if (!first) out->Put(',');
    first = false;
  };
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    const size_t length = ShownLength(bytes.substr(at));
    if (length > 0) {
      at += length;
      continue;
    }
    if (at > run) {
      separate();
      WriteString(bytes.substr(run, at - run), out);
    }
    separate();
    out->WriteDecimal(byte);
    run = ++at;
  }
  if (at > run) {
    separate();
    WriteString(bytes.substr(run, at - run), out);
  }
  out->Put(']');
}

}  // namespace

size_t Utf8CharacterLength(std::string_view bytes) {
  assert(!bytes.empty());
  const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  size_t length;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  return length;
}

void WriteJsonText(std::string_view bytes, OutputFile* out) {
  if (IsPlainText(bytes))
    WriteString(bytes, out);
  else
    WriteSegments(bytes, out);
}

void WriteJsonCell(const char* cell, OutputFile* out) {
  if (cell == nullptr)
    out->Write("null");
  else
    WriteJsonText(cell, out);
}

void WriteJsonNumber(double value, int digits, OutputFile* out) {
  if (!std::isfinite(value)) {
    out->Write("null");
    return;
  }
  char text[40];
  int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
  // Of 17 digits, only as many as it takes to read back the same double.
  for (int shorter = 15; digits == 17 && shorter < 17; ++shorter) {
    char candidate[40];
    const int candidate_length = std::snprintf(candidate, sizeof candidate, "%.*g", shorter, value);
    if (std::strtod(candidate, nullptr) == value) {
      std::memcpy(text, candidate, sizeof candidate);
      length = candidate_length;
      break;
    }
  }
  out->Write(std::string_view(text, static_cast<size_t>(length)));
}

}  // namespace vexmor

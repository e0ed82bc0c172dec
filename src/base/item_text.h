// The texts of an item token (protocol name, field name, value) as the
// transaction file carries them to apriori and apriori's output brings them
// back.
//
// apriori splits items at blanks, commas and tabs and reads CR, LF and the
// byte 0x04 as line ends; the token "<protocol>.<field>:<value>" is split
// at its first ':'; and the field key "<protocol>.<field>" must name one
// catalogue row. A text that holds any byte that would break one of these
// is written in a marked, reversible form: the marker "%%", then the text
// with '%' written "%25" and each such byte as '%' and two upper-case hex
// digits (space %20, tab %09, comma %2C, CR %0D, LF %0A, 0x04 %04, and in
// names '.' %2E and ':' %3A). So is any text that begins with "%%", so that
// the marker always means an encoded text. Every other text is written
// byte for byte: the common case, and files written before the encoding,
// read back unchanged.
#ifndef VEXMOR_BASE_ITEM_TEXT_H_
#define VEXMOR_BASE_ITEM_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vexmor {

enum class ItemText { kName, kValue };

namespace item_text_internal {

// The bytes that force the marked form, as strcspn sets.
constexpr char kValueBreakers[] = " \t,\r\n\x04";
constexpr char kNameBreakers[] = " \t,\r\n\x04.:";

inline bool Escaped(unsigned char c, ItemText kind) {
  return c == '%' || c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n' || c == 0x04 ||
         (kind == ItemText::kName && (c == '.' || c == ':'));
}

}  // namespace item_text_internal

// Writes `text` (NUL-terminated) to `sink`, marked when it must be; returns
// the number of bytes written. `sink` takes Write(std::string_view) and
// Put(char).
template <typename Sink>
size_t WriteItemText(const char* text, ItemText kind, Sink* sink) {
  using namespace item_text_internal;
  // One scan finds both: a text with no breaking byte is as long as its
  // plain prefix.
  const size_t plain = std::strcspn(text, kind == ItemText::kName ? kNameBreakers : kValueBreakers);
  if (text[plain] == '\0' && !(text[0] == '%' && text[1] == '%')) {
    sink->Write(std::string_view(text, plain));
    return plain;
  }
  static const char kHex[] = "0123456789ABCDEF";
  sink->Write("%%");
  size_t written = 2;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (Escaped(c, kind)) {
      sink->Put('%');
      sink->Put(kHex[c >> 4]);
      sink->Put(kHex[c & 15]);
      written += 3;
    } else {
      sink->Put(*p);
      ++written;
    }
  }
  return written;
}

// What DecodeItemText found in a text.
enum class ItemTextDecoding {
  kPlain,      // not marked: the text stands for itself
  kDecoded,    // marked: *out holds the original bytes
  kMalformed,  // marked, but an escape is not '%' and two hex digits (or
               // gives a NUL, which no stored text holds): use it as it stands
};

// Reads a text of apriori's output. *out is overwritten only for kDecoded.
ItemTextDecoding DecodeItemText(std::string_view text, std::string* out);

// The field key of a catalogue row, "<protocol>.<field>", each name as the
// transaction file writes it; a null name counts as empty.
void MakeFieldKey(const char* protocol, const char* field, std::string* key);

// An item token "<field key>:<value>" split at its first ':'. A token
// without ':' is its own field key and its own value.
struct ItemToken {
  std::string_view key;
  std::string_view value;
};
ItemToken SplitItemToken(std::string_view token);

using LineTokens = std::vector<std::string_view>;

// Splits `line` at spaces only (a tab belongs to its token); runs of spaces
// and spaces at either end give no empty token. `tokens` is cleared first
// and keeps its capacity, so a reader that reuses it allocates nothing per
// line once it has seen its longest line.
void TokenizeLine(std::string_view line, LineTokens* tokens);

}  // namespace vexmor

#endif  // VEXMOR_BASE_ITEM_TEXT_H_

/*
 * Reads item texts back and builds the field keys they are matched by. TokenizeLine cuts a line
 * into tokens, SplitItemToken cuts a token into key and value, and DecodeItemText undoes the
 * marked form, while MakeFieldKey writes keys through the same WriteItemText as the transaction
 * file.
 */
#include "base/item_text.h"

#include "base/number_text.h"

namespace vexmor {

namespace {

// Appends to a std::string as a sink of WriteItemText.
struct StringSink {
  std::string* out;
  void Write(std::string_view bytes) { out->append(bytes); }
  void Put(char c) { out->push_back(c); }
};

}  // namespace

// `text` must not view *out, which is cleared before the text is read.
ItemTextDecoding DecodeItemText(std::string_view text, std::string* out) {
  if (text.size() < 2 || text[0] != '%' || text[1] != '%') return ItemTextDecoding::kPlain;
  out->clear();
  for (size_t i = 2; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Both digits must lie within the text; "%%a%2" is malformed.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return ItemTextDecoding::kMalformed;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return ItemTextDecoding::kDecoded;
}

void MakeFieldKey(const char* protocol, const char* field, std::string* key) {
  key->clear();
  StringSink sink{key};
  WriteItemText(protocol != nullptr ? protocol : "", ItemText::kName, &sink);
  key->push_back('.');
  WriteItemText(field != nullptr ? field : "", ItemText::kName, &sink);
}

// Later colons stay in the value: "ip.src:fe80::1" gives "ip.src" and "fe80::1".
ItemToken SplitItemToken(std::string_view token) {
  const size_t colon = token.find(':');
  if (colon == std::string_view::npos) return {token, token};
  return {token.substr(0, colon), token.substr(colon + 1)};
}

// The tokens view the line's bytes and are valid only as long as those are.
void TokenizeLine(std::string_view line, LineTokens* tokens) {
  tokens->clear();
  size_t pos = 0;
  while (pos < line.size()) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) return;
    const size_t end = std::min(line.find(' ', pos), line.size());
    tokens->push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

}  // namespace vexmor

// Values written as JSON for a page that embeds them in a script element:
// nothing written here can end that element or be read as markup, and every
// stored byte stays visible for what it is.
#ifndef VEXMOR_VIEW_JSON_TEXT_H_
#define VEXMOR_VIEW_JSON_TEXT_H_

#include <string_view>

namespace vexmor {

class OutputFile;

// Writes `bytes` as a JSON value. Text that is valid UTF-8 and holds no
// control byte (below 0x20, or 0x7F) and no character a browser hides or
// lets turn the text around (C1 controls, direction marks and embeddings)
// is one JSON string; other text is an array of such strings and numbers,
// each number one byte that is not part of a valid UTF-8 character or is
// part of such a character, for the page to show as \xNN. In strings, '"' and '\' are escaped as
// JSON requires, and '<', '>',
// '&', U+2028 and U+2029 as \uXXXX, so that no "</script" or "<!--" can
// appear and the text is a valid script in any browser.
void WriteJsonText(std::string_view bytes, OutputFile* out);

// WriteJsonText for a cell of the engine: null (SQL NULL) writes null.
void WriteJsonCell(const char* cell, OutputFile* out);

// Writes `value` with `digits` significant digits, or with 17 the fewest
// from 15 on that read back as the same double; a NaN or infinity writes
// null.
void WriteJsonNumber(double value, int digits, OutputFile* out);

// The length of the valid UTF-8 character at the start of `bytes` (1 to
// 4), or 0 when its first byte does not begin one: a stray continuation
// byte, an overlong form, a surrogate, a code point beyond U+10FFFF or a
// character cut short. REQUIRES: !bytes.empty().
size_t Utf8CharacterLength(std::string_view bytes);

}  // namespace vexmor

#endif  // VEXMOR_VIEW_JSON_TEXT_H_

#include "base/item_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace vexmor {

namespace {

using Tokens = std::vector<std::string_view>;

struct StringSink {
  std::string bytes;
  void Write(std::string_view more) { bytes.append(more); }
  void Put(char c) { bytes.push_back(c); }
};

// The text as the transaction file carries it; fails the test when the
// count WriteItemText returns is not the number of bytes it wrote.
std::string Encode(const std::string& text, ItemText kind) {
  StringSink sink;
  const size_t written = WriteItemText(text.c_str(), kind, &sink);
  EXPECT_EQ(written, sink.bytes.size()) << text;
  return sink.bytes;
}

// Bytes that apriori would split or end a line at; in names also the
// separators of the item token.
bool BreaksItem(unsigned char c, ItemText kind) {
  return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n' || c == 0x04 ||
         (kind == ItemText::kName && (c == '.' || c == ':'));
}

// Encodes `text` and reads it back: the encoded form holds no breaking
// byte, is `text` itself when plain, and decodes to `text` when marked.
void ExpectRoundTrip(const std::string& text, ItemText kind) {
  const std::string encoded = Encode(text, kind);
  for (const char c : encoded)
    EXPECT_FALSE(BreaksItem(static_cast<unsigned char>(c), kind)) << "'" << encoded << "'";
  std::string decoded = "untouched";
  switch (DecodeItemText(encoded, &decoded)) {
    case ItemTextDecoding::kPlain:
      EXPECT_EQ(encoded, text);
      EXPECT_EQ(decoded, "untouched");
      break;
    case ItemTextDecoding::kDecoded:
      EXPECT_EQ(decoded, text) << "'" << encoded << "'";
      break;
    case ItemTextDecoding::kMalformed:
      ADD_FAILURE() << "'" << text << "' encoded as malformed '" << encoded << "'";
      break;
  }
}

// Each class of byte, in a value and in a name: the texts that need no
// marking are written as they are, the others marked, with '%' and every
// breaking byte (and nothing else) escaped in upper-case hex.
TEST(ItemTextTest, EveryByteClassIsWrittenPlainOrMarked) {
  const struct {
    std::string text;
    std::string value;
    std::string name;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"", "", ""},
      {"a b", "%%a%20b", "%%a%20b"},
      {" ", "%%%20", "%%%20"},
      {"a\tb", "%%a%09b", "%%a%09b"},
      {"a,b", "%%a%2Cb", "%%a%2Cb"},
      {"a\rb", "%%a%0Db", "%%a%0Db"},
      {"a\nb", "%%a%0Ab", "%%a%0Ab"},
      {"a\r\nb", "%%a%0D%0Ab", "%%a%0D%0Ab"},
      {"a\x04z", "%%a%04z", "%%a%04z"},
      // The token's separators break names only.
      {"a.b", "a.b", "%%a%2Eb"},
      {"k:v:w", "k:v:w", "%%k%3Av%3Aw"},
      // '%' alone needs no marking; in a marked text it is escaped.
      {"%", "%", "%"},
      {"%20", "%20", "%20"},
      {"end%", "end%", "end%"},
      {"a%%b", "a%%b", "a%%b"},
      {"%x y", "%%%25x%20y", "%%%25x%20y"},
      // A text that begins with the marker is always marked.
      {"%%", "%%%25%25", "%%%25%25"},
      {"%%20", "%%%25%2520", "%%%25%2520"},
      {"%%x", "%%%25%25x", "%%%25%25x"},
      // Other control bytes, DEL and bytes of 0x80 and above travel as
      // they are, marked text or not.
      {"\x01\x1f\x7f", "\x01\x1f\x7f", "\x01\x1f\x7f"},
      {"\x80\xfe\xff", "\x80\xfe\xff", "\x80\xfe\xff"},
      {"\x01 \x7f\xff", "%%\x01%20\x7f\xff", "%%\x01%20\x7f\xff"},
      // A C string ends at NUL: the bytes after it are not part of it.
      {std::string("a\0 b", 4), "a", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.text, ItemText::kValue), c.value) << "'" << c.text << "'";
    EXPECT_EQ(Encode(c.text, ItemText::kName), c.name) << "'" << c.text << "'";
  }
}

TEST(ItemTextTest, EveryByteComesBack) {
  for (const ItemText kind : {ItemText::kValue, ItemText::kName}) {
    for (int byte = 1; byte < 256; ++byte) {
      const std::string b(1, static_cast<char>(byte));
      for (const std::string& text : {b, "a" + b + "z", b + b, "%%" + b, b + "%%"})
        ExpectRoundTrip(text, kind);
    }
  }
}

TEST(ItemTextTest, RandomTextsComeBack) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    std::string text = RandomBytes(seed % 41, seed);
    for (char& c : text) {
      if (c == '\0') c = '%';  // no stored text holds NUL; '%' tests the escape
    }
    if (seed % 5 == 0) text = "%%" + text;
    ExpectRoundTrip(text, seed % 2 == 0 ? ItemText::kValue : ItemText::kName);
  }
}

// What the decoding answers for each text it may meet in apriori's output:
// unmarked texts stand for themselves, a marked text reads as its bytes
// with each escape replaced, and a marked text with an escape that is not
// '%' and two hex digits, or that gives NUL, is malformed.
TEST(ItemTextTest, DecodingAnswersPlainDecodedOrMalformed) {
  const struct {
    std::string text;
    ItemTextDecoding answer;
    std::string decoded;  // for kDecoded
  } cases[] = {
      {"", ItemTextDecoding::kPlain, ""},
      {"%", ItemTextDecoding::kPlain, ""},
      {"%2", ItemTextDecoding::kPlain, ""},
      {"%20", ItemTextDecoding::kPlain, ""},
      {"a%%b", ItemTextDecoding::kPlain, ""},
      {"%%", ItemTextDecoding::kDecoded, ""},
      {"%%a%20b", ItemTextDecoding::kDecoded, "a b"},
      {"%%%2c%2C", ItemTextDecoding::kDecoded, ",,"},    // either case of hex digit
      {"%%%41", ItemTextDecoding::kDecoded, "A"},        // a byte that needs no escape
      {"%%a b,c", ItemTextDecoding::kDecoded, "a b,c"},  // unescaped bytes stand as they are
      {"%%%25%25", ItemTextDecoding::kDecoded, "%%"},
      {"%%%FF%80%01", ItemTextDecoding::kDecoded, "\xff\x80\x01"},
      {"%%%", ItemTextDecoding::kMalformed, ""},
      {"%%a%", ItemTextDecoding::kMalformed, ""},
      {"%%%2", ItemTextDecoding::kMalformed, ""},
      {"%%a%2", ItemTextDecoding::kMalformed, ""},
      {"%%%G0", ItemTextDecoding::kMalformed, ""},
      {"%%%0G", ItemTextDecoding::kMalformed, ""},
      {"%%%-1", ItemTextDecoding::kMalformed, ""},
      {"%% %x1", ItemTextDecoding::kMalformed, ""},
      {"%%%00", ItemTextDecoding::kMalformed, ""},
      {"%%a%00b", ItemTextDecoding::kMalformed, ""},
  };
  for (const auto& c : cases) {
    std::string decoded = "untouched";
    EXPECT_EQ(DecodeItemText(c.text, &decoded), c.answer) << "'" << c.text << "'";
    if (c.answer == ItemTextDecoding::kDecoded) {
      EXPECT_EQ(decoded, c.decoded) << "'" << c.text << "'";
    }
    if (c.answer == ItemTextDecoding::kPlain) {
      EXPECT_EQ(decoded, "untouched") << "'" << c.text << "'";
    }
  }
}

TEST(ItemTextTest, FieldKeyJoinsTheNamesAsTheFileWritesThem) {
  const struct {
    const char* protocol;
    const char* field;
    const char* key;
  } cases[] = {
      {"TCP", "port", "TCP.port"}, {"a.b", "c", "%%a%2Eb.c"},
      {"a", "b.c", "a.%%b%2Ec"},   {"SMB", "share name:x", "SMB.%%share%20name%3Ax"},
      {nullptr, "x", ".x"},        {"tcp", nullptr, "tcp."},
  };
  std::string key = "earlier";
  for (const auto& c : cases) {
    MakeFieldKey(c.protocol, c.field, &key);
    EXPECT_EQ(key, c.key);
  }
}

TEST(ItemTextTest, TokensAreSeparatedBySpacesOnly) {
  const struct {
    std::string line;
    Tokens tokens;
  } cases[] = {
      {"a  b", {"a", "b"}},
      {"  a b  ", {"a", "b"}},
      {"a\tb c", {"a\tb", "c"}},
      {"   ", {}},
      {"", {}},
  };
  Tokens tokens;
  for (const auto& c : cases) {
    TokenizeLine(c.line, &tokens);
    EXPECT_EQ(tokens, c.tokens) << c.line;
  }
}

TEST(ItemTextTest, TokensAgreeWithAPlainSplit) {
  unsigned state = 7;
  Tokens tokens;
  for (int round = 0; round < 300; ++round) {
    std::string line;
    for (int i = 0; i < round % 97; ++i) {
      state = state * 1103515245 + 12345;
      line += "ab \t:"[(state >> 16) % 5];
    }
    std::vector<std::string> plain;
    std::string token;
    for (char c : line + " ") {
      if (c != ' ') {
        token += c;
      } else if (!token.empty()) {
        plain.push_back(token);
        token.clear();
      }
    }
    TokenizeLine(line, &tokens);
    EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), plain) << line;
  }
}

TEST(ItemTextTest, ItemTokenSplitsAtTheFirstColon) {
  const struct {
    const char* token;
    const char* key;
    const char* value;
  } cases[] = {
      {"TCP.port:80", "TCP.port", "80"},
      {"Packet.det:0:5", "Packet.det", "0:5"},
      {"abc", "abc", "abc"},
      {"TCP.port:", "TCP.port", ""},
      {":x", "", "x"},
  };
  for (const auto& c : cases) {
    const ItemToken item = SplitItemToken(c.token);
    EXPECT_EQ(item.key, c.key) << c.token;
    EXPECT_EQ(item.value, c.value) << c.token;
  }
}

}  // namespace

}  // namespace vexmor

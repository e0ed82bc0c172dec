// The stored items by the token that command e writes for each
// ("<field key>:<value>", see base/item_text.h), so that the counter finds
// a token of the capture's reading with one hash and one comparison, and a
// token that no record holds costs no more. The reading writes every token
// in that one form, so matching its bytes is matching the item.
#ifndef VEXMOR_MEASURE_ITEM_TOKENS_H_
#define VEXMOR_MEASURE_ITEM_TOKENS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vexmor {

class FieldKeyTable;
class ItemNumbers;

class ItemTokens {
 public:
  // The tokens of every item of `numbers` whose field id has a key in
  // `keys`; an item of another field id (0 among them) has none and is
  // never found.
  ItemTokens(const FieldKeyTable& keys, const ItemNumbers& numbers);

  // The number of the item written as `token`, or -1. Allocates nothing.
  int Find(std::string_view token) const {
    const uint64_t hash = Hash(token);
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const Slot& entry = slots_[slot];
      if (entry.number < 0) return -1;
      if (entry.tag == Tag(hash) && entry.length == token.size() &&
          std::string_view(text_.data() + entry.offset, entry.length) == token)
        return entry.number;
    }
  }

 private:
  // Open addressing with linear probing, at most a quarter full: most of
  // the capture's tokens are of no stored item, and such a token then meets
  // an empty slot at once or soon. Sixteen bytes, four to a cache line.
  struct Slot {
    uint32_t tag = 0;     // the hash's high half, which the slot's place does not tell
    uint32_t offset = 0;  // of the token's bytes in text_
    uint32_t length = 0;
    int number = -1;  // -1: empty
  };

  // A hash of the token's bytes eight at a time: tokens are short, and
  // every token of the capture is hashed. REQUIRES: a token is not empty.
  static uint64_t Hash(std::string_view token) {
    assert(!token.empty());
    const char* bytes = token.data();
    const size_t size = token.size();
    uint64_t hash = Mix(size, 0);
    size_t at = 0;
    for (; at + 8 <= size; at += 8) hash = Mix(hash, Load<uint64_t>(bytes + at));
    if (at < size) hash = Mix(hash, Tail(bytes, size));
    // A product's high bits hold what its word's last bytes changed: they
    // are folded down onto the low bits, which pick the slot.
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
  }
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  static uint64_t Mix(uint64_t hash, uint64_t word) {
    return (hash ^ word) * 0x9E3779B97F4A7C15ull + (hash >> 28);
  }
  template <typename Word>
  static Word Load(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  // The last bytes of a token whose size is not a multiple of eight, as
  // one word: its last eight bytes, or its few bytes read overlapping.
  static uint64_t Tail(const char* bytes, size_t size) {
    if (size >= 8) return Load<uint64_t>(bytes + size - 8);
    if (size >= 4) return Load<uint32_t>(bytes) | uint64_t{Load<uint32_t>(bytes + size - 4)} << 32;
    const auto byte = [bytes](size_t at) {
      return uint64_t{static_cast<unsigned char>(bytes[at])};
    };
    return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  }
  void Insert(size_t offset, size_t length, int number);

  std::string text_;  // every token, end to end
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_ITEM_TOKENS_H_

// The stored items by the token that command e writes for each
// ("<field key>:<value>", see base/item_text.h), so that the counter finds
// a token of the capture's reading with one hash and one comparison, and a
// token that no record holds costs no more. The reading writes every token
// in that one form, so matching its bytes is matching the item.
#ifndef VEXMOR_MEASURE_ITEM_TOKENS_H_
#define VEXMOR_MEASURE_ITEM_TOKENS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_hash.h"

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
    const uint64_t hash = TextHash(token);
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

  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  void Insert(size_t offset, size_t length, int number);

  std::string text_;  // every token, end to end
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_ITEM_TOKENS_H_

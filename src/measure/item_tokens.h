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

#include "base/open_table.h"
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
    return slots_
        .Probe(hash,
               [&](const Slot& entry) {
                 return entry.tag == Tag(hash) && entry.length == token.size() &&
                        std::string_view(text_.data() + entry.offset, entry.length) == token;
               })
        .number;
  }

 private:
  // At most a quarter of the slots taken: most of the capture's tokens are
  // of no stored item, and such a token then meets a free slot at once or
  // soon. Sixteen bytes, four to a cache line.
  struct Slot {
    uint32_t tag = 0;     // the hash's high half, which the slot's place does not tell
    uint32_t offset = 0;  // of the token's bytes in text_
    uint32_t length = 0;
    int number = -1;  // -1: free
    bool free() const { return number < 0; }
  };

  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  uint64_t Hash(const Slot& slot) const {
    return TextHash(std::string_view(text_.data() + slot.offset, slot.length));
  }

  std::string text_;  // every token, end to end
  OpenTable<Slot> slots_{2, 0};
};
}  // namespace vexmor

#endif  // VEXMOR_MEASURE_ITEM_TOKENS_H_

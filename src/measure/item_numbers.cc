/*
 * Keys each item by its field id's raw bytes followed by its value, in one reused buffer.
 */
#include "measure/item_numbers.h"

#include <cstring>

namespace vexmor {

void ItemNumbers::MakeKey(int64_t field_id, std::string_view value) {
  probe_.resize(sizeof field_id);
  std::memcpy(&probe_[0], &field_id, sizeof field_id);
  probe_.append(value.data(), value.size());
}

int ItemNumbers::Number(int64_t field_id, std::string_view value) {
  MakeKey(field_id, value);
  // The size is taken before the insertion: the third new item gets 2, a repeat changes nothing.
  return numbers_.try_emplace(probe_, static_cast<int>(numbers_.size())).first->second;
}

int ItemNumbers::Find(int64_t field_id, std::string_view value) {
  MakeKey(field_id, value);
  const auto found = numbers_.find(probe_);
  return found == numbers_.end() ? -1 : found->second;
}

}  // namespace vexmor

// The items that the stored records hold, each numbered once: an item is a
// field id with a value, as the mining database stores it. Only items of
// some record get a number, so the numbering grows with the records and
// never with the capture.
#ifndef VEXMOR_MEASURE_ITEM_NUMBERS_H_
#define VEXMOR_MEASURE_ITEM_NUMBERS_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vexmor {

class ItemNumbers {
 public:
  // The number of (field id, value), which gets the next number when it
  // has none yet. Numbers start at 0.
  int Number(int64_t field_id, std::string_view value);

  // The number of (field id, value), or -1 when no record holds the item.
  // Allocates only for a value longer than any looked up before.
  int Find(int64_t field_id, std::string_view value);

  // Calls visit(field id, value, number) for every numbered item.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    for (const auto& [key, number] : numbers_) {
      int64_t field_id;
      std::memcpy(&field_id, key.data(), sizeof field_id);
      visit(field_id, std::string_view(key).substr(sizeof field_id), number);
    }
  }

  size_t size() const { return numbers_.size(); }

 private:
  // Sets probe_ to the map's key of the item.
  void MakeKey(int64_t field_id, std::string_view value);

  std::unordered_map<std::string, int> numbers_;
  std::string probe_;
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_ITEM_NUMBERS_H_

#include "measure/item_tokens.h"

#include <unordered_map>

#include "base/item_text.h"
#include "db/field_key_table.h"
#include "measure/item_numbers.h"

namespace vexmor {

namespace {

// Appends what WriteItemText writes to a string.
struct TextSink {
  void Write(std::string_view bytes) { text->append(bytes); }
  void Put(char c) { text->push_back(c); }
  std::string* text;
};

}  // namespace

ItemTokens::ItemTokens(const FieldKeyTable& keys, const ItemNumbers& numbers) {
  size_t capacity = 16;
  while (capacity < 4 * numbers.size()) capacity *= 2;
  slots_.Reset(capacity);
  std::unordered_map<int64_t, std::string_view> key_of;
  keys.ForEach([&](std::string_view key, int64_t id) { key_of.emplace(id, key); });
  std::string value;  // NUL-terminated for the writer
  numbers.ForEach([&](int64_t field_id, std::string_view stored, int number) {
    const auto key = key_of.find(field_id);
    if (key == key_of.end()) return;
    const size_t offset = text_.size();
    text_.append(key->second);
    text_.push_back(':');
    value.assign(stored.data(), stored.size());
    TextSink sink{&text_};
    WriteItemText(value.c_str(), ItemText::kValue, &sink);
    const Slot slot{0, static_cast<uint32_t>(offset), static_cast<uint32_t>(text_.size() - offset),
                    number};
    const uint64_t hash = Hash(slot);
    Slot& place = slots_.Probe(hash, [](const Slot&) { return false; });
    slots_.Fill(place, Slot{Tag(hash), slot.offset, slot.length, number},
                [this](const Slot& held) { return Hash(held); });
  });
}

}  // namespace vexmor

#include "find/transaction_base.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/text_hash.h"

namespace vexmor {

namespace {

constexpr size_t kFirstSlots = 1 << 12;
constexpr size_t kHeadSize = 20;  // TransactionBase::Slot::head

// The bytes that end an item: blank, tab, CR, comma (and LF).
struct ItemEnds {
  bool byte[256] = {};
  constexpr ItemEnds() {
    for (unsigned char c : {' ', '\t', '\r', ',', '\n'}) byte[c] = true;
  }
};
constexpr ItemEnds kItemEnds;

bool EndsItem(char c) { return kItemEnds.byte[static_cast<unsigned char>(c)]; }

}  // namespace

// At most 5/8 of the item table's slots taken keeps the probes short.
TransactionBase::TransactionBase() : slots_(5, kFirstSlots) { Clear(); }

void TransactionBase::Clear() {
  items_.clear();
  starts_.assign(1, 0);
  texts_.clear();
  item_ends_.clear();
  frequency_.clear();
  slots_.Reset(kFirstSlots);
}

void TransactionBase::AddLine(std::string_view line) {
  if (!line.empty() && line[0] == '#') return;
  BeginTransaction();
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    while (p < end && EndsItem(*p)) ++p;
    const char* const start = p;
    while (p < end && !EndsItem(*p)) ++p;
    if (p > start) AddItem(std::string_view(start, static_cast<size_t>(p - start)));
  }
  EndTransaction();
}

void TransactionBase::AddLines(std::string_view text) {
  const char* line = text.data();
  const char* const end = line + text.size();
  for (const char* p;
       (p = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)))) !=
       nullptr;
       line = p + 1)
    AddLine(std::string_view(line, static_cast<size_t>(p - line)));
  if (line < end) AddLine(std::string_view(line, static_cast<size_t>(end - line)));
}

void TransactionBase::EndTransaction() {
  std::sort(line_.begin(), line_.end());
  line_.erase(std::unique(line_.begin(), line_.end()), line_.end());
  for (uint32_t item : line_) ++frequency_[item];
  items_.insert(items_.end(), line_.begin(), line_.end());
  starts_.push_back(items_.size());
}

void TransactionBase::Append(const TransactionBase& part) {
  numbers_.resize(part.item_count());
  for (uint32_t item = 0; item < part.item_count(); ++item) {
    numbers_[item] = Number(part.ItemText(item));
    frequency_[numbers_[item]] += part.ItemFrequency(item);
  }
  items_.reserve(items_.size() + part.items_.size());
  for (uint32_t item : part.items_) items_.push_back(numbers_[item]);
  const size_t offset = starts_.back();
  for (size_t t = 1; t < part.starts_.size(); ++t) starts_.push_back(offset + part.starts_[t]);
}

std::string_view TransactionBase::ItemText(uint32_t item) const {
  const size_t start = item == 0 ? 0 : item_ends_[item - 1];
  return std::string_view(texts_.data() + start, item_ends_[item] - start);
}

uint32_t TransactionBase::Number(std::string_view text) {
  assert(!text.empty());
  const uint64_t hash = TextHash(text);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  Slot& slot = slots_.Probe(hash, [&](const Slot& held) { return Holds(held, tag, text); });
  if (!slot.free()) return slot.item - 1;
  const uint32_t item = item_count();
  texts_.append(text);
  item_ends_.push_back(texts_.size());
  frequency_.push_back(0);
  slots_.Fill(slot, SlotOf(item, hash),
              [this](const Slot& held) { return TextHash(ItemText(held.item - 1)); });
  return item;
}

bool TransactionBase::Holds(const Slot& slot, uint32_t tag, std::string_view text) const {
  if (slot.tag != tag || slot.size != text.size()) return false;
  if (text.size() <= kHeadSize) return std::memcmp(slot.head, text.data(), text.size()) == 0;
  return std::memcmp(slot.head, text.data(), kHeadSize) == 0 &&
         ItemText(slot.item - 1).substr(kHeadSize) == text.substr(kHeadSize);
}

TransactionBase::Slot TransactionBase::SlotOf(uint32_t item, uint64_t hash) const {
  const std::string_view text = ItemText(item);
  Slot slot{static_cast<uint32_t>(hash >> 32), item + 1, static_cast<uint32_t>(text.size()), {}};
  std::memcpy(slot.head, text.data(), std::min(text.size(), kHeadSize));
  return slot;
}

}  // namespace vexmor

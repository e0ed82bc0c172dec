#include "find/transaction_base.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vexmor {

namespace {

// Must be a power of two, and doubling keeps it one: Number and Grow use the slot count minus 1 as
// a bit mask.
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

// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
bool EndsItem(char c) { return kItemEnds.byte[static_cast<unsigned char>(c)]; }

template <typename Word>
bool SameWord(const char* a, const char* b) {
  Word x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

// Whether the `size` bytes (at most kHeadSize) at `a` and `b` are equal:
// two or three overlapping words, no call.
bool SameHead(const char* a, const char* b, size_t size) {
  assert(size <= kHeadSize);
  if (size >= 8) {
    return SameWord<uint64_t>(a, b) && SameWord<uint64_t>(a + size - 8, b + size - 8) &&
           (size <= 16 || SameWord<uint64_t>(a + 8, b + 8));
  }
  if (size >= 4) return SameWord<uint32_t>(a, b) && SameWord<uint32_t>(a + size - 4, b + size - 4);
  return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

}  // namespace

// At most 5/8 of the item table's slots taken keeps the probes short.
TransactionBase::TransactionBase() : slots_(5, kFirstSlots) { Clear(); }

void TransactionBase::Clear() {
  items_.clear();
  starts_.assign(1, 0);
  texts_.clear();
  item_ends_.clear();
  tallies_.clear();
  line_stamp_ = 0;
  // The table keeps its size: a reader's part is cleared for every block,
  // and grows to the same size again.
  slots_.Clear();
}

// Each line's items are split and hashed, and their slots loaded, while
// the line before is numbered: the table is larger than the caches, and the
// probes of a line then find their slots come in, not waiting for each.
void TransactionBase::AddLines(std::string_view text) {
  const char* line = text.data();
  const char* const end = line + text.size();
  size_t next = 0;  // split_[next] takes the next line; the other one waits
  bool waiting = false;
  while (line < end) {
    const char* const lf =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    const char* const line_end = lf != nullptr ? lf : end;
    Split(std::string_view(line, static_cast<size_t>(line_end - line)), &split_[next]);
    if (waiting) Add(split_[1 - next]);
    waiting = true;
    next = 1 - next;
    line = lf != nullptr ? lf + 1 : end;
  }
  if (waiting) Add(split_[1 - next]);
}

void TransactionBase::Split(std::string_view line, SplitLine* split) const {
  split->comment = !line.empty() && line[0] == '#';
  split->tokens.clear();
  if (split->comment) return;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    while (p < end && EndsItem(*p)) ++p;
    const char* const start = p;
    while (p < end && !EndsItem(*p)) ++p;
    if (p == start) continue;
    const std::string_view text(start, static_cast<size_t>(p - start));
    split->tokens.push_back(Token{start, static_cast<uint32_t>(text.size()), TextHash(text)});
    slots_.Prefetch(split->tokens.back().hash);
  }
}

void TransactionBase::Add(const SplitLine& split) {
  if (split.comment) return;
  BeginTransaction();
  for (const Token& token : split.tokens)
    line_.push_back(Number(std::string_view(token.text, token.size), token.hash));
  EndTransaction();
}

void TransactionBase::EndTransaction() {
  if (++line_stamp_ == 0) {  // wrapped: no tally may keep a stamp of old
    for (Tally& tally : tallies_) tally.last_line = 0;
    line_stamp_ = 1;
  }
  for (uint32_t item : line_) {
    Tally& tally = tallies_[item];
    if (tally.last_line == line_stamp_) continue;
    tally.last_line = line_stamp_;
    ++tally.transactions;
    items_.push_back(item);
  }
  starts_.push_back(items_.size());
}

// The part's items are numbered here a batch at a time, their slots loaded
// together as AddLines loads a line's.
void TransactionBase::Append(const TransactionBase& part) {
  constexpr uint32_t kBatch = 16;
  numbers_.resize(part.item_count());
  for (uint32_t first = 0; first < part.item_count(); first += kBatch) {
    const uint32_t last = std::min(first + kBatch, part.item_count());
    std::vector<Token>& tokens = split_[0].tokens;
    tokens.clear();
    for (uint32_t item = first; item < last; ++item) {
      const std::string_view text = part.ItemText(item);
      tokens.push_back(Token{text.data(), static_cast<uint32_t>(text.size()), TextHash(text)});
      slots_.Prefetch(tokens.back().hash);
    }
    for (uint32_t item = first; item < last; ++item) {
      const Token& token = tokens[item - first];
      numbers_[item] = Number(std::string_view(token.text, token.size), token.hash);
      tallies_[numbers_[item]].transactions += part.ItemFrequency(item);
    }
  }
  // Grown as push_back grows it: a base made of parts alone would
  // otherwise be copied whole at every part.
  const size_t needed = items_.size() + part.items_.size();
  if (needed > items_.capacity()) items_.reserve(std::max(needed, 2 * items_.capacity()));
  for (uint32_t item : part.items_) items_.push_back(numbers_[item]);
  const size_t offset = starts_.back();
  for (size_t t = 1; t < part.starts_.size(); ++t) starts_.push_back(offset + part.starts_[t]);
}

std::string_view TransactionBase::ItemText(uint32_t item) const {
  const size_t start = item == 0 ? 0 : item_ends_[item - 1];
  return std::string_view(texts_.data() + start, item_ends_[item] - start);
}

uint32_t TransactionBase::Number(std::string_view text, uint64_t hash) {
  assert(!text.empty() && hash == TextHash(text));
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  Slot& slot = slots_.Probe(hash, [&](const Slot& held) { return Holds(held, tag, text); });
  if (!slot.free()) return slot.item - 1;
  const uint32_t item = item_count();
  texts_.append(text);
  item_ends_.push_back(texts_.size());
  tallies_.push_back(Tally{0, 0});
  slots_.Fill(slot, SlotOf(item, hash),
              [this](const Slot& held) { return TextHash(ItemText(held.item - 1)); });
  return item;
}

bool TransactionBase::Holds(const Slot& slot, uint32_t tag, std::string_view text) const {
  if (slot.tag != tag || slot.size != text.size()) return false;
  if (text.size() <= kHeadSize) return SameHead(slot.head, text.data(), text.size());
  return SameHead(slot.head, text.data(), kHeadSize) &&
         ItemText(slot.item - 1).substr(kHeadSize) == text.substr(kHeadSize);
}

TransactionBase::Slot TransactionBase::SlotOf(uint32_t item, uint64_t hash) const {
  const std::string_view text = ItemText(item);
  Slot slot{static_cast<uint32_t>(hash >> 32), item + 1, static_cast<uint32_t>(text.size()), {}};
  std::memcpy(slot.head, text.data(), std::min(text.size(), kHeadSize));
  return slot;
}

}  // namespace vexmor

// The one hash table of the miner's and the counter's tables (item texts,
// transactions, tree edges, item tokens): open addressing with linear
// probing over a power-of-two array of slots, doubled when a given share of
// them is taken. The table holds slots and nothing else: what a slot
// stands for, how two are compared and how a slot's hash is found again
// are the owner's, passed in as functions, so that the probe and the growth
// compile to the loops each owner would write by hand.
//
// A Slot is a small value type whose value-initialized form is free and
// that says so with `bool free() const`.
#ifndef VEXMOR_BASE_OPEN_TABLE_H_
#define VEXMOR_BASE_OPEN_TABLE_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmor {

template <typename Slot>
class OpenTable {
 public:
  // At most `eighths`/8 of the slots stay taken (Fill grows the table past
  // that); `slots` is the first size, a power of two, or 0 for none yet.
  OpenTable(unsigned eighths, size_t slots) : eighths_(eighths) {
    assert(eighths >= 1 && eighths < 8);
    Reset(slots);
  }

  // Every slot free, `slots` of them (a power of two, below 2^32).
  void Reset(size_t slots) {
    assert((slots & (slots - 1)) == 0 && slots <= UINT32_MAX);
    slots_.assign(slots, Slot{});
    taken_.clear();
  }

  // Frees the taken slots and keeps the size: costs what was taken, not
  // the size, for a table that is filled and cleared over and over.
  void Clear() {
    for (uint32_t index : taken_) slots_[index] = Slot{};
    taken_.clear();
  }

  // Gives the memory back: empty() until the next Reset.
  void Release() {
    std::vector<Slot>().swap(slots_);
    std::vector<uint32_t>().swap(taken_);
  }

  bool empty() const { return slots_.empty(); }
  size_t taken() const { return taken_.size(); }

  // Starts loading the slot that a probe from `hash` looks at first, for an
  // owner that knows its next few probes before it makes them.
  // REQUIRES: !empty().
  void Prefetch(uint64_t hash) const {
    assert(!empty());
    __builtin_prefetch(&slots_[static_cast<size_t>(hash) & (slots_.size() - 1)]);
  }

  // Probes from `hash` and returns the first slot that `found(slot)`
  // accepts, or the free slot that ends the probe. REQUIRES: !empty().
  template <typename Found>
  Slot& Probe(uint64_t hash, const Found& found) {
    const size_t mask = slots_.size() - 1;
    for (size_t index = static_cast<size_t>(hash) & mask;; index = (index + 1) & mask) {
      Slot& slot = slots_[index];
      if (slot.free() || found(slot)) return slot;
    }
  }
  template <typename Found>
  const Slot& Probe(uint64_t hash, const Found& found) const {
    return const_cast<OpenTable*>(this)->Probe(hash, found);
  }

  // Puts `value` into `slot`, a free slot that Probe returned. When the
  // table is then fuller than its share, it doubles and places every slot
  // again by `hash_of(slot)`; references to slots are then stale.
  template <typename HashOf>
  void Fill(Slot& slot, const Slot& value, const HashOf& hash_of) {
    assert(slot.free() && !value.free());
    slot = value;
    taken_.push_back(static_cast<uint32_t>(&slot - slots_.data()));
    if (8 * taken_.size() > eighths_ * slots_.size()) Grow(hash_of);
  }

 private:
  // Places the slots again in the order they were taken, which is the
  // order their owners numbered them in: hash_of then reads what it needs
  // (an item's text, a transaction's items) front to back.
  template <typename HashOf>
  void Grow(const HashOf& hash_of) {
    std::vector<Slot> old(2 * slots_.size(), Slot{});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (uint32_t& index : taken_) {
      const Slot& slot = old[index];
      size_t at = static_cast<size_t>(hash_of(slot)) & mask;
      while (!slots_[at].free()) at = (at + 1) & mask;
      slots_[at] = slot;
      index = static_cast<uint32_t>(at);
    }
  }

  unsigned eighths_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> taken_;  // the index of every taken slot, in the order taken
};

}  // namespace vexmor

#endif  // VEXMOR_BASE_OPEN_TABLE_H_

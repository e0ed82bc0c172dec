// The transactions to mine, as read from a transaction file or from a
// capture: every distinct item text numbered in the order first met, every
// transaction the set of its items' numbers.
#ifndef VEXMOR_FIND_TRANSACTION_BASE_H_
#define VEXMOR_FIND_TRANSACTION_BASE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/open_table.h"
#include "base/text_hash.h"

namespace vexmor {

class TransactionBase {
 public:
  TransactionBase();

  // Adds the lines of `text` (each ending at an LF, the last maybe not),
  // each a transaction, read as the classic miner reads a line: items end
  // at blanks, tabs, CRs and commas, an item repeated within the line
  // counts once, an empty line is an empty transaction, and a line whose
  // first byte is '#' is a comment (no transaction).
  void AddLines(std::string_view text);

  // Adds one transaction item by item, as a reading that has its items
  // split already delivers it: BeginTransaction, AddItem for each item in
  // line order (a repeated item counts once), EndTransaction.
  // REQUIRES: `text` is not empty.
  void BeginTransaction() { line_.clear(); }
  void AddItem(std::string_view text) { line_.push_back(Number(text)); }
  void EndTransaction();

  // Adds the transactions of `part` after these, as if its lines had been
  // added here: its items new here are numbered in its order.
  void Append(const TransactionBase& part);

  // Forgets every transaction and item.
  void Clear();

  size_t transaction_count() const { return starts_.size() - 1; }
  uint32_t item_count() const { return static_cast<uint32_t>(item_ends_.size()); }

  // The items of transaction `t`, each once, in the order first met in its
  // line (no particular order after Append).
  const uint32_t* begin(size_t t) const { return items_.data() + starts_[t]; }
  const uint32_t* end(size_t t) const { return items_.data() + starts_[t + 1]; }

  // The text of item `item` as read, and the number of transactions that
  // hold it.
  std::string_view ItemText(uint32_t item) const;
  uint32_t ItemFrequency(uint32_t item) const { return tallies_[item].transactions; }

 private:
  // An item of the line being added, with its text's hash.
  struct Token {
    const char* text;
    uint32_t size;
    uint64_t hash;
  };
  // The count of an item and the line that counted it last, side by side:
  // a line's repeated items are dropped as they are counted.
  struct Tally {
    uint32_t transactions;  // that hold the item
    uint32_t last_line;     // line_stamp_ of that line; 0: none yet
  };

  // A line's items split and hashed, their slots being loaded.
  struct SplitLine {
    bool comment;
    std::vector<Token> tokens;
  };
  void Split(std::string_view line, SplitLine* split) const;
  void Add(const SplitLine& split);

  uint32_t Number(std::string_view text) { return Number(text, TextHash(text)); }
  uint32_t Number(std::string_view text, uint64_t hash);

  std::vector<uint32_t> items_;
  std::vector<size_t> starts_;     // transaction t is items_[starts_[t], starts_[t+1])
  std::string texts_;              // the item texts, one after another
  std::vector<size_t> item_ends_;  // item i's text ends at item_ends_[i]
  std::vector<Tally> tallies_;     // by item
  uint32_t line_stamp_ = 0;        // the line being added, counted from 1 (wrapping)
  // A slot of the item table holds the first bytes of its item's text, so
  // that finding an item that is already numbered reads one cache line of
  // the table and, for all but long texts, nothing else.
  // Aligned to its size, a slot never straddles two cache lines.
  struct alignas(32) Slot {
    uint32_t tag;   // the high half of the text's hash
    uint32_t item;  // the item's number + 1; 0 = free
    uint32_t size;  // the text's size
    char head[20];  // its first min(size, 20) bytes
    bool free() const { return item == 0; }
  };
  static_assert(sizeof(Slot) == 32, "a slot is half a cache line");
  bool Holds(const Slot& slot, uint32_t tag, std::string_view text) const;
  Slot SlotOf(uint32_t item, uint64_t hash) const;

  OpenTable<Slot> slots_;
  SplitLine split_[2];             // AddLines: the line numbered and the next
  std::vector<uint32_t> line_;     // the items of the line being added
  std::vector<uint32_t> numbers_;  // Append: a part's item numbers here
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_TRANSACTION_BASE_H_

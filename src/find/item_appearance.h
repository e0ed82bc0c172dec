// Where each item may appear in a rule (body, head, both or neither), as
// the classic miner's item appearance file says it, with whole fields
// named as well as single items.
//
// The file is read as a transaction file is: records end at LF, fields at
// blanks, tabs, CRs and commas, a record whose first byte is '#' is a
// comment and an empty record is skipped. The first record holds one field,
// the appearance of every item the file does not name; each record after it
// names an item and its appearance. An item without an appearance may appear
// nowhere. An appearance is written as one of the classic miner's words, or
// any beginning of one, which stands for the first word in byte order that
// it begins:
//   body only:  i in inp input a ante antecedent b body
//   head only:  o out output c cons consequent h head
//   both:       io i&o inout in&out ac a&c c&a canda bh b&h h&b both
//   neither:    - n none neither ignore
// An item "<field key>:*" names every item of that field (the part of an
// item before its first ':'); an item named itself takes its own appearance
// before its field's. Fields left out (-X of f and d) appear nowhere,
// whatever the file says of them or of their items.
#ifndef VEXMOR_FIND_ITEM_APPEARANCE_H_
#define VEXMOR_FIND_ITEM_APPEARANCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/status.h"

namespace vexmor {

// Bit flags: kBoth is kBody | kHead.
enum class Appearance : uint8_t { kNeither = 0, kBody = 1, kHead = 2, kBoth = 3 };

inline bool InBody(Appearance appearance) {
  return (static_cast<uint8_t>(appearance) & static_cast<uint8_t>(Appearance::kBody)) != 0;
}
inline bool InHead(Appearance appearance) {
  return (static_cast<uint8_t>(appearance) & static_cast<uint8_t>(Appearance::kHead)) != 0;
}

// Whether `appearance` (by item; empty: every item anywhere) lets
// items[head] head a rule whose body is the rest of `items`.
bool RuleAllowed(const std::vector<Appearance>& appearance, const std::vector<uint32_t>& items,
                 size_t head);

class TransactionBase;

class ItemAppearance {
 public:
  // Every item may appear anywhere.
  ItemAppearance() = default;

  // Takes the appearances of the file at `path`, in the format above.
  Status ReadFile(const char* path);

  // Takes the appearances of `text`, a file's bytes; `name` names it in
  // the messages.
  Status ReadText(std::string_view text, const char* name);

  // Leaves out every item of the fields in `keys`, field keys separated by
  // commas (the transaction file writes a comma in a key as %2C).
  Status LeaveOutFields(std::string_view keys);

  // False while every item may appear anywhere.
  bool restricts() const {
    return default_ != Appearance::kBoth || !items_.empty() || !fields_.empty() ||
           !left_out_.empty();
  }

  // The field keys that -X leaves out, in byte order.
  std::vector<std::string> LeftOutFields() const;

  // Where the item `token` ("<field key>:<value>", as the transaction file
  // writes it) may appear.
  Appearance Of(std::string_view token) const;

 private:
  Status ReadRecord(const std::string_view* fields, size_t count, const char* name, size_t line);

  bool has_default_ = false;
  Appearance default_ = Appearance::kBoth;
  std::unordered_map<std::string, Appearance> items_;
  std::unordered_map<std::string, Appearance> fields_;  // by field key
  std::unordered_set<std::string> left_out_;            // field keys
};

// Reads where the items may appear as -R and -X say it: the appearance file
// at `path` (null: none) and the fields of `left_out_fields` (empty: none).
Status ReadItemAppearance(const char* path, std::string_view left_out_fields,
                          ItemAppearance* appearance);

// Where each item of `base` may appear, by item number; empty where every
// item may appear anywhere. Warns of each field that -X leaves out and no
// item of `base` has, naming `inputs`, the files `base` was read from: a
// mistyped key would otherwise leave every item in, unseen.
std::vector<Appearance> AppearanceByItem(const ItemAppearance& appearance,
                                         const TransactionBase& base,
                                         const std::vector<const char*>& inputs);

}  // namespace vexmor

#endif  // VEXMOR_FIND_ITEM_APPEARANCE_H_

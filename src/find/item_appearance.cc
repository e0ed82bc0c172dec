/*
 * Decides for each item whether it may stand in a rule's body, its head, both or neither. An
 * ItemAppearance is filled from a file, whose first record is the default and whose later records
 * name items or whole fields, and from the keys of -X. Of answers for one token, and
 * AppearanceByItem asks it once per item of the base to build a table indexed by item number.
 * RuleAllowed then checks a rule against that table without touching text.
 */
#include "find/item_appearance.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "base/item_text.h"
#include "base/log.h"
#include "find/transaction_base.h"

namespace vexmor {

namespace {

struct AppearanceWord {
  const char* word;
  Appearance appearance;
};

// The classic miner's words, in byte order: a beginning of a word stands for
// the first word here that it begins.
constexpr AppearanceWord kWords[] = {
    {"-", Appearance::kNeither},    {"a", Appearance::kBody},
    {"a&c", Appearance::kBoth},     {"ac", Appearance::kBoth},
    {"ante", Appearance::kBody},    {"antecedent", Appearance::kBody},
    {"b", Appearance::kBody},       {"b&h", Appearance::kBoth},
    {"bh", Appearance::kBoth},      {"body", Appearance::kBody},
    {"both", Appearance::kBoth},    {"c", Appearance::kHead},
    {"c&a", Appearance::kBoth},     {"canda", Appearance::kBoth},
    {"cons", Appearance::kHead},    {"consequent", Appearance::kHead},
    {"h", Appearance::kHead},       {"h&b", Appearance::kBoth},
    {"head", Appearance::kHead},    {"i", Appearance::kBody},
    {"i&o", Appearance::kBoth},     {"ignore", Appearance::kNeither},
    {"in", Appearance::kBody},      {"in&out", Appearance::kBoth},
    {"inout", Appearance::kBoth},   {"inp", Appearance::kBody},
    {"input", Appearance::kBody},   {"io", Appearance::kBoth},
    {"n", Appearance::kNeither},    {"neither", Appearance::kNeither},
    {"none", Appearance::kNeither}, {"o", Appearance::kHead},
    {"out", Appearance::kHead},     {"output", Appearance::kHead},
};

// The search finds the first entry not below `text`; if some word begins with `text`, that entry
// is the first such word, so one comparison settles it. "bo" gives "body" and so kBody, while
// "bot" passes it and gives "both". The table must stay in byte order for this to hold. An empty
// text would match the first entry, but SplitFields yields no empty fields.
bool ReadWord(std::string_view text, Appearance* appearance) {
  const AppearanceWord* const end = std::end(kWords);
  const AppearanceWord* const found = std::lower_bound(
      std::begin(kWords), end, text,
      [](const AppearanceWord& entry, auto key) { return std::string_view(entry.word) < key; });
  if (found == end || std::string_view(found->word).substr(0, text.size()) != text) return false;
  *appearance = found->appearance;
  return true;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

// Splits `line` into at most `most` fields (and one more, to tell that
// there are too many); returns how many it found.
size_t SplitFields(std::string_view line, std::string_view* fields, size_t most) {
  size_t count = 0;
  size_t at = 0;
  // `fields` needs room for most + 1 entries, as the loop stops only when count passes `most`.
  // With most = 2, "a b c d" returns 3. Separators in a row count as one, so "a, b" is two fields.
  while (at < line.size() && count <= most) {
    while (at < line.size() && IsSeparator(line[at])) ++at;
    const size_t begin = at;
    while (at < line.size() && !IsSeparator(line[at])) ++at;
    if (at > begin) fields[count++] = line.substr(begin, at - begin);
  }
  return count;
}

// The ending that makes a record speak for a field: "port:*" covers the items whose key is "port".
constexpr std::string_view kWholeField = ":*";

// "'a.txt'", or "'a.txt' or 'b.txt'": each file once.
std::string InputNames(const std::vector<const char*>& inputs) {
  std::string names;
  for (size_t i = 0; i < inputs.size(); ++i) {
    bool named = false;
    // Compares with the earlier paths by their text, so a path given twice is named at its first
    // place only.
    for (size_t j = 0; j < i; ++j) named |= std::strcmp(inputs[j], inputs[i]) == 0;
    if (named) continue;
    names += (names.empty() ? "'" : " or '") + std::string(inputs[i]) + "'";
  }
  return names;
}

}  // namespace

bool RuleAllowed(const std::vector<Appearance>& appearance, const std::vector<uint32_t>& items,
                 size_t head) {
  // An empty table means no restriction, not that nothing is allowed.
  if (appearance.empty()) return true;
  // `head` is a position in `items`, not an item number. For items {4, 7, 9} and head 1, item 7
  // must be allowed in a head, and 4 and 9 in a body.
  if (!InHead(appearance[items[head]])) return false;
  for (size_t i = 0; i < items.size(); ++i)
    if (i != head && !InBody(appearance[items[i]])) return false;
  return true;
}

Status ItemAppearance::ReadFile(const char* path) {
  // The unique_ptr closes the file on every way out, the failures below included.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (file == nullptr) return Status::SystemFailure(errno, "can't open appearance file '%s'", path);
  std::string text;
  char block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) text.append(block, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and without it
  // a file cut short would be parsed as if complete.
  if (std::ferror(file.get()))
    return Status::SystemFailure(errno, "can't read appearance file '%s'", path);
  return ReadText(text, path);
}

Status ItemAppearance::ReadText(std::string_view text, const char* name) {
  size_t line_number = 0;
  while (!text.empty()) {
    // Without a newline find returns npos, which the minimum turns into the rest of the text, so
    // an unterminated last line is read too. The minimum below keeps remove_prefix from going past
    // the end in that case.
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++line_number;
    // Only a '#' in the very first column makes a comment; after a space it is part of a record.
    // Skipped lines were already counted, so messages give the true line number.
    if (!line.empty() && line[0] == '#') continue;
    std::string_view fields[3];
    const size_t count = SplitFields(line, fields, 2);
    if (count == 0) continue;
    VEXMOR_RETURN_IF_ERROR(ReadRecord(fields, count, name, line_number));
  }
  // Reached with no default when the file is empty or holds only comments and blank lines.
  if (!has_default_)
    return Status::Failure(
        "appearance file '%s' holds no appearance for the items it does not name", name);
  return Status();
}

Status ItemAppearance::ReadRecord(const std::string_view* fields, size_t count, const char* name,
                                  size_t line) {
  if (!has_default_) {
    // The first record sets the default and must be a single word; an item record in its place
    // fails here instead of leaving the default unset.
    if (count != 1 || !ReadWord(fields[0], &default_))
      return Status::Failure(
          "appearance file '%s', line %zu: the first record must be one appearance, not '%.*s'",
          name, line, static_cast<int>(fields[0].size()), fields[0].data());
    has_default_ = true;
    return Status();
  }
  if (count > 2)
    return Status::Failure("appearance file '%s', line %zu: more than an item and its appearance",
                           name, line);
  // An item alone on its line gets kNeither, the same as naming it with "-".
  Appearance appearance = Appearance::kNeither;
  if (count == 2 && !ReadWord(fields[1], &appearance))
    return Status::Failure("appearance file '%s', line %zu: unknown appearance '%.*s'", name, line,
                           static_cast<int>(fields[1].size()), fields[1].data());
  std::string_view item = fields[0];
  // The item must be longer than the ending, so ":*" by itself is taken as an item and not as a
  // field with an empty key.
  const bool whole_field = item.size() > kWholeField.size() &&
                           item.substr(item.size() - kWholeField.size()) == kWholeField;
  if (whole_field) item.remove_suffix(kWholeField.size());
  // Items and fields are kept apart, so "port" and "port:*" don't clash. emplace refuses a key
  // already there, which makes a second record for it an error even when both agree.
  if (!(whole_field ? fields_ : items_).emplace(std::string(item), appearance).second)
    return Status::Failure("appearance file '%s', line %zu: '%.*s' is named twice", name, line,
                           static_cast<int>(fields[0].size()), fields[0].data());
  return Status();
}

Status ItemAppearance::LeaveOutFields(std::string_view keys) {
  bool any = false;
  while (!keys.empty()) {
    const size_t end = std::min(keys.find(','), keys.size());
    // Empty parts are passed over: "a,,b" names a and b, while "," names nothing and ends in the
    // usage failure.
    if (end > 0) {
      left_out_.emplace(keys.substr(0, end));
      any = true;
    }
    keys.remove_prefix(std::min(end + 1, keys.size()));
  }
  if (!any) return Status::Usage("-X names no field to leave out");
  return Status();
}

std::vector<std::string> ItemAppearance::LeftOutFields() const {
  std::vector<std::string> keys(left_out_.begin(), left_out_.end());
  // Sorted so that the order of the warnings in AppearanceByItem does not depend on how left_out_
  // is kept.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The most binding answer comes first: a left-out field beats everything, even a record for the
// item itself; then the item's record, its field's record, and last the default.
Appearance ItemAppearance::Of(std::string_view token) const {
  const std::string key(SplitItemToken(token).key);
  if (left_out_.count(key) != 0) return Appearance::kNeither;
  const auto item = items_.find(std::string(token));
  if (item != items_.end()) return item->second;
  const auto field = fields_.find(key);
  return field != fields_.end() ? field->second : default_;
}

Status ReadItemAppearance(const char* path, std::string_view left_out_fields,
                          ItemAppearance* appearance) {
  if (path != nullptr) VEXMOR_RETURN_IF_ERROR(appearance->ReadFile(path));
  if (!left_out_fields.empty()) VEXMOR_RETURN_IF_ERROR(appearance->LeaveOutFields(left_out_fields));
  return Status();
}

// The result is indexed by item number, or left empty when nothing is restricted, which
// RuleAllowed takes as everything allowed.
std::vector<Appearance> AppearanceByItem(const ItemAppearance& appearance,
                                         const TransactionBase& base,
                                         const std::vector<const char*>& inputs) {
  std::vector<Appearance> by_item;
  if (appearance.restricts())
    for (uint32_t item = 0; item < base.item_count(); ++item)
      by_item.push_back(appearance.Of(base.ItemText(item)));
  const std::vector<std::string> left_out = appearance.LeftOutFields();
  if (!left_out.empty()) {
    std::unordered_set<std::string_view> keys;
    for (uint32_t item = 0; item < base.item_count(); ++item)
      keys.insert(SplitItemToken(base.ItemText(item)).key);
    // A key that no item has restricts nothing, so a mistyped one would go unnoticed; it gets a
    // warning and the run goes on.
    for (const std::string& key : left_out)
      if (keys.count(key) == 0)
        LogWarning("-X names the field '%s', which no item of %s has", key.c_str(),
                   InputNames(inputs).c_str());
  }
  return by_item;
}

}  // namespace vexmor

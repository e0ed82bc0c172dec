/*
 * Turns the command's words into a FindOptions and its percentages into the counts the mining
 * compares with. ParseFindOptions reads the format, then lets ReadFindOption consume the words one
 * option at a time, and checks combinations only at the end, so the order of the options does not
 * matter to those checks. BuildThresholds comes later, since percentages become counts only when
 * the number of transactions is known.
 */
#include "find/find_options.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/command_args.h"
#include "base/number_text.h"

namespace vexmor {

namespace {

// Takes whole numbers from zero up: 2.5 and -1 are refused, and *value is then left as it was.
bool ReadCount(const char* text, size_t* value) {
  double number;
  if (!ReadNumber(text, &number) || number < 0 || number != std::floor(number)) return false;
  *value = static_cast<size_t>(number);
  return true;
}

constexpr char kFindLetters[] = "scmnotrRXj";

// Reads one option's value into *options; false when its letter is not
// one of f's or its value is wrong.
bool ReadValue(char letter, const char* value, FindOptions* options) {
  switch (letter) {
    case 's':
      // There is no lower bound because a negative support is a count: -s-5 asks for at least 5
      // transactions.
      return ReadNumber(value, &options->support) && options->support <= 100;
    case 'c':
      return ReadNumber(value, &options->confidence) && options->confidence >= 0 &&
             options->confidence <= 100;
    case 'm':
      return ReadCount(value, &options->min_items);
    case 'n':
      return ReadCount(value, &options->max_items);
    case 'o':
      options->own_support = true;
      return *value == '\0';
    case 't':
      if (std::strcmp(value, "s") == 0) {
        options->target = SetTarget::kAll;
      } else if (std::strcmp(value, "c") == 0) {
        options->target = SetTarget::kClosed;
      } else if (std::strcmp(value, "m") == 0) {
        options->target = SetTarget::kMaximal;
      } else {
        return false;
      }
      return true;
    case 'r':
      options->non_redundant = true;
      // A bare -r leaves the improvement as it stands, 0 by default.
      if (*value == '\0') return true;
      return ReadNumber(value, &options->improvement) && options->improvement >= 0 &&
             options->improvement <= 100;
    case 'R':  // given twice: refused by ReadFindOption
      options->appearance_file = value;
      return *value != '\0';
    case 'X':
      // Repeated -X options add up: -Xa -Xb gives "a,b".
      if (!options->left_out_fields.empty()) options->left_out_fields += ',';
      options->left_out_fields += value;
      return *value != '\0';
    case 'j': {
      // Although 0 in FindOptions means every core, it can't be asked for by number; leaving -j
      // out does that.
      size_t threads;
      if (!ReadCount(value, &threads) || threads == 0 || threads > 1024) return false;
      options->threads = static_cast<unsigned>(threads);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

Status ReadFindOption(const std::vector<const char*>& words, size_t* next, std::string_view letters,
                      FindOptions* options) {
  assert(*next < words.size());
  const char* option = words[*next];
  const bool flagged =
      option[0] == '-' && option[1] != '\0' && letters.find(option[1]) != std::string_view::npos;
  const char* value = flagged ? option + 2 : option;
  // Taking the following word moves *next onto it, so the caller's own increment then steps past
  // it. When no word follows, the value stays empty and ReadValue refuses the option.
  if (flagged && (option[1] == 'R' || option[1] == 'X') && *value == '\0' &&
      *next + 1 < words.size())
    value = words[++*next];
  // A -R without its file is a wrong option, not a second file.
  if (flagged && option[1] == 'R' && options->appearance_file != nullptr && *value != '\0')
    return Status::Usage("-R given twice ('%s', then '%s'): a run reads one appearance file",
                         options->appearance_file, value);
  if (!flagged || !ReadValue(option[1], value, options))
    return Status::Usage("wrong option '%s'", option);
  return Status();
}

Status ParseFindOptions(const CommandArgs& args, FindOptions* options) {
  const char* format = args.Parameter();
  if (format != nullptr) {
    if (std::strcmp(format, "0") != 0 && std::strcmp(format, "1") != 0)
      return Status::Usage("unknown format '%s': 0 for rules, 1 for itemsets", format);
    options->itemsets = format[0] == '1';
  }
  const std::vector<const char*>& words = args.options;
  for (size_t next = 0; next < words.size(); ++next)
    VEXMOR_RETURN_IF_ERROR(ReadFindOption(words, &next, kFindLetters, options));
  // Checked after the loop because -m and -n may come in either order; equal limits are allowed
  // and ask for one size only.
  if (options->max_items < options->min_items)
    return Status::Usage("at most %zu items per set is fewer than the least, %zu",
                         options->max_items, options->min_items);
  if (!options->itemsets && options->target != SetTarget::kAll)
    return Status::Usage("closed and maximal sets (-tc, -tm) are itemsets: they need format 1");
  if (options->itemsets && options->non_redundant)
    return Status::Usage("-r leaves out redundant rules: it needs format 0");
  return Status();
}

uint32_t MinimumCount(double support, uint32_t transactions) {
  // Multiplying in binary can land just above a whole number: 7 percent of 100 gives slightly more
  // than 7, which would round up to 8. Lowered first, it gives 7. A true fraction still goes up:
  // 10 percent of 25 is 2.5, so 3.
  const double count = support < 0 ? -support : support / 100.0 * transactions * (1 - DBL_EPSILON);
  // A count beyond every transaction count the base can hold finds nothing.
  if (!(count < static_cast<double>(UINT32_MAX))) return UINT32_MAX;
  return static_cast<uint32_t>(std::ceil(count));
}

double LoweredConfidence(double confidence_percent) {
  return confidence_percent / 100.0 * (1 - DBL_EPSILON);
}

// At 80 percent a body count of 10 gives 8; at 50 percent a body count of 3 gives 1.5, so 2.
uint32_t MinimumRuleCount(uint32_t body_count, double confidence_percent) {
  return static_cast<uint32_t>(std::ceil(body_count * LoweredConfidence(confidence_percent)));
}

Thresholds BuildThresholds(const FindOptions& options, uint32_t transactions) {
  const uint32_t body_count = MinimumCount(options.support, transactions);
  const double confidence = LoweredConfidence(options.confidence);
  const bool rules = !options.itemsets;
  Thresholds thresholds;
  // With 50 transactions, support 10 and confidence 80, a body needs 5 transactions but the whole
  // rule only 4. The miner must therefore keep sets of count 4, or rules that qualify would be
  // lost. With own_support the whole set must reach 5 itself.
  thresholds.set_count =
      rules && !options.own_support ? MinimumRuleCount(body_count, options.confidence) : body_count;
  thresholds.rules = RuleThresholds{body_count,
                                    confidence,
                                    options.own_support,
                                    options.min_items,
                                    options.max_items,
                                    options.non_redundant,
                                    options.improvement / 100.0};
  return thresholds;
}

}  // namespace vexmor

#include "find/find_options.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/command_args.h"

namespace vexmor {

namespace {

// Reads `text` whole as a number into *value.
bool ReadNumber(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*value);
}

bool ReadCount(const char* text, size_t* value) {
  double number;
  if (!ReadNumber(text, &number) || number < 0 || number != std::floor(number)) return false;
  *value = static_cast<size_t>(number);
  return true;
}

bool ReadOption(const char* option, FindOptions* options) {
  const char* const value = option + 2;
  switch (option[1]) {
    case 's':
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
      if (*value == '\0') return true;
      return ReadNumber(value, &options->improvement) && options->improvement >= 0 &&
             options->improvement <= 100;
    case 'j': {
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

Status ParseFindOptions(const CommandArgs& args, FindOptions* options) {
  const char* format = args.Parameter();
  if (format != nullptr) {
    if (std::strcmp(format, "0") != 0 && std::strcmp(format, "1") != 0)
      return Status::Usage("unknown format '%s': 0 for rules, 1 for itemsets", format);
    options->itemsets = format[0] == '1';
  }
  for (const char* option : args.options) {
    if (option[0] != '-' || option[1] == '\0' || !ReadOption(option, options))
      return Status::Usage("wrong option '%s'", option);
  }
  if (options->max_items < options->min_items)
    return Status::Usage("at most %zu items per set is fewer than the least, %zu",
                         options->max_items, options->min_items);
  if (!options->itemsets && options->target != SetTarget::kAll)
    return Status::Usage("closed and maximal sets (-tc, -tm) are itemsets: they need format 1");
  if (options->itemsets && options->non_redundant)
    return Status::Usage("-r leaves out redundant rules: it needs format 0");
  return Status();
}

namespace {

// The least number of transactions that must hold a set (or a rule's body)
// for `support` percent of `transactions`.
uint32_t MinimumCount(double support, uint32_t transactions) {
  const double count = support < 0 ? -support : support / 100.0 * transactions * (1 - DBL_EPSILON);
  // A count beyond every transaction count the base can hold finds nothing.
  if (!(count < static_cast<double>(UINT32_MAX))) return UINT32_MAX;
  return static_cast<uint32_t>(std::ceil(count));
}

double LoweredConfidence(double confidence_percent) {
  return confidence_percent / 100.0 * (1 - DBL_EPSILON);
}

}  // namespace

Thresholds BuildThresholds(const FindOptions& options, uint32_t transactions) {
  const uint32_t body_count = MinimumCount(options.support, transactions);
  const double confidence = LoweredConfidence(options.confidence);
  const bool rules = !options.itemsets;
  Thresholds thresholds;
  thresholds.set_count = rules && !options.own_support
                             ? static_cast<uint32_t>(std::ceil(body_count * confidence))
                             : body_count;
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

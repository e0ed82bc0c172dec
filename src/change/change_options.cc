/*
 * Reads the words of command d into ChangeOptions. ParseChangeOptions sets its defaults, applies
 * the format, reads the options one by one and only then checks the combinations, since options
 * may come in any order. ReadChangeOption handles g, q and the two windows and hands other letters
 * to ReadFindOption, sharing one cursor so that an option can take the next word as its value.
 */
#include "change/change_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/command_args.h"
#include "base/decimal_time.h"
#include "base/number_text.h"

namespace vexmor {

namespace {

// f's letters that mean the same in d.
constexpr char kFindLetters[] = "scmntjRX";

// Reads the option words[*next] (and for -R and -X maybe its value, the
// next word, as f reads them).
Status ReadChangeOption(const std::vector<const char*>& words, size_t* next,
                        ChangeOptions* options) {
  const char* option = words[*next];
  if (option[0] != '-' || option[1] == '\0') return Status::Usage("wrong option '%s'", option);
  const char letter = option[1];
  // A ratio below 1 would let one growth pass both tests in Label: at 0.5 the bounds are 0.5 and
  // 2, and a growth of 1 meets both. A refused value of g or q goes on to ReadFindOption, whose
  // letter list here holds neither.
  if (letter == 'g' && ReadNumber(option + 2, &options->growth) && options->growth >= 1)
    return Status();
  if (letter == 'q' && ReadNumber(option + 2, &options->level) && options->level >= 0 &&
      options->level <= 1)
    return Status();
  if (letter == 'b' || letter == 'i') {
    // Read into a local first, so a failed parse leaves the window in `options` as it was.
    TimeWindow window;
    const Status read = ParseTimeWindow(option + 2, &window);
    if (!read.ok()) return read.WithPrefix(std::string("wrong option '") + option + "': ");
    (letter == 'b' ? options->baseline_window : options->incident_window) = window;
    return Status();
  }
  return ReadFindOption(words, next, kFindLetters, &options->find);
}

}  // namespace

Status ParseTimeWindow(std::string_view text, TimeWindow* window) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos)
    return Status::Usage("a window is <from>,<to>, not '%.*s'", static_cast<int>(text.size()),
                         text.data());
  for (const auto& [part, time] : {std::pair(text.substr(0, comma), &window->from_us),
                                   std::pair(text.substr(comma + 1), &window->to_us)})
    if (!ReadTimeMicroseconds(part, time))
      return Status::Usage(
          "'%.*s' is neither seconds since 1970 nor a UTC date such as 2027-01-03T10:15:00",
          static_cast<int>(part.size()), part.data());
  // Equal ends are refused too, so an accepted window has from_us < to_us.
  if (window->to_us <= window->from_us)
    return Status::Usage("the window '%.*s' ends before it begins, so it holds nothing",
                         static_cast<int>(text.size()), text.data());
  return Status();
}

Status ParseChangeOptions(const CommandArgs& args, ChangeOptions* options) {
  // Set before the loop so that the options read there can override the support.
  options->find.itemsets = true;
  options->find.support = 1;
  const char* format = args.Parameter();
  if (format != nullptr) {
    if (std::strcmp(format, "0") != 0 && std::strcmp(format, "1") != 0)
      return Status::Usage("unknown format '%s': 0 for rules, 1 for itemsets", format);
    options->find.itemsets = format[0] == '1';
  }
  for (size_t next = 0; next < args.options.size(); ++next)
    VEXMOR_RETURN_IF_ERROR(ReadChangeOption(args.options, &next, options));
  if (options->find.max_items < options->find.min_items)
    return Status::Usage("at most %zu items per set is fewer than the least, %zu",
                         options->find.max_items, options->find.min_items);
  if (!options->find.itemsets && options->find.target != SetTarget::kAll)
    return Status::Usage("closed and maximal sets (-tc, -tm) are itemsets: they need format 1");
  return Status();
}

}  // namespace vexmor

// The options of command d: f's letters where they mean the same (-s -c -m
// -n -tc -tm -j, and where items may appear, -R -X), the growth ratio
// (-g), the family-wise error level (-q) and the windows of first-packet
// times (-b, -i).
#ifndef VEXMOR_CHANGE_CHANGE_OPTIONS_H_
#define VEXMOR_CHANGE_CHANGE_OPTIONS_H_

#include <optional>
#include <string_view>

#include "base/status.h"
#include "capture/transaction_window.h"
#include "find/find_options.h"

namespace vexmor {

struct CommandArgs;

struct ChangeOptions {
  FindOptions find;     // itemsets (format 1) by default, support 1%
  double growth = 2;    // -g: a ratio of supports of at least this is a change
  double level = 0.05;  // -q: the family-wise error level of Holm's adjustment
  std::optional<TimeWindow> baseline_window;  // -b
  std::optional<TimeWindow> incident_window;  // -i
};

// Reads the format and the options after the mining database.
Status ParseChangeOptions(const CommandArgs& args, ChangeOptions* options);

// Reads "<from>,<to>", each end seconds since 1970 ("1798971300",
// "1798971300.25") or a UTC date ("2027-01-03T10:15:00", maybe with a
// fraction of a second), to at most microseconds.
Status ParseTimeWindow(std::string_view text, TimeWindow* window);

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_CHANGE_OPTIONS_H_

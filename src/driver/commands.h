// The command table: every command, one row each.
#ifndef VEXMOR_DRIVER_COMMANDS_H_
#define VEXMOR_DRIVER_COMMANDS_H_

#include <cstddef>

#include "driver/command_row.h"

namespace vexmor {

// The rows, in the order of the usage text.
extern const CommandRow kCommands[];
extern const size_t kCommandCount;

// The row whose name starts with `letter` in either case, or null when
// none does.
const CommandRow* CommandFor(char letter);

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_COMMANDS_H_

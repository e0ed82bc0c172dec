// A command declared once: its name, its summary, its arguments by role, its
// parameter and options, and its engine. The usage text, the argument checks
// and the choice of the command by its first letter all come from the rows
// (driver/commands.cc).
#ifndef VEXMOR_DRIVER_COMMAND_ROW_H_
#define VEXMOR_DRIVER_COMMAND_ROW_H_

#include <cstddef>

#include "base/command_args.h"
#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// What a file argument is to the command; a mask, for an argument that may
// be either of two (f reads a transaction file or a capture database).
enum Role : unsigned {
  kCaptureRole = 1u << 0,      // a capture database (SQLite 2)
  kMiningRole = 1u << 1,       // the mining database (SQLite 2)
  kTransactionRole = 1u << 2,  // a transaction file, as e writes it
  kResultRole = 1u << 3,       // a result file, as f writes it and s reads it
  kPageRole = 1u << 4,         // a web page
  kFolderRole = 1u << 5,       // a folder
  kTrafficRole = 1u << 6,      // a traffic file, or '-' for standard input
  kSqlite3Role = 1u << 7,      // an SQLite 3 database file
};

// How an argument is used.
enum class Use {
  kNone,       // ends a row's list of arguments
  kInput,      // a file read
  kOutput,     // the file (or folder) written; at most one, after the inputs
  kParameter,  // the command's own parameter (a format, a number); optional
  kOptions,    // "-x..." options, every argument after the parameter
};

// How many arguments one entry takes.
enum class Count {
  kOne,
  kTwo,        // two of the role, named once in the usage text (d's baseline and incident)
  kOneOrMore,  // the inputs that the other entries leave
};

struct ArgumentRow {
  Use use = Use::kNone;
  unsigned roles = 0;  // for inputs and outputs
  Count count = Count::kOne;
  const char* label = nullptr;  // as the usage text names it: "infile", "format"
  // Its lines in the usage text, each but the last ending in '\n'; a line
  // after the first may start with spaces, kept past the text's indent.
  const char* help = nullptr;
};

constexpr size_t kMaxArgumentRows = 6;

struct CommandRow {
  // Its first letter, in either case, chooses the command ("find", "f" and
  // "F" all run f); the usage text names the command by that letter.
  const char* name;
  // Its lines in the usage text, as for ArgumentRow::help.
  const char* summary;
  // What the run does, for the line that ends it when a signal stops it
  // ("<activity> interrupted; ..."); "{in}" stands for the first input and
  // "{out}" for the output.
  const char* activity;
  ArgumentRow arguments[kMaxArgumentRows];  // in command-line order
  CommandEngine engine;
  // What a missing file argument is told with in place of the usage text;
  // null for the usage text.
  const char* missing = nullptr;

  char letter() const { return name[0]; }
};

// Splits argv[2..argc) as `row` declares them into *args. A usage Status
// when an argument the row needs is missing (its message the row's
// `missing`, or empty: the usage text says what is needed) or when an
// argument follows the row's last one.
Status ReadArguments(const CommandRow& row, int argc, char** argv, CommandArgs* args);

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_COMMAND_ROW_H_

#include "driver/command_row.h"

#include <cassert>

namespace vexmor {

namespace {

// The arguments of `row` before its options.
struct Positions {
  int required = 0;        // inputs and output
  bool parameter = false;  // the row has one
  bool repeated = false;   // an input takes what the others leave
  bool options = false;
};

Positions PositionsOf(const CommandRow& row) {
  Positions positions;
  for (const ArgumentRow& argument : row.arguments) {
    if (argument.use == Use::kInput || argument.use == Use::kOutput)
      positions.required += argument.count == Count::kTwo ? 2 : 1;
    if (argument.count == Count::kOneOrMore) positions.repeated = true;
    if (argument.use == Use::kParameter) positions.parameter = true;
    if (argument.use == Use::kOptions) positions.options = true;
  }
  return positions;
}

// The end of the arguments before the options: the first argument after
// the files that starts with '-', or the one after the parameter's place.
int OptionsStart(const Positions& positions, int argc, char** argv) {
  const int first = 2 + positions.required;
  const int last = positions.repeated ? argc : first + (positions.parameter ? 1 : 0);
  for (int i = first; i < argc && i < last; ++i)
    if (argv[i][0] == '-') return i;
  return argc < last ? argc : last;
}

}  // namespace

Status ReadArguments(const CommandRow& row, int argc, char** argv, CommandArgs* args) {
  const Positions positions = PositionsOf(row);
  // REQUIRES: a repeated input leaves no place for a parameter.
  assert(!(positions.repeated && positions.parameter));
  args->program = argv[0];
  args->word = argv[1];
  const int end = positions.options ? OptionsStart(positions, argc, argv) : argc;
  const int given = end - 2;
  if (given < positions.required) return Status::Usage("%s", row.missing ? row.missing : "");
  const int room = positions.required + (positions.parameter ? 1 : 0);
  if (!positions.repeated && given > room)
    return Status::Usage("too many arguments: '%s' follows the last one that command %s takes",
                         argv[2 + room], args->word);
  int next = 2;
  for (const ArgumentRow& argument : row.arguments) {
    switch (argument.use) {
      case Use::kNone:
        break;
      case Use::kInput: {
        const int count = argument.count == Count::kOne   ? 1
                          : argument.count == Count::kTwo ? 2
                                                          : given - positions.required + 1;
        for (int i = 0; i < count; ++i) args->inputs.push_back(argv[next++]);
        break;
      }
      case Use::kOutput:
        args->output = argv[next++];
        break;
      case Use::kParameter:
        if (next < end) args->parameter = argv[next++];
        break;
      case Use::kOptions:
        args->options.assign(argv + end, argv + argc);
        break;
    }
  }
  return Status();
}

}  // namespace vexmor

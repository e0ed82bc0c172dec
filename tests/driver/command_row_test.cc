/*
 * Checks how ReadArguments divides a command line among the slots that a CommandRow declares. Each
 * constexpr row stands for one shape of command. Split turns a case's words into an argv, passes
 * it to ReadArguments and flattens the outcome into one string, so that a single comparison covers
 * inputs, output, parameter and options, or the refusal.
 */
#include "driver/command_row.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexmor {

namespace {

// Fills the engine slot of the rows; Split stops once the arguments are read, so no case here
// calls it.
Status Run(CommandRun*) { return Status(); }

// Rows of the shapes the commands take: two files and a parameter (s), a
// parameter and options (f), inputs that take what the output leaves.
constexpr CommandRow kStore = {"store",
                               "",
                               "",
                               {{Use::kInput, kResultRole, Count::kOne, "infile", ""},
                                {Use::kOutput, kMiningRole, Count::kOne, "outfile", ""},
                                {Use::kParameter, 0, Count::kOne, "format", ""}},
                               Run};
// With both a parameter and options, a leading '-' on the word after the output decides: it leaves
// the parameter unset and makes that word and the ones after it options. So "-s5 1" gives two
// options and no parameter.
constexpr CommandRow kFind = {"find",
                              "",
                              "",
                              {{Use::kInput, kTransactionRole, Count::kOne, "infile", ""},
                               {Use::kOutput, kResultRole, Count::kOne, "outfile", ""},
                               {Use::kParameter, 0, Count::kOne, "format", ""},
                               {Use::kOptions, 0, Count::kOne, "options", ""}},
                              Run};
// The number of inputs varies, so the output is the last word before the options: "a b c out -q"
// gives three inputs, then 'out'. A single word cannot serve as both input and output, hence the
// usage error for "a".
constexpr CommandRow kMerge = {"merge",
                               "",
                               "",
                               {{Use::kInput, kCaptureRole, Count::kOneOrMore, "infiles", ""},
                                {Use::kOutput, kMiningRole, Count::kOne, "outfile", ""},
                                {Use::kOptions, 0, Count::kOne, "options", ""}},
                               Run};
// Two inputs, as a comparison of two captures takes them.
constexpr CommandRow kCompare = {"compare",
                                 "",
                                 "",
                                 {{Use::kInput, kCaptureRole, Count::kOne, "infile", ""},
                                  {Use::kInput, kCaptureRole, Count::kOne, "infile", ""},
                                  {Use::kOutput, kMiningRole, Count::kOne, "outfile", ""}},
                                 Run};

// Two inputs named once, a parameter and options (d); options without a
// parameter (p).
constexpr CommandRow kDelta = {"delta",
                               "",
                               "",
                               {{Use::kInput, kCaptureRole, Count::kTwo, "infile", ""},
                                {Use::kOutput, kMiningRole, Count::kOne, "outfile", ""},
                                {Use::kParameter, 0, Count::kOne, "format", ""},
                                {Use::kOptions, 0, Count::kOne, "options", ""}},
                               Run,
                               "delta needs two inputs and an output"};
// With no parameter slot, what follows the output goes to the options, with or without a leading
// '-'.
constexpr CommandRow kPackets = {"packets",
                                 "",
                                 "",
                                 {{Use::kInput, kTrafficRole, Count::kOne, "infile", ""},
                                  {Use::kOutput, kCaptureRole, Count::kOne, "outfile", ""},
                                  {Use::kOptions, 0, Count::kOne, "options", ""}},
                                 Run};

// The split as "inputs > output | parameter | options", or the message.
std::string Split(const CommandRow& row, std::vector<std::string> words) {
  // Must come before the pointers are taken: inserting moves the strings and would leave earlier
  // pointers dangling.
  words.insert(words.begin(), {"vexmor", row.name});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // Ends argv with a null as main receives it, but outside the count: "in out" gives a count of 4
  // and five pointers.
  argv.push_back(nullptr);
  CommandArgs args;
  const Status status = ReadArguments(row, static_cast<int>(words.size()), argv.data(), &args);
  if (!status.ok()) {
    // A refusal for any reason must carry the usage code. The message may be empty, as for a row
    // without a text of its own given too few words; "usage" then makes it visible in the table.
    EXPECT_EQ(status.code(), Status::Code::kUsage);
    return status.message().empty() ? "usage" : status.message();
  }
  std::string split;
  for (const char* input : args.inputs) split += std::string(input) + " ";
  // A null parameter prints as '-'. Each option brings its own leading blank, so a line without
  // options ends at the second bar, and an option '-' reads "in > out | - | -".
  split += std::string("> ") + args.output + " | " + (args.parameter ? args.parameter : "-") + " |";
  for (const char* option : args.options) split += std::string(" ") + option;
  return split;
}

// Files are taken by position before any '-' is looked at, which is why kFind accepts an input
// named '-'.
TEST(CommandRowTest, ArgumentsAreSplitAsTheRowDeclaresThem) {
  const struct {
    const CommandRow* row;
    std::vector<std::string> words;
    std::string split;
  } cases[] = {
      {&kStore, {"in", "out"}, "in > out | - |"},
      {&kStore, {"in", "out", "1"}, "in > out | 1 |"},
      {&kStore, {"in", "out", "-1"}, "in > out | -1 |"},  // no options: a parameter
      {&kStore, {"in"}, "usage"},
      {&kStore,
       {"in", "out", "1", "x"},
       "too many arguments: 'x' follows the last one that command store takes"},
      {&kFind, {"in", "out"}, "in > out | - |"},
      {&kFind, {"in", "out", "1", "-s5", "-c2"}, "in > out | 1 | -s5 -c2"},
      {&kFind, {"in", "out", "-s5", "1"}, "in > out | - | -s5 1"},
      {&kFind, {"in", "out", "-"}, "in > out | - | -"},
      {&kFind, {"in", "out", "1", "x"}, "in > out | 1 | x"},  // the options refuse it
      {&kFind, {"-", "out", "x"}, "- > out | x |"},           // a file named '-'
      {&kMerge, {"a", "out"}, "a > out | - |"},
      {&kMerge, {"a", "b", "c", "out", "-q"}, "a b c > out | - | -q"},
      {&kMerge, {"a"}, "usage"},
      {&kCompare, {"a", "b", "out"}, "a b > out | - |"},
      {&kCompare, {"a", "out"}, "usage"},
      {&kCompare,
       {"a", "b", "out", "x"},
       "too many arguments: 'x' follows the last one that command compare takes"},
      {&kDelta, {"a", "b", "out"}, "a b > out | - |"},
      {&kDelta, {"a", "b", "out", "0", "-s5", "-b1,2"}, "a b > out | 0 | -s5 -b1,2"},
      {&kDelta, {"a", "b", "out", "-s5", "0"}, "a b > out | - | -s5 0"},
      {&kDelta, {"a", "b"}, "delta needs two inputs and an output"},
      {&kPackets, {"-", "out", "-f", "tcp port 80"}, "- > out | - | -f tcp port 80"},
      {&kPackets, {"in", "out", "x"}, "in > out | - | x"},  // the options refuse it
      {&kPackets, {"in"}, "usage"},
  };
  // Split works on a copy, so c.words[0] is still the case's own first word. A case therefore
  // needs at least one word.
  for (const auto& c : cases) EXPECT_EQ(Split(*c.row, c.words), c.split) << c.words[0];
}

}  // namespace

}  // namespace vexmor

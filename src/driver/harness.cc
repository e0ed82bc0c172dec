#include "driver/harness.h"

#include <string>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "db/command_run.h"

namespace vexmor {

namespace {

// Standard output sent to any file that the command names would get the
// status lines inside it: a database's pages, the command's output.
void MoveStatusOffFiles(const CommandArgs& args) {
  for (const char* input : args.inputs) MoveStatusOffFile(input);
  if (args.output != nullptr) MoveStatusOffFile(args.output);
}

// The output that the row's output role calls for. An output of another
// role (a folder) is the engine's own to write; a new kind of output is one
// more branch here, with a CommandOutput of its own and its Make call.
void MakeOutput(const CommandRow& row, CommandRun* run) {
  for (const ArgumentRow& argument : row.arguments) {
    if (argument.use != Use::kOutput) continue;
    if (argument.roles & kMiningRole)
      run->MakeMiningUpdate();
    else if (argument.roles & kTransactionRole)
      run->MakeAppendedFile("transaction file");
    else if (argument.roles & kResultRole)
      run->MakeReplacedFile("result file");
    else if (argument.roles & kPageRole)
      run->MakeReplacedFile("page");
  }
}

// The row's activity with "{in}" and "{out}" replaced by the first input
// and the output.
std::string Activity(const CommandRow& row, const CommandArgs& args) {
  std::string text = row.activity;
  for (const auto& [marker, value] :
       {std::pair<const char*, const char*>{"{in}", args.InFile()}, {"{out}", args.output}}) {
    const size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, std::string(marker).size(), value);
  }
  return text;
}

int Finish(const CommandRow& row, CommandRun* run, const Status& status) {
  if (status.ok()) return kExitSuccess;
  if (status.code() == Status::Code::kUsage) {
    LogError("%s", status.message().c_str());
    return kExitUsage;
  }
  // A signal before the output was committed stops the run, whatever
  // failed meanwhile: the failures it caused say nothing.
  const bool interrupted =
      (run->watch().Interrupted() || status.interrupted()) && !run->committed();
  if (!interrupted && !status.reported() && !status.message().empty())
    LogError("%s", status.message().c_str());
  const std::string closing = run->Abandon(Activity(row, run->args()), interrupted);
  if (!closing.empty()) LogError("%s", closing.c_str());
  return interrupted ? kExitInterrupted : kExitFailure;
}

}  // namespace

int RunCommand(const CommandRow& row, const CommandArgs& args) {
  // From the start, so that an early signal stops the run too, and until
  // the process exits: the default action of a late one would kill it
  // after its work was kept, with the status of a run stopped.
  const InterruptWatch watch(InterruptWatch::kUntilExit);
  MoveStatusOffFiles(args);
  CommandRun run(args, watch);
  MakeOutput(row, &run);
  const Status status = row.engine(&run);
  return Finish(row, &run, status);
}

}  // namespace vexmor

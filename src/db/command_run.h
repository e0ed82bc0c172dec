// What the harness (driver/harness.cc) gives the engine of one command: its
// arguments, the interrupt watch set up before anything else, and its
// output, made by the harness for the role that the command's row gives it
// and committed or abandoned through one interface (CommandOutput).
#ifndef VEXMOR_DB_COMMAND_RUN_H_
#define VEXMOR_DB_COMMAND_RUN_H_

#include <cassert>
#include <memory>
#include <optional>
#include <string>

#include "base/command_args.h"
#include "base/command_output.h"
#include "base/interrupt.h"
#include "base/status.h"
#include "db/mining_update.h"
#include "file/appended_file.h"
#include "file/replaced_file.h"

namespace vexmor {

class CommandRun {
 public:
  // REQUIRES: `args` and `watch` outlive the run.
  CommandRun(const CommandArgs& args, const InterruptWatch& watch) : args_(args), watch_(watch) {}
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  const CommandArgs& args() const { return args_; }
  const InterruptWatch& watch() const { return watch_; }

  // The output at args().output, made once by the harness before the
  // engine runs; `role` names the file in messages ("result file", "page").
  void MakeReplacedFile(const char* role);
  void MakeAppendedFile(const char* role);
  void MakeMiningUpdate();

  // An output that the engine makes itself, since its shape depends on
  // what the engine reads (x's file or folder, by its format; p's new or
  // extended capture): the run owns it from here, commits it in Commit()
  // and abandons it as the harness says. REQUIRES: no output yet.
  template <typename Output>
  Output* Adopt(std::unique_ptr<Output> output) {
    assert(output_ == nullptr);
    Output* adopted = output.get();
    output_ = adopted;
    adopted_ = std::move(output);
    return adopted;
  }

  // The output the harness made. REQUIRES: the matching Make call.
  ReplacedFile* replaced_file();
  AppendedFile* appended_file();
  MiningUpdate* mining_update();

  // Commits the output, once the engine's work is done.
  Status Commit();
  bool committed() const { return committed_; }

  // For the harness, when the engine did not commit: the line that ends
  // the run (see CommandOutput::Abandon); without an output, what an
  // interrupt left, which is the output path as it was.
  std::string Abandon(const std::string& activity, bool interrupted);

 private:
  const CommandArgs& args_;
  const InterruptWatch& watch_;
  std::optional<ReplacedFile> replaced_file_;
  std::optional<AppendedFile> appended_file_;
  std::optional<MiningUpdate> mining_update_;
  std::unique_ptr<CommandOutput> adopted_;
  CommandOutput* output_ = nullptr;
  bool committed_ = false;
};

// A command engine runs one command and returns how it went: a failure's
// one message for the harness to report, a usage mistake, or an interrupt.
using CommandEngine = Status (*)(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_DB_COMMAND_RUN_H_

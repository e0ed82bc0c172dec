/*
 * Keeps a command's single output in the slot for its type, while output_ points at it through the
 * common interface that Commit() and Abandon() use. The asserts on output_ allow one output per
 * run; the typed getters assert that their own slot was filled.
 */
#include "db/command_run.h"

#include <cassert>

namespace vexmor {

void CommandRun::MakeReplacedFile(const char* role) {
  assert(output_ == nullptr);
  output_ = &replaced_file_.emplace(args_.output, role);
}

void CommandRun::MakeAppendedFile(const char* role) {
  assert(output_ == nullptr);
  output_ = &appended_file_.emplace(args_.output, role);
}

void CommandRun::MakeMiningUpdate() {
  assert(output_ == nullptr);
  output_ = &mining_update_.emplace(args_.output, &watch_);
}

ReplacedFile* CommandRun::replaced_file() {
  assert(replaced_file_);
  return &*replaced_file_;
}

AppendedFile* CommandRun::appended_file() {
  assert(appended_file_);
  return &*appended_file_;
}

MiningUpdate* CommandRun::mining_update() {
  assert(mining_update_);
  return &*mining_update_;
}

Status CommandRun::Commit() {
  // REQUIRES: an output, committed once.
  assert(output_ != nullptr && !committed_);
  const Status status = output_->Commit();
  // A failed commit leaves this false, so the harness can still tell that the output needs
  // abandoning.
  committed_ = status.ok();
  return status;
}

std::string CommandRun::Abandon(const std::string& activity, bool interrupted) {
  if (output_ != nullptr) return output_->Abandon(activity, interrupted);
  return interrupted ? LeftAsItWas(activity, args_.output) : std::string();
}

}  // namespace vexmor

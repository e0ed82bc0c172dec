/*
 * Runs RunCommand on small engines that each end differently, and checks which exit status and
 * error line their Status turns into. RunEngine joins both into one string for comparison.
 */
#include "driver/harness.h"

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "base/exit_status.h"
#include "test_util.h"

namespace vexmor {

namespace {

Status Succeeds(CommandRun*) { return Status(); }
Status Fails(CommandRun*) { return Status::Failure("the reason, naming 'in'"); }
// The failure counts as already told: the exit status is still 1, but no line is added.
Status FailsSaid(CommandRun*) { return Status::Reported(); }
Status Misused(CommandRun*) { return Status::Usage("wrong option '-q'"); }
// A signal that arrives while the engine fails: the failure it caused says
// nothing, the run's end says it was interrupted.
Status Interrupted(CommandRun*) {
  // raise returns after the handler has run, so the signal is noted before the failure is
  // returned. Without a handler in place, SIGINT would end the test program.
  std::raise(SIGINT);
  return Status::Failure("a failure that the signal caused");
}

// The exit status and the lines on standard error, without their clock.
std::string RunEngine(CommandEngine engine) {
  // RunCommand fills {in} and {out} from args, as the interrupted case shows.
  const CommandRow row = {"test",
                          "",
                          "testing '{in}' into '{out}'",
                          {{Use::kInput, kCaptureRole, Count::kOne, "infile", ""},
                           {Use::kOutput, kFolderRole, Count::kOne, "outfile", ""}},
                          engine};
  CommandArgs args;
  args.inputs = {"in"};
  args.output = "out";
  testing::internal::CaptureStderr();
  const int status = RunCommand(row, args);
  std::string lines = std::to_string(status);
  const std::string err = testing::internal::GetCapturedStderr();
  for (size_t start = 0; start < err.size();) {
    // Without a final newline, end is npos: substr takes the rest and start moves to the size,
    // ending the loop.
    const size_t end = err.find('\n', start);
    lines += " | " + WithoutClock(err.substr(start, end - start));
    start = end == std::string::npos ? err.size() : end + 1;
  }
  return lines;
}

TEST(HarnessTest, TheEnginesStatusIsOneMessageAndOneExitStatus) {
  EXPECT_EQ(RunEngine(Succeeds), "0");
  EXPECT_EQ(RunEngine(Fails), "1 | Error: the reason, naming 'in'");
  EXPECT_EQ(RunEngine(FailsSaid), "1");
  EXPECT_EQ(RunEngine(Misused), std::to_string(kExitUsage) + " | Error: wrong option '-q'");
  EXPECT_EQ(RunEngine(Interrupted),
            "130 | Error: testing 'in' into 'out' interrupted; 'out' left as it was");
}

}  // namespace

}  // namespace vexmor

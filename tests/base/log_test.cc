/*
 * Checks the wording of system error texts and the form of the lines logged to standard error.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "test_util.h"

namespace vexmor {

namespace {

TEST(LogTest, SystemErrorTextStartsLowerCaseAndNamesUnknownNumbersInHex) {
  EXPECT_EQ(SystemErrorText(ENOENT), "error 2: no such file or directory");
  EXPECT_EQ(SystemErrorText(ENOSPC), "error 28: no space left on device");
  // 99999 is 1869f in hexadecimal; known numbers are shown in decimal.
  EXPECT_EQ(SystemErrorText(99999), "unknown error 1869f");
}

TEST(LogTest, LinesCarryTheTimeAndKind) {
  StderrCapture capture;
  LogSystemError(EACCES, "can't open file '%s'", "x y.txt");
  LogWarning("%d items", 3);
  const std::string err = capture.Finish();
  const size_t end = err.find('\n');
  // Must stop here on failure: npos + 1 wraps to 0, and the second substr would then take the
  // whole text.
  ASSERT_NE(end, std::string::npos) << err;
  EXPECT_EQ(WithoutClock(err.substr(0, end)),
            "Error: can't open file 'x y.txt' (error 13: permission denied)");
  EXPECT_EQ(WithoutClock(err.substr(end + 1)), "Warning: 3 items\n");
}

}  // namespace

}  // namespace vexmor

#include "base/log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

namespace {

TEST(LogTest, SystemErrorTextStartsLowerCaseAndNamesUnknownNumbersInHex) {
  EXPECT_EQ(SystemErrorText(ENOENT), "error 2: no such file or directory");
  EXPECT_EQ(SystemErrorText(ENOSPC), "error 28: no space left on device");
  EXPECT_EQ(SystemErrorText(99999), "unknown error 1869f");
}

TEST(LogTest, LinesCarryTheTimeAndKind) {
  testing::internal::CaptureStderr();
  LogSystemError(EACCES, "can't open file '%s'", "x y.txt");
  LogWarning("%d items", 3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(
      err, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]: Error: can't open file 'x y.txt' "
                      "\\(error 13: permission denied\\)\n"
                      "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]: Warning: 3 items\n")))
      << err;
}

}  // namespace

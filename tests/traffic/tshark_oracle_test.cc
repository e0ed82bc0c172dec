// Command p against tshark, over the real traffic kept beside the
// repository (../shared/traffic, or VEXMOR_TRAFFIC_DIR); see
// tshark_oracle.py for what is compared and why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace vexmor {

namespace {

// An empty variable counts as unset and gives the default directory.
std::string TrafficDir() {
  const char* chosen = std::getenv("VEXMOR_TRAFFIC_DIR");
  return chosen != nullptr && *chosen != '\0'
             ? chosen
             : std::string(TEST_DATA_DIR "/../../../shared/traffic");
}

// stat follows symbolic links, so a link to a directory counts; a path it cannot examine does not.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(TsharkOracleTest, EveryFlowOfTheSharedTrafficMatchesTshark) {
  const std::string traffic = TrafficDir();
  // Absent traffic or tools skip the test instead of failing it, with the reason in the output.
  if (!IsDirectory(traffic)) GTEST_SKIP() << "no real traffic at " << traffic << "; not compared";
  TempDir dir;
  if (RunShell(dir.path(), "command -v tshark >/dev/null && command -v python3 >/dev/null") != 0)
    GTEST_SKIP() << "tshark or python3 missing (scripts/test.sh installs them); not compared";
  // "$V" is left for the shell to expand, while the paths stand in single quotes so that spaces in
  // them survive.
  const std::string script = std::string("python3 '") + TEST_DATA_DIR +
                             "/../traffic/tshark_oracle.py' \"$V\" '" SQLITE2_SHELL "' '" +
                             traffic + "' 6 >report.txt 2>&1";
  const int status = RunShell(dir.path(), script);
  // Read before the status is checked, so that a failure shows the script's whole output, errors
  // included.
  const std::string report = ReadFile(dir.File("report.txt"));
  EXPECT_EQ(status, 0) << report;
  std::printf("%s", report.substr(report.rfind("files:")).c_str());
}

}  // namespace

}  // namespace vexmor

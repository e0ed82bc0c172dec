/*
 * Drives OutputFile against real paths, each test opening for append, writing, closing and then
 * checking the bytes, the mode or the text caught from stderr.
 */
#include "file/output_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "test_util.h"

namespace vexmor {

namespace {

TEST(OutputFileTest, AppendsAfterExistingBytes) {
  TempDir dir;
  const std::string path = dir.File("t.txt");
  WriteFile(path, "old line without end");
  OutputFile file;
  ASSERT_TRUE(file.OpenForAppend(path));
  file.Write(" more");
  file.WriteDecimal(-10);
  file.WriteLineEnd();
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(path), "old line without end more-10\n");
}

TEST(OutputFileTest, CreatesWithModeFromTheUmask) {
  TempDir dir;
  const std::string path = dir.File("new.txt");
  const mode_t old = umask(027);
  OutputFile file;
  const bool opened = file.OpenForAppend(path);
  // The umask belongs to the whole process, so it is put back before the assertion, which would
  // leave the test on failure.
  umask(old);
  ASSERT_TRUE(opened);
  file.Write(std::string(200000, 'z'));
  EXPECT_TRUE(file.Close());
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // A creation mode of 0666 with the bits of 027 cleared gives 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(path), std::string(200000, 'z'));
}

TEST(OutputFileTest, WriteFailureIsReportedOnceAndLaterWritesDropped) {
  OutputFile file;
  StderrCapture capture;
  // Linux lets /dev/full be opened but fails writes to it with ENOSPC, error 28.
  ASSERT_TRUE(file.OpenForAppend("/dev/full"));
  file.Write(std::string(3 * 1024 * 1024, 'x'));  // more than the buffer holds
  EXPECT_FALSE(file.ok());
  file.Write("y");
  EXPECT_FALSE(file.Close());
  const std::string err = capture.Finish();
  EXPECT_TRUE(HasErrorLine(err, "(error 28: no space left on device)")) << err;
  // First and last occurrence at the same position mean the message was not repeated by the second
  // Write or by Close.
  EXPECT_EQ(err.find("can't write"), err.rfind("can't write")) << err;
}

}  // namespace

}  // namespace vexmor

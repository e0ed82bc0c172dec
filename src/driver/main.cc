#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "driver/dispatch.h"

namespace vexmor {
namespace {

// Opens /dev/null on each standard descriptor (0, 1, 2) the process was
// started without, so that no file a command opens takes one of those
// numbers: status lines written to descriptor 1, or errors to 2, would land
// inside that file (a database, the transaction file). Reports a
// descriptor that cannot be filled and returns false.
bool FillMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, which is `fd` itself.
    if (open("/dev/null", O_RDWR) != fd) {
      LogSystemError(errno, "can't open '/dev/null' as the missing descriptor %d", fd);
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace vexmor

int main(int argc, char** argv) {
  if (!vexmor::FillMissingStandardDescriptors()) return vexmor::kExitFailure;
  vexmor::IgnoreWriteSignals();
  return vexmor::RunCommandLine(argc, argv);
}

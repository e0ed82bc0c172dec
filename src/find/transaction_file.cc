#include "find/transaction_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/interrupt.h"
#include "base/log.h"
#include "find/transaction_base.h"

namespace vexmor {

namespace {

constexpr size_t kChunk = 1 << 20;

// The lines of `fd` to `base`; the buffer keeps the unfinished last line
// and grows when one line does not fit.
bool ReadLines(int fd, const char* path, TransactionBase* base) {
  std::vector<char> buffer(kChunk);
  size_t held = 0;
  for (;;) {
    if (buffer.size() - held < kChunk / 2) buffer.resize(2 * buffer.size());
    const ssize_t got = read(fd, buffer.data() + held, buffer.size() - held);
    if (got < 0) {
      if (errno == EINTR && !InterruptRequested()) continue;
      if (errno != EINTR) LogSystemError(errno, "can't read file '%s'", path);
      return false;
    }
    if (InterruptRequested()) return false;
    if (got == 0) break;
    const char* line = buffer.data();
    const char* const end = buffer.data() + held + static_cast<size_t>(got);
    for (const char* p;
         (p = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)))) !=
         nullptr;
         line = p + 1)
      base->AddLine(std::string_view(line, static_cast<size_t>(p - line)));
    held = static_cast<size_t>(end - line);
    std::memmove(buffer.data(), line, held);
  }
  if (held > 0) base->AddLine(std::string_view(buffer.data(), held));
  return true;
}

}  // namespace

bool ReadTransactionFile(const char* path, TransactionBase* base) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LogSystemError(errno, "can't open file '%s'", path);
    return false;
  }
  const bool read = ReadLines(fd, path, base);
  close(fd);
  return read;
}

}  // namespace vexmor

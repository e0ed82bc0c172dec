#include "traffic/traffic_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "base/interrupt.h"

namespace vexmor {

namespace {

// The stream that fopencookie serves: the head first, then the rest of the
// descriptor.
struct Replay {
  int fd;
  bool owns_fd;
  bool waits;
  std::string head;
  size_t at;
};

// True when a read of `fd` can wait (a pipe, FIFO or terminal): such a read
// waits in WaitUnlessInterrupted first, which a signal ends even when it
// came just before the wait.
bool CanWait(int fd) {
  struct stat info;
  return fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
}

// read(), failing with EINTR when a signal asked the command to stop.
ssize_t ReadUnlessInterrupted(int fd, bool waits, char* buffer, size_t size) {
  if (waits && !WaitUnlessInterrupted(fd, POLLIN)) {
    errno = EINTR;
    return -1;
  }
  return read(fd, buffer, size);
}

ssize_t ReplayRead(void* cookie, char* buffer, size_t size) {
  Replay* replay = static_cast<Replay*>(cookie);
  if (replay->at < replay->head.size()) {
    const size_t n = std::min(size, replay->head.size() - replay->at);
    std::memcpy(buffer, replay->head.data() + replay->at, n);
    replay->at += n;
    return static_cast<ssize_t>(n);
  }
  return ReadUnlessInterrupted(replay->fd, replay->waits, buffer, size);
}

int ReplayClose(void* cookie) {
  Replay* replay = static_cast<Replay*>(cookie);
  const int result = replay->owns_fd ? close(replay->fd) : 0;
  delete replay;
  return result;
}

uint32_t Magic(std::string_view head, bool big_endian) {
  const auto* p = reinterpret_cast<const uint8_t*>(head.data());
  return big_endian ? static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                    : static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

}  // namespace

TrafficInput::~TrafficInput() {
  if (owns_fd_ && fd_ >= 0) close(fd_);
}

Status TrafficInput::Open(const char* path) {
  if (std::strcmp(path, "-") == 0) {
    fd_ = STDIN_FILENO;
    name_ = "standard input";
  } else {
    name_ = std::string("'") + path + "'";
    fd_ = open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Status::SystemFailure(errno, "can't open traffic file %s", name_.c_str());
    owns_fd_ = true;
  }
  head_.resize(kHeadSize);
  const bool waits = CanWait(fd_);
  size_t got = 0;
  while (got < kHeadSize) {
    const ssize_t n = ReadUnlessInterrupted(fd_, waits, head_.data() + got, kHeadSize - got);
    if (n == 0) break;
    if (n < 0) {
      if (InterruptRequested()) return Status::Interrupted();
      if (errno == EINTR) continue;
      return Status::SystemFailure(errno, "can't read %s", name_.c_str());
    }
    got += static_cast<size_t>(n);
  }
  head_.resize(got);
  return Status();
}

TrafficFormat TrafficInput::format() const {
  if (head_.size() < 4) return TrafficFormat::kOther;
  if (Magic(head_, true) == 0x0a0d0d0a) return TrafficFormat::kPcapng;
  for (bool big : {true, false}) {
    const uint32_t magic = Magic(head_, big);
    // Microsecond, nanosecond, and the modified format of some patched
    // libpcaps.
    if (magic == 0xa1b2c3d4 || magic == 0xa1b23c4d || magic == 0xa1b2cd34)
      return TrafficFormat::kPcap;
  }
  if (head_.rfind("#separator ", 0) == 0 || head_[0] == '{') return TrafficFormat::kConnectionLog;
  return TrafficFormat::kOther;
}

FILE* TrafficInput::TakeStream() {
  assert(fd_ >= 0);
  Replay* replay = new Replay{fd_, owns_fd_, CanWait(fd_), head_, 0};
  owns_fd_ = false;
  fd_ = -1;
  cookie_io_functions_t functions{};
  functions.read = ReplayRead;
  functions.close = ReplayClose;
  FILE* stream = fopencookie(replay, "r", functions);
  if (stream == nullptr) ReplayClose(replay);
  return stream;
}

}  // namespace vexmor

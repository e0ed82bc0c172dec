#include "db/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/log.h"

namespace {

// The first bytes of every SQLite 2 file, and of every SQLite 3 file.
constexpr char kSqlite2Header[] = "** This file contains an SQLite 2.1 database **";
constexpr char kSqlite3Header[] = "SQLite format 3";

bool StartsWith(const char* bytes, size_t length, const char* header) {
  const size_t header_length = std::strlen(header) + 1;  // with its NUL
  return length >= header_length && std::memcmp(bytes, header, header_length) == 0;
}

}  // namespace

DatabaseFile InspectDatabaseFile(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return errno == ENOENT ? DatabaseFile::kMissing
                                                     : DatabaseFile::kUnreadable;
  if (S_ISDIR(info.st_mode)) return DatabaseFile::kOther;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DatabaseFile::kUnreadable;
  char bytes[64];
  ssize_t length;
  do {
    length = read(fd, bytes, sizeof bytes);
  } while (length < 0 && errno == EINTR);
  const int read_error = errno;
  close(fd);
  if (length < 0) {
    errno = read_error;
    return DatabaseFile::kUnreadable;
  }
  if (length == 0) return DatabaseFile::kEmpty;
  const size_t size = static_cast<size_t>(length);
  if (StartsWith(bytes, size, kSqlite2Header)) return DatabaseFile::kSqlite2;
  if (StartsWith(bytes, size, kSqlite3Header)) return DatabaseFile::kSqlite3;
  return DatabaseFile::kOther;
}

bool CheckDatabaseFile(const char* path, const char* role, bool may_create) {
  switch (InspectDatabaseFile(path)) {
    case DatabaseFile::kSqlite2:
      return true;
    case DatabaseFile::kMissing:
      if (may_create) return true;
      LogSystemError(ENOENT, "can't open %s '%s'", role, path);
      return false;
    case DatabaseFile::kEmpty:
      if (may_create) return true;
      LogError("%s '%s' is empty, not an SQLite 2 database", role, path);
      return false;
    case DatabaseFile::kSqlite3:
      LogError("%s '%s' is an SQLite 3 database; this tool reads and writes SQLite 2 "
               "databases only; left unchanged", role, path);
      return false;
    case DatabaseFile::kOther:
      LogError("%s '%s' is not an SQLite 2 database; left unchanged", role, path);
      return false;
    case DatabaseFile::kUnreadable:
      LogSystemError(errno, "can't open %s '%s'", role, path);
      return false;
  }
  return false;
}

/*
 * Formats messages as timestamped lines on standard error. The public functions share one writer
 * and differ in the kind word and the suffix they give it.
 */
#include "base/log.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vexmor {

namespace {

void WriteLine(const char* kind, const char* format, va_list args, const std::string& suffix) {
  // The question marks stay when the local time cannot be determined.
  char clock[16] = "??:??:??";
  std::time_t now = std::time(nullptr);
  std::tm local;
  if (localtime_r(&now, &local) != nullptr) std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  std::fprintf(stderr, "%s: %s: ", clock, kind);
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "%s\n", suffix.c_str());
  std::fflush(stderr);
}

}  // namespace

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine("Error", format, args, "");
  va_end(args);
}

// `err` is passed in because the calls made while formatting may change errno.
void LogSystemError(int err, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine("Error", format, args, " (" + SystemErrorText(err) + ")");
  va_end(args);
}

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine("Warning", format, args, "");
  va_end(args);
}

std::string SystemErrorText(int err) {
  // strerrordesc_np answers null for a number the system does not know,
  // where strerror would invent an "Unknown error" text.
  const char* description = strerrordesc_np(err);
  char buffer[64];
  if (description == nullptr) {
    // In hex without a prefix: 4096 gives "unknown error 1000".
    std::snprintf(buffer, sizeof buffer, "unknown error %lx", static_cast<unsigned long>(err));
    return buffer;
  }
  std::string text(description);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The cast matters for bytes above 0x7F: where char is signed they are negative, which tolower
  // does not accept.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  // Only the prefix goes through the buffer, so a long description is not cut: 2 gives "error 2:
  // no such file or directory".
  std::snprintf(buffer, sizeof buffer, "error %ld: ", static_cast<long>(err));
  return buffer + text;
}

}  // namespace vexmor

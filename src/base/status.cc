#include "base/status.h"

#include <cstdarg>
#include <cstdio>

#include "base/log.h"

namespace vexmor {

namespace {

std::string Formatted(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace

Status Status::Failure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Status status(Code::kFailure, Formatted(format, args));
  va_end(args);
  return status;
}

Status Status::SystemFailure(int err, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Status status(Code::kFailure, Formatted(format, args) + " (" + SystemErrorText(err) + ")");
  va_end(args);
  return status;
}

Status Status::Usage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Status status(Code::kUsage, Formatted(format, args));
  va_end(args);
  return status;
}

}  // namespace vexmor

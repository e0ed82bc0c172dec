// Error and warning lines on standard error. Every line starts with the local
// time as HH:MM:SS and is flushed at once, so that an unattended pipeline's
// log shows each failure as it happens.
#ifndef VEXMOR_BASE_LOG_H_
#define VEXMOR_BASE_LOG_H_

#include <string>

namespace vexmor {

// "HH:MM:SS: Error: <message>".
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "HH:MM:SS: Error: <message> (error <err>: <description>)": a failed
// system call, described the way the file layer always reports them.
void LogSystemError(int err, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "HH:MM:SS: Warning: <message>": the command still did its job.
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "error <err>: <description>" with the description's first letter in lower
// case, or "unknown error <hex>" when the system has no description.
std::string SystemErrorText(int err);

}  // namespace vexmor

#endif  // VEXMOR_BASE_LOG_H_

#include "driver/usage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "base/log.h"
#include "driver/commands.h"

namespace vexmor {

namespace {

constexpr char kHeader[] =
    "\n"
    "Usage:\n"
    "  vexmor <cmd> <infile> <outfile> [<format>] [<options>]\n"
    "\n"
    "Where:\n";
constexpr char kSummaryIndent[] = "            ";
constexpr char kArgumentIndent[] = "                       ";
constexpr size_t kLabelWidth = 9;  // "outfile: "

// Appends `lines` (see ArgumentRow::help), every line after the first
// indented by `indent`, and a line end.
void AppendLines(const char* lines, const char* indent, std::string* text) {
  for (const char* at = lines; *at != '\0'; ++at) {
    text->push_back(*at);
    if (*at == '\n') text->append(indent);
  }
  text->push_back('\n');
}

// A command's paragraph: its letter and summary, then each argument's label
// and help, then an empty line.
void AppendCommand(const CommandRow& row, bool first, std::string* text) {
  text->append(first ? " - cmd: " : "        ");
  text->push_back(row.letter());
  text->append(" - ");
  AppendLines(row.summary, kSummaryIndent, text);
  text->push_back('\n');
  for (const ArgumentRow& argument : row.arguments) {
    if (argument.use == Use::kNone) break;
    std::string label = std::string(argument.label) + ":";
    label.resize(std::max(label.size() + 1, kLabelWidth), ' ');
    text->append(kSummaryIndent).append("- ").append(label);
    AppendLines(argument.help, kArgumentIndent, text);
  }
  text->push_back('\n');
}

// Writes `text` to standard output; false, reported, when it cannot take it.
bool PrintAnswer(const char* text) {
  // fputs may only fill the stdio buffer, so a full disk or a closed descriptor can stay hidden
  // until the flush. The flush is skipped when fputs has already failed, which leaves errno as the
  // failing write set it for the report below.
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return true;
  LogSystemError(errno, "can't write to file descriptor %d", fileno(stdout));
  // For --help, -h and --version this makes the exit status kExitFailure. With too few arguments
  // RunCommandLine ignores the result and returns kExitUsage either way.
  return false;
}

}  // namespace

std::string UsageText() {
  std::string text = kHeader;
  for (size_t i = 0; i < kCommandCount; ++i) AppendCommand(kCommands[i], i == 0, &text);
  return text;
}

bool PrintUsage() { return PrintAnswer(UsageText().c_str()); }

// VEXMOR_VERSION must be a string literal, because it is joined to its neighbours at compile time:
// a value of "1.2" would give "vexmor 1.2" and a line end.
bool PrintVersion() { return PrintAnswer("vexmor " VEXMOR_VERSION "\n"); }

}  // namespace vexmor

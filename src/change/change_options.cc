#include "change/change_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/command_args.h"

namespace vexmor {

namespace {

// Reads `digits` decimal digits from the front of *text.
bool TakeDigits(std::string_view* text, size_t digits, int64_t* value) {
  if (text->size() < digits) return false;
  *value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const char c = (*text)[i];
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  text->remove_prefix(digits);
  return true;
}

bool TakeByte(std::string_view* text, char c) {
  if (text->empty() || text->front() != c) return false;
  text->remove_prefix(1);
  return true;
}

// A fraction of a second after its '.', to microseconds: one to six digits.
bool TakeFraction(std::string_view* text, int64_t* micros) {
  *micros = 0;
  if (!TakeByte(text, '.')) return true;
  size_t digits = 0;
  while (!text->empty() && text->front() >= '0' && text->front() <= '9' && digits < 6) {
    *micros = *micros * 10 + (text->front() - '0');
    text->remove_prefix(1);
    ++digits;
  }
  if (digits == 0) return false;
  for (; digits < 6; ++digits) *micros *= 10;
  return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t of_era = year - era * 400;
  const int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t of_cycle = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  return era * 146097 + of_cycle - 719468;
}

int64_t DaysInMonth(int64_t year, int64_t month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool ReadDate(std::string_view text, int64_t* time_us) {
  int64_t year, month, day, hour, minute, second, micros;
  if (!TakeDigits(&text, 4, &year) || !TakeByte(&text, '-') || !TakeDigits(&text, 2, &month) ||
      !TakeByte(&text, '-') || !TakeDigits(&text, 2, &day) || !TakeByte(&text, 'T') ||
      !TakeDigits(&text, 2, &hour) || !TakeByte(&text, ':') || !TakeDigits(&text, 2, &minute) ||
      !TakeByte(&text, ':') || !TakeDigits(&text, 2, &second) || !TakeFraction(&text, &micros) ||
      !text.empty())
    return false;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  *time_us = ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
  *time_us = *time_us * 1000000 + micros;
  return true;
}

// Whole seconds since 1970, maybe with a fraction.
bool ReadSeconds(std::string_view text, int64_t* time_us) {
  int64_t seconds = 0, micros;
  size_t digits = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    if (++digits > 12) return false;
    seconds = seconds * 10 + (text.front() - '0');
    text.remove_prefix(1);
  }
  if (digits == 0 || !TakeFraction(&text, &micros) || !text.empty()) return false;
  *time_us = seconds * 1000000 + micros;
  return true;
}

bool ReadTime(std::string_view text, int64_t* time_us) {
  return text.find('T') != std::string_view::npos ? ReadDate(text, time_us)
                                                  : ReadSeconds(text, time_us);
}

bool ReadRatio(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*value);
}

Status ReadChangeOption(const char* option, ChangeOptions* options) {
  const char letter = option[1];
  if (letter == 'g' && ReadRatio(option + 2, &options->growth) && options->growth >= 1)
    return Status();
  if (letter == 'q' && ReadRatio(option + 2, &options->level) && options->level >= 0 &&
      options->level <= 1)
    return Status();
  if (letter == 'b' || letter == 'i') {
    TimeWindow window;
    const Status read = ParseTimeWindow(option + 2, &window);
    if (!read.ok()) return read.WithPrefix(std::string("wrong option '") + option + "': ");
    (letter == 'b' ? options->baseline_window : options->incident_window) = window;
    return Status();
  }
  if (std::strchr("scmntj", letter) != nullptr &&
      ReadFindOption(letter, option + 2, &options->find))
    return Status();
  return Status::Usage("wrong option '%s'", option);
}

}  // namespace

Status ParseTimeWindow(std::string_view text, TimeWindow* window) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos)
    return Status::Usage("a window is <from>,<to>, not '%.*s'", static_cast<int>(text.size()),
                         text.data());
  for (const auto& [part, time] : {std::pair(text.substr(0, comma), &window->from_us),
                                   std::pair(text.substr(comma + 1), &window->to_us)})
    if (!ReadTime(part, time))
      return Status::Usage(
          "'%.*s' is neither seconds since 1970 nor a UTC date such as 2027-01-03T10:15:00",
          static_cast<int>(part.size()), part.data());
  if (window->to_us <= window->from_us)
    return Status::Usage("the window '%.*s' ends before it begins, so it holds nothing",
                         static_cast<int>(text.size()), text.data());
  return Status();
}

Status ParseChangeOptions(const CommandArgs& args, ChangeOptions* options) {
  options->find.itemsets = true;
  options->find.support = 1;
  int next = kChangeFormatArgument;
  const char* format = args.At(next);
  if (format != nullptr && format[0] != '-') {
    if (std::strcmp(format, "0") != 0 && std::strcmp(format, "1") != 0)
      return Status::Usage("unknown format '%s': 0 for rules, 1 for itemsets", format);
    options->find.itemsets = format[0] == '1';
    ++next;
  }
  for (; next < args.count; ++next) {
    const char* option = args.At(next);
    if (option[0] != '-' || option[1] == '\0') return Status::Usage("wrong option '%s'", option);
    const Status read = ReadChangeOption(option, options);
    if (!read.ok()) return read;
  }
  if (options->find.max_items < options->find.min_items)
    return Status::Usage("at most %zu items per set is fewer than the least, %zu",
                         options->find.max_items, options->find.min_items);
  if (!options->find.itemsets && options->find.target != SetTarget::kAll)
    return Status::Usage("closed and maximal sets (-tc, -tm) are itemsets: they need format 1");
  return Status();
}

}  // namespace vexmor

/*
 * Turns the text of a time or duration into microseconds with integer arithmetic only.
 * ReadTimeMicroseconds sends text with a date's first dash to ReadIsoTime, which reads date and
 * time, fraction and zone in that order, and the rest to ReadDecimalMicroseconds. The helpers
 * share a cursor, `at`, and move it past what they read; both paths succeed only when the whole
 * text is used up. Fractions and decimal numbers meet in ScaledValue, which moves the decimal
 * point.
 */
#include "base/decimal_time.h"

#include <initializer_list>

namespace vexmor {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The test comes before the multiplication because signed overflow is undefined.
// 922337203685477580 still takes a 7, which gives INT64_MAX, but an 8 is refused.
bool MultiplyAdd(int64_t* value, int64_t digit) {
  if (*value > (INT64_MAX - digit) / 10) return false;
  *value = *value * 10 + digit;
  return true;
}

// The digits of text[*at, ...) up to the first other byte.
std::string_view Digits(std::string_view text, size_t* at) {
  const size_t from = *at;
  while (*at < text.size() && IsDigit(text[*at])) ++*at;
  return text.substr(from, *at - from);
}

// An exponent's value, saturated far beyond any that leaves a number in range.
bool ReadExponent(std::string_view text, size_t* at, int64_t* exponent) {
  bool negative = false;
  if (*at < text.size() && (text[*at] == '+' || text[*at] == '-')) negative = text[(*at)++] == '-';
  const std::string_view digits = Digits(text, at);
  if (digits.empty()) return false;
  *exponent = 0;
  // Growth stops once the value reaches 100000, so it stays below 1000000 however many digits
  // follow.
  for (char c : digits) *exponent = *exponent < 100000 ? *exponent * 10 + (c - '0') : *exponent;
  if (negative) *exponent = -*exponent;
  return true;
}

// The value of digits `whole` then `fraction`, the decimal point between
// them moved `shift` places right, digits past the point dropped.
bool ScaledValue(std::string_view whole, std::string_view fraction, int64_t shift, int64_t* value) {
  // The number of leading digits that make up the result. "1.5e-3" comes with a shift of -3 + 6 =
  // 3, so `keep` is 4: the digits give 15 and two added zeros make it 1500. With `keep` at 0 or
  // less no digit is taken and the value is 0.
  const int64_t keep = static_cast<int64_t>(whole.size()) + shift;
  *value = 0;
  int64_t i = 0;
  for (std::string_view part : {whole, fraction}) {
    for (size_t j = 0; j < part.size() && i < keep; ++j, ++i) {
      if (!MultiplyAdd(value, part[j] - '0')) return false;
    }
  }
  // Zeros past the digits written; none needed for a value of 0.
  for (; i < keep && *value != 0; ++i) {
    // A nonzero value overflows within 19 rounds, so a huge exponent cannot keep this loop
    // running.
    if (!MultiplyAdd(value, 0)) return false;
  }
  return true;
}

// Days from 1970-01-01 to year-month-day of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, which makes a leap day the last day of its year; January and
  // February belong to the year before.
  year -= month <= 2;
  // Rounds down for negative years too: January of year 0 becomes year -1, which is in era -1.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Five months from March have 153 days, and the integer division spreads them as 31, 30, 31, 30,
  // 31.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 1970-01-01 is day 306 of year 369 in era 4: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

// `month` must be 1 to 12, as it indexes the table.
int64_t DaysInMonth(int64_t year, int64_t month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// `count` digits at text[*at] as a number, or -1.
int64_t FixedNumber(std::string_view text, size_t* at, size_t count) {
  if (text.size() - *at < count) return -1;
  int64_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[(*at)++];
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "YYYY-MM-DDTHH:MM:SS", the separators checked; false when one is wrong.
bool ReadDateTime(std::string_view text, size_t* at, int64_t* seconds) {
  int64_t parts[6];
  static const char kAfter[6] = {'-', '-', 'T', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    parts[i] = FixedNumber(text, at, i == 0 ? 4 : 2);
    if (parts[i] < 0) return false;
    if (kAfter[i] != '\0' && (*at >= text.size() || text[(*at)++] != kAfter[i])) return false;
  }
  // The month is checked before DaysInMonth uses it. A leap second, written as 60, is refused.
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > DaysInMonth(parts[0], parts[1]) ||
      parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
    return false;
  *seconds = DaysFromCivil(parts[0], parts[1], parts[2]) * 86400 + parts[3] * 3600 + parts[4] * 60 +
             parts[5];
  return true;
}

// The zone after an ISO 8601 time as seconds east of UTC.
bool ReadZone(std::string_view text, size_t* at, int64_t* offset) {
  *offset = 0;
  if (*at == text.size()) return true;
  if (text[*at] == 'Z') return ++*at == text.size();
  if (text[*at] != '+' && text[*at] != '-') return false;
  const int64_t sign = text[(*at)++] == '-' ? -1 : 1;
  const int64_t hours = FixedNumber(text, at, 2);
  if (hours < 0 || *at >= text.size() || text[(*at)++] != ':') return false;
  const int64_t minutes = FixedNumber(text, at, 2);
  if (minutes < 0 || hours > 23 || minutes > 59) return false;
  *offset = sign * (hours * 3600 + minutes * 60);
  return *at == text.size();
}

bool ReadIsoTime(std::string_view text, int64_t* microseconds) {
  size_t at = 0;
  int64_t seconds;
  int64_t fraction = 0;
  int64_t offset;
  if (!ReadDateTime(text, &at, &seconds)) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::string_view digits = Digits(text, &at);
    // Six places are kept, so ".3" gives 300000 and a seventh digit is dropped.
    if (digits.empty() || !ScaledValue("", digits, 6, &fraction)) return false;
  }
  if (!ReadZone(text, &at, &offset)) return false;
  // A zone east of UTC is ahead of it: 14:00+02:00 is 12:00 UTC.
  seconds -= offset;
  // Checked after the zone is applied, so 1970-01-01T00:30:00+01:00 is refused as before the
  // epoch.
  if (seconds < 0 || seconds > (INT64_MAX - fraction) / 1000000) return false;
  *microseconds = seconds * 1000000 + fraction;
  return true;
}

}  // namespace

bool ReadDecimalMicroseconds(std::string_view text, int64_t* microseconds) {
  size_t at = 0;
  const std::string_view whole = Digits(text, &at);
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fraction = Digits(text, &at);
  }
  // One side of the point may be empty, as in "5." or ".5", but not both. A leading sign also ends
  // here.
  if (whole.empty() && fraction.empty()) return false;
  int64_t exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (!ReadExponent(text, &at, &exponent)) return false;
  }
  if (at != text.size()) return false;
  return ScaledValue(whole, fraction, exponent + 6, microseconds);
}

bool ReadTimeMicroseconds(std::string_view text, int64_t* microseconds) {
  // The length test also keeps text[4] within the text.
  if (text.size() > 10 && text[4] == '-') return ReadIsoTime(text, microseconds);
  return ReadDecimalMicroseconds(text, microseconds);
}

}  // namespace vexmor

/*
 * Turns the capture's counts of a record into its figures and checks the stored, printed figures
 * against them. Support and confidence are percentages, while lift, leverage and conviction are
 * plain ratios or differences, so the two groups don't compare directly.
 */
#include "measure/record_measures.h"

#include <charconv>
#include <cmath>

#include "base/number_text.h"

#include "base/percentage.h"

namespace vexmor {

Measure Share(int64_t part, int64_t whole) {
  if (whole == 0) return std::nullopt;
  return Percentage(part, whole);
}

// Each figure is one ratio of products of counts, so that it is rounded
// once: a rule as often as its head's share gives a lift of exactly 1.
RuleMeasures MeasureRule(const RuleCounts& counts) {
  // Converted before multiplying, so that products such as rule * n can't overflow int64_t.
  const double n = static_cast<double>(counts.transactions);
  const double body = static_cast<double>(counts.body);
  const double head = static_cast<double>(counts.head);
  const double rule = static_cast<double>(counts.rule);
  RuleMeasures measures;
  measures.support = Share(counts.rule, counts.transactions);
  measures.body_support = Share(counts.body, counts.transactions);
  measures.confidence = Share(counts.rule, counts.body);
  // With n = 1000, body = 200, head = 100 and rule = 40, lift is 2, leverage 0.02 and conviction
  // 1.125.
  if (counts.body != 0 && counts.head != 0) measures.lift = rule * n / (body * head);
  if (counts.transactions != 0) measures.leverage = (rule * n - body * head) / (n * n);
  // Equal counts mean a confidence of 100 or an empty body; either would divide by zero.
  if (counts.transactions != 0 && counts.body != counts.rule)
    measures.conviction = (n - head) * body / (n * (body - rule));
  return measures;
}

bool AgreesWithPrinted(std::string_view printed, Measure value) {
  double figure;
  if (!value || !ReadNumber(printed, &figure)) return false;
  const size_t point = printed.find('.');
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(printed.size() - point - 1);
  // "12.50" has two decimals, so half a unit is 0.005.
  const double half_unit = 0.5 * std::pow(10.0, -decimals);
  return std::fabs(*value - figure) <= half_unit * (1 + 1e-9) + 1e-9 * std::fabs(figure);
}

bool RuleAgrees(std::string_view support, std::string_view confidence,
                const RuleMeasures& measures) {
  // A body that never occurs has no confidence, so its rule disagrees whatever its support.
  return AgreesWithPrinted(confidence, measures.confidence) &&
         (AgreesWithPrinted(support, measures.support) ||
          AgreesWithPrinted(support, measures.body_support));
}

size_t FormatMeasure(double value, char* out) {
  // to_chars writes no terminating NUL: callers need the returned length.
  return static_cast<size_t>(std::to_chars(out, out + kMaxMeasureLength, value).ptr - out);
}

}  // namespace vexmor

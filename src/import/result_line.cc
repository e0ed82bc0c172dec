#include "import/result_line.h"

#include <algorithm>

namespace vexmor {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number (digits with at most one '.', at least one digit) at
// the start of `text`, or 0.
size_t NumberLength(std::string_view text) {
  size_t i = 0;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return digits > 0 ? i : 0;
}

// A number with an optional '%' at the start of `text`: its length with the
// '%', or 0. *number is the number without the '%'.
size_t Percent(std::string_view text, std::string_view* number) {
  const size_t length = NumberLength(text);
  if (length == 0) return 0;
  *number = text.substr(0, length);
  return length < text.size() && text[length] == '%' ? length + 1 : length;
}

// One token of a figure group: "(", a number, "%", "/count", "," or ")".
struct FigureToken {
  bool opens = false;
  char close = '\0';  // the ',' or ')' after the number, if any
  std::string_view number;
  bool absolute = false;  // carried "/count"
};

bool ParseFigureToken(std::string_view token, FigureToken* figure) {
  figure->opens = !token.empty() && token.front() == '(';
  if (figure->opens) token.remove_prefix(1);
  figure->close = '\0';
  if (!token.empty() && (token.back() == ',' || token.back() == ')')) {
    figure->close = token.back();
    token.remove_suffix(1);
  }
  size_t used = Percent(token, &figure->number);
  if (used == 0) return false;
  figure->absolute = used < token.size() && token[used] == '/';
  if (figure->absolute) {
    std::string_view count;
    const size_t more = Percent(token.substr(used + 1), &count);
    if (more == 0) return false;
    used += 1 + more;
  }
  return used == token.size();
}

}  // namespace

FigureGroup FindFigures(const LineTokens& tokens, size_t first_allowed, size_t needed,
                        LineFigures* figures) {
  size_t first = tokens.size();
  size_t opening = tokens.size();  // the last token of the run that opens
  FigureToken figure;
  while (first > first_allowed && ParseFigureToken(tokens[first - 1], &figure)) {
    --first;
    if (figure.opens && opening == tokens.size()) opening = first;
  }
  if (opening != tokens.size()) first = opening;
  *figures = LineFigures();
  figures->first_token = first;
  const size_t numbers = tokens.size() - first;
  for (size_t i = 0; i < numbers; ++i) {
    ParseFigureToken(tokens[first + i], &figure);
    if (i < 2) figures->figure[i] = figure.number;
    if (figure.absolute) figures->extra = true;
  }
  if (numbers > needed) figures->extra = true;
  // `figure` now holds the group's last token.
  figures->closed = numbers > 0 && figure.close == ')';
  const bool unclosed = opening != tokens.size() && figure.close != ')';
  if (numbers > 0 && (unclosed || figure.close == ',')) return FigureGroup::kCutShort;
  return numbers >= needed && numbers > 0 ? FigureGroup::kFound : FigureGroup::kMissing;
}

LineReading ReadRecordLine(const LineTokens& tokens, const RecordGrammar& grammar,
                           LineFigures* figures) {
  if (tokens.empty()) return LineReading::kBlank;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == "<-" && i != 1) return LineReading::kMisplacedArrow;
  }
  const bool arrow_second = tokens.size() > 1 && tokens[1] == "<-";
  const RecordGrammar& line = arrow_second ? kRuleGrammar : kItemsetGrammar;
  const FigureGroup group =
      FindFigures(tokens, line.first_figure_token, line.figures_needed, figures);
  if (group == FigureGroup::kCutShort) return LineReading::kCutShort;
  if (group == FigureGroup::kMissing) return LineReading::kTooFewFigures;
  return arrow_second == grammar.arrow_second ? LineReading::kRecord : LineReading::kOtherKind;
}

}  // namespace vexmor

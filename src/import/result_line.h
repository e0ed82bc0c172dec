// The pieces of one line of apriori's output: tokens, item tokens and the
// figures (support, confidence) at the end of the line.
#ifndef VEXMOR_IMPORT_RESULT_LINE_H_
#define VEXMOR_IMPORT_RESULT_LINE_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/item_text.h"

namespace vexmor {

// The figure group that ends a line, whatever shape the miner's release and
// options give it: "(12.5%, 80.0%)", "(12.5, 80.0)", "12.5%, 80.0%",
// "(21.8%/109, 93.6%)" (with an absolute count), "(21.8%, 93.6%, 102.4%)"
// (with an evaluation measure), "(20.6)", "7%" ...
struct LineFigures {
  size_t first_token = 0;      // the tokens before it are the line's items
  std::string_view figure[2];  // the first two numbers, without '%'; empty
                               // when the group holds fewer
  bool extra = false;          // numbers beyond those needed, or "/count"
  bool closed = false;         // the group ends with ')'
};

enum class FigureGroup {
  kFound,
  kMissing,   // no group, or fewer numbers than needed
  kCutShort,  // a '(' without its ')', or a ',' at the end: a cut line
};

// Finds the figure group among tokens[first_allowed..]: the trailing run of
// tokens that are each a number with an optional '%' and optional "/count",
// between an optional '(' before and an optional ',' or ')' after; when a
// token of the run opens with '(', the group starts at the last such token.
// A group that opens with '(' must close with ')', and none ends with ','.
FigureGroup FindFigures(const LineTokens& tokens, size_t first_allowed, size_t needed,
                        LineFigures* figures);

// The two kinds of line apriori writes, told apart by "<-": a rule line is
// the head item, "<-", the body items and the figures (support, then
// confidence); an itemset line is the items and the figures (support), with
// no "<-" anywhere.
struct RecordGrammar {
  bool arrow_second;          // "<-" is the second token (rules) or absent
  size_t first_figure_token;  // the figures never start before it
  size_t figures_needed;      // fewer figures: not a record
};
constexpr RecordGrammar kRuleGrammar = {true, 2, 2};
constexpr RecordGrammar kItemsetGrammar = {false, 0, 1};

enum class LineReading {
  kRecord,          // a line of the grammar asked for; its figures are found
  kBlank,           // no token at all
  kOtherKind,       // a whole line of the other grammar
  kMisplacedArrow,  // "<-" where neither grammar has it
  kTooFewFigures,   // see FigureGroup::kMissing
  kCutShort,        // see FigureGroup::kCutShort
};

// Reads the tokens of one line as a record of `grammar`, filling *figures
// for kRecord. A line of the other grammar is kOtherKind only when it is a
// whole record of that grammar; else it reads as what it lacks.
LineReading ReadRecordLine(const LineTokens& tokens, const RecordGrammar& grammar,
                           LineFigures* figures);

}  // namespace vexmor

#endif  // VEXMOR_IMPORT_RESULT_LINE_H_

// The pieces of one line of apriori's output: tokens, item tokens and the
// support and confidence figures.
#ifndef VEXMOR_IMPORT_RESULT_LINE_H_
#define VEXMOR_IMPORT_RESULT_LINE_H_

#include <string_view>
#include <vector>

// Splits `line` at spaces only (a tab belongs to its token); runs of spaces
// and spaces at either end give no empty token. `tokens` is cleared first
// and keeps its capacity, so a reader that reuses it allocates nothing per
// line once it has seen its longest line.
void TokenizeLine(std::string_view line, std::vector<std::string_view>* tokens);

// An item token "<field key>:<value>" split at its first ':'. A token
// without ':' is its own field key and its own value.
struct ItemToken {
  std::string_view key;
  std::string_view value;
};
ItemToken SplitItemToken(std::string_view token);

// The figure of a support token: without its first byte (the opening
// parenthesis), then without a final `closer` (',' in rules, ')' in
// itemsets) if there is one, then without one final '%' if there is one.
// "(12.5%," and "(12.5," both give 12.5.
std::string_view CutSupport(std::string_view token, char closer);

// The figure of a confidence token: without a final ')' if there is one,
// then without one final '%' if there is one. "80.0%)" and "80.0)" give 80.0.
std::string_view CutConfidence(std::string_view token);

#endif  // VEXMOR_IMPORT_RESULT_LINE_H_

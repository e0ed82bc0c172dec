// The pieces of one line of apriori's output: tokens, item tokens and the
// figures (support, confidence) at the end of the line.
#ifndef VEXMOR_IMPORT_RESULT_LINE_H_
#define VEXMOR_IMPORT_RESULT_LINE_H_

#include <cstddef>
#include <string_view>
#include <vector>

using LineTokens = std::vector<std::string_view>;

// Splits `line` at spaces only (a tab belongs to its token); runs of spaces
// and spaces at either end give no empty token. `tokens` is cleared first
// and keeps its capacity, so a reader that reuses it allocates nothing per
// line once it has seen its longest line.
void TokenizeLine(std::string_view line, LineTokens* tokens);

// An item token "<field key>:<value>" split at its first ':'. A token
// without ':' is its own field key and its own value.
struct ItemToken {
  std::string_view key;
  std::string_view value;
};
ItemToken SplitItemToken(std::string_view token);

// The figure group that ends a line, whatever shape the miner's release and
// options give it: "(12.5%, 80.0%)", "(12.5, 80.0)", "12.5%, 80.0%",
// "(21.8%/109, 93.6%)" (with an absolute count), "(21.8%, 93.6%, 102.4%)"
// (with an evaluation measure), "(20.6)", "7%" ...
struct Figures {
  size_t first_token = 0;  // the tokens before it are the line's items
  std::string_view figure[2];  // the first two numbers, without '%'; empty
                               // when the group holds fewer
  bool extra = false;          // numbers beyond those needed, or "/count"
};

// Finds the figure group among tokens[first_allowed..]: the trailing run of
// tokens that are each a number with an optional '%' and optional "/count",
// between an optional '(' before and an optional ',' or ')' after; when a
// token of the run opens with '(', the group starts at the last such token.
// False when there is none or it holds fewer than `needed` numbers.
bool FindFigures(const LineTokens& tokens, size_t first_allowed, size_t needed,
                 Figures* figures);

#endif  // VEXMOR_IMPORT_RESULT_LINE_H_

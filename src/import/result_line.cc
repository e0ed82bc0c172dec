#include "import/result_line.h"

#include <algorithm>

namespace {

std::string_view DropFinal(std::string_view text, char c) {
  if (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

}  // namespace

void TokenizeLine(std::string_view line, std::vector<std::string_view>* tokens) {
  tokens->clear();
  size_t pos = 0;
  while (pos < line.size()) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) return;
    const size_t end = std::min(line.find(' ', pos), line.size());
    tokens->push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

ItemToken SplitItemToken(std::string_view token) {
  const size_t colon = token.find(':');
  if (colon == std::string_view::npos) return {token, token};
  return {token.substr(0, colon), token.substr(colon + 1)};
}

std::string_view CutSupport(std::string_view token, char closer) {
  if (!token.empty()) token.remove_prefix(1);
  return DropFinal(DropFinal(token, closer), '%');
}

std::string_view CutConfidence(std::string_view token) {
  return DropFinal(DropFinal(token, ')'), '%');
}

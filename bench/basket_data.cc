// Seeded transaction files for the miners' benchmarks, items as numbers,
// one transaction a line, items in ascending order, separated by blanks.
//
//   basket_data sparse <transactions> <out.txt>
//     Baskets after Agrawal and Srikant's synthetic generator with the
//     parameters of "T10I4D100K": transactions of mean size 10 drawn from
//     2,000 patterns of mean size 4 over 1,000 items; each pattern shares an
//     exponentially drawn part (mean 0.5) with the pattern before it, has an
//     exponentially drawn weight and a corruption level (normal, mean 0.5,
//     deviation 0.1): while a uniform draw stays below it, one of the
//     pattern's items is left out of the basket. A pattern that does not
//     fit goes into the basket anyway in half the cases, otherwise into the
//     next one.
//   basket_data dense <out.txt>
//     67,557 distinct positions of a four-in-a-row game on a board of 7
//     columns of 6 after 8 random moves with nobody having won: 43
//     attributes of 3 values, one item per attribute (the 42 squares, blank,
//     first or second player, and an outcome drawn from how central the
//     first player's pieces are): long transactions over 129 items.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "seeded_random.h"

namespace vexmor {
namespace {

FILE* Create(const char* path) {
  FILE* file = fopen(path, "w");
  if (file == nullptr) {
    perror(path);
    exit(1);
  }
  return file;
}

void WriteLine(const std::set<int>& items, FILE* out) {
  const char* separator = "";
  for (int item : items) {
    fprintf(out, "%s%d", separator, item);
    separator = " ";
  }
  fputc('\n', out);
}

struct Pattern {
  std::vector<int> items;
  double corruption;
};

constexpr int kItems = 1000;
constexpr int kPatterns = 2000;
constexpr double kBasketSize = 10;
constexpr double kPatternSize = 4;
constexpr double kCorrelation = 0.5;

std::vector<Pattern> DrawPatterns(std::vector<double>* cumulative_weight) {
  std::vector<Pattern> patterns(kPatterns);
  double sum = 0;
  for (int p = 0; p < kPatterns; ++p) {
    Pattern& pattern = patterns[p];
    const size_t size = std::max(1, Poisson(kPatternSize));
    std::set<int> items;
    if (p > 0) {
      const std::vector<int>& before = patterns[p - 1].items;
      const size_t shared = std::min(
          {before.size(), size, static_cast<size_t>(Exponential(kCorrelation) * size + 0.5)});
      for (size_t i = 0; i < shared; ++i) items.insert(before[Random() % before.size()]);
    }
    while (items.size() < size) items.insert(static_cast<int>(Random() % kItems));
    pattern.items.assign(items.begin(), items.end());
    pattern.corruption = std::clamp(Normal(0.5, 0.1), 0.0, 1.0);
    sum += Exponential(1.0);
    cumulative_weight->push_back(sum);
  }
  for (double& weight : *cumulative_weight) weight /= sum;
  return patterns;
}

void MakeSparse(long transactions, const char* path) {
  std::vector<double> weights;
  const std::vector<Pattern> patterns = DrawPatterns(&weights);
  FILE* out = Create(path);
  std::vector<int> carried;  // a pattern that did not fit the basket before
  for (long t = 0; t < transactions; ++t) {
    const size_t size = std::max(1, Poisson(kBasketSize));
    std::set<int> basket(carried.begin(), carried.end());
    carried.clear();
    while (basket.size() < size) {
      const auto at = std::upper_bound(weights.begin(), weights.end(), Uniform());
      const Pattern& pattern = patterns[std::min<size_t>(at - weights.begin(), kPatterns - 1)];
      std::vector<int> items = pattern.items;
      while (items.size() > 1 && Uniform() < pattern.corruption)
        items.erase(items.begin() + Random() % items.size());
      if (basket.size() + items.size() <= size || Chance(0.5)) {
        basket.insert(items.begin(), items.end());
      } else {
        carried = items;
        break;
      }
    }
    WriteLine(basket, out);
  }
  fclose(out);
}

constexpr int kColumns = 7;
constexpr int kRows = 6;
constexpr size_t kPositions = 67557;

// Board squares: 0 blank, 1 first player, 2 second player; column-major.
using Board = std::string;

bool FourInARow(const Board& board, int column, int row) {
  const char player = board[column * kRows + row];
  static const int kDirections[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  for (const auto& direction : kDirections) {
    int run = 1;
    for (int sign : {1, -1}) {
      for (int c = column + sign * direction[0], r = row + sign * direction[1];
           c >= 0 && c < kColumns && r >= 0 && r < kRows && board[c * kRows + r] == player;
           c += sign * direction[0], r += sign * direction[1])
        ++run;
    }
    if (run >= 4) return true;
  }
  return false;
}

// A board after 8 moves without a winner; empty when someone won.
Board PlayEightMoves() {
  Board board(kColumns * kRows, 0);
  int heights[kColumns] = {};
  for (int move = 0; move < 8; ++move) {
    int column;
    do column = static_cast<int>(Random() % kColumns);
    while (heights[column] == kRows);
    const int row = heights[column]++;
    board[column * kRows + row] = static_cast<char>(1 + move % 2);
    if (FourInARow(board, column, row)) return Board();
  }
  return board;
}

void MakeDense(const char* path) {
  std::set<Board> seen;
  FILE* out = Create(path);
  while (seen.size() < kPositions) {
    const Board board = PlayEightMoves();
    if (board.empty() || !seen.insert(board).second) continue;
    std::set<int> items;
    int centre = 0;
    for (int square = 0; square < kColumns * kRows; ++square) {
      items.insert(3 * square + board[square] + 1);
      const int distance = std::abs(square / kRows - kColumns / 2);
      if (board[square] == 1) centre += 3 - std::min(distance, 3);
      if (board[square] == 2) centre -= 3 - std::min(distance, 3);
    }
    const double win = std::clamp(0.66 + 0.08 * centre, 0.05, 0.95);
    const int outcome = Chance(win) ? 0 : Chance(0.72) ? 1 : 2;  // win, loss, draw
    items.insert(3 * kColumns * kRows + outcome + 1);
    WriteLine(items, out);
  }
  fclose(out);
}

}  // namespace
}  // namespace vexmor

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "sparse") == 0) {
    vexmor::MakeSparse(atol(argv[2]), argv[3]);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "dense") == 0) {
    vexmor::MakeDense(argv[2]);
    return 0;
  }
  fprintf(stderr, "usage: basket_data sparse N out.txt | dense out.txt\n");
  return 2;
}

// Feeds arbitrary bytes through the result-line path of command s: line
// reading, tokenizing, item splitting, value decoding, the figure group and
// the staging-row escaping. Property: nothing crashes, and every value
// written to a staging row comes back unchanged from the engine's COPY.
#include <sqlite.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/item_text.h"
#include "db/staging_file.h"
#include "file/line_reader.h"
#include "file/temp_file.h"
#include "import/result_line.h"

namespace vexmor {
namespace {

// The static initializer runs once per process, so all runs share one temporary file, which each
// run truncates and rewrites. The descriptor is closed at once because only the name is needed.
std::string InputPath() {
  static const std::string path = [] {
    char name[] = "/tmp/vexmor-fuzz-input-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    return std::string(name);
  }();
  return path;
}

// Every text a result line yields for the staging files.
void CollectTexts(std::string_view line, std::vector<std::string_view>* tokens,
                  std::vector<std::string>* texts) {
  if (line.find('\0') != std::string_view::npos) return;  // never staged
  TokenizeLine(line, tokens);
  std::string decoded;
  for (std::string_view token : *tokens) {
    const ItemToken item = SplitItemToken(token);
    // Tokens are views into the line, so the key and value are copied here and can outlive it.
    texts->emplace_back(item.key);
    texts->emplace_back(item.value);
    // The decoded form is staged besides the raw one, so that escaped bytes reach the staging file
    // too: "%%a%0Ab" adds a text with a line feed in it.
    if (DecodeItemText(item.value, &decoded) == ItemTextDecoding::kDecoded &&
        decoded.find('\0') == std::string::npos)
      texts->push_back(decoded);
  }
  LineFigures figures;
  // Both entries of `figure` are collected whenever a group is found, also when only one was
  // needed.
  for (size_t needed : {1, 2}) {
    if (FindFigures(*tokens, 0, needed, &figures) != FigureGroup::kFound) continue;
    texts->emplace_back(figures.figure[0]);
    texts->emplace_back(figures.figure[1]);
  }
}

std::vector<std::string> LoadThroughCopy(const StagingFile& staging) {
  std::vector<std::string> loaded;
  sqlite* db = sqlite_open(":memory:", 0, nullptr);
  if (db == nullptr) abort();
  char* error = nullptr;
  const std::string copy = staging.CopyStatement("t", '\'');
  if (sqlite_exec(db, "CREATE TABLE t(n, v);", nullptr, nullptr, &error) != SQLITE_OK ||
      sqlite_exec(db, copy.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "COPY failed: %s\n", error ? error : "?");
    abort();
  }
  char** cells = nullptr;
  int rows = 0;
  int columns = 0;
  // Adding 0 sorts the row numbers as numbers, so that row 10 follows row 9 and not row 1.
  if (sqlite_get_table(db, "SELECT v FROM t ORDER BY n+0;", &cells, &rows, &columns, &error) !=
      SQLITE_OK)
    abort();
  // The engine puts the column name in cells[0]; with a single column, cells[r] is then row r.
  for (int r = 1; r <= rows; ++r) {
    // An empty text must load as an empty string. NULL is a different value, and building a
    // std::string from it would be undefined.
    if (cells[r] == nullptr) {
      fprintf(stderr, "a staged text loaded as NULL\n");
      abort();
    }
    loaded.emplace_back(cells[r]);
  }
  sqlite_free_table(cells);
  sqlite_close(db);
  return loaded;
}

}  // namespace
}  // namespace vexmor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* input = fopen(vexmor::InputPath().c_str(), "wb");
  fwrite(data, 1, size, input);
  fclose(input);

  vexmor::LineReader reader;
  if (!reader.Open(vexmor::InputPath())) abort();
  std::vector<std::string_view> tokens;
  std::vector<std::string> texts;
  std::string_view line;
  while (reader.ReadLine(&line)) vexmor::CollectTexts(line, &tokens, &texts);

  std::string directory;
  vexmor::StagingFile staging;
  if (!vexmor::FindTempDirectory(&directory).ok() || !staging.Create(directory, "fuzz")) abort();
  for (size_t i = 0; i < texts.size(); ++i) {
    // The index gives each row the position that LoadThroughCopy sorts by.
    staging.Integer(static_cast<int64_t>(i));
    staging.Text(texts[i]);
    staging.EndRow();
  }
  // The file is closed before the engine is asked to read it.
  if (!staging.Close()) abort();
  // Comparing the vectors checks the number of rows and their order as well as each text.
  if (vexmor::LoadThroughCopy(staging) != texts) {
    fprintf(stderr, "a staged text did not load back unchanged\n");
    abort();
  }
  return 0;
}

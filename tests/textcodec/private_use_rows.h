// The private-use characters of code page 936 as the test data lists them
// (data/cp936-private-use.txt): each with the two bytes a code-page-936
// system writes it as, and the character GB18030 reads those bytes as.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace textcodec {

struct PrivateUseRow {
  char32_t privateUse;
  std::string bytes;
  char32_t standardTwin;
};

// Empty when the file cannot be read or a row cannot be parsed, so that a
// test over the rows fails instead of passing over nothing.
inline std::vector<PrivateUseRow> ReadPrivateUseRows() {
  std::ifstream file(TEXTCODEC_TEST_DATA_DIR "/cp936-private-use.txt");
  std::vector<PrivateUseRow> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    unsigned privateUse = 0;
    unsigned bytes = 0;
    unsigned twin = 0;
    if (std::sscanf(line.c_str(), "U+%x %4x U+%x", &privateUse, &bytes, &twin) != 3) return {};
    rows.push_back(
        {privateUse, {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)}, twin});
  }
  return rows;
}

}  // namespace textcodec

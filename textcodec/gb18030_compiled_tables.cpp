// The shared tables, filled once from the data compiled into the program.
#include <algorithm>
#include <memory>

#include "textcodec/gb18030_table_data.h"
#include "textcodec/gb18030_tables.h"

namespace textcodec {
namespace {

// The loop runs over forms.size(), so kEncodeForms needs at least that many rows of four bytes.
std::unique_ptr<const Gb18030EncodeTable> CompiledEncodeTable() {
  auto table = std::make_unique<Gb18030EncodeTable>();
  for (std::size_t c = 0; c < table->forms.size(); ++c) {
    std::copy(std::begin(table_data::kEncodeForms[c]), std::end(table_data::kEncodeForms[c]),
              table->forms[c].begin());
  }
  return table;
}

// std::copy writes as many entries as each data array holds, so neither array may be longer than
// its table.
std::unique_ptr<const Gb18030DecodeTable> CompiledDecodeTable() {
  auto table = std::make_unique<Gb18030DecodeTable>();
  std::copy(std::begin(table_data::kTwoByte), std::end(table_data::kTwoByte),
            table->twoByte.begin());
  std::copy(std::begin(table_data::kFourByte), std::end(table_data::kFourByte),
            table->fourByte.begin());
  return table;
}

}  // namespace

const Gb18030EncodeTable* SharedEncodeTable() {
  // A function-local static is built on the first call, with thread-safe initialisation, and lives
  // until the program ends, so every call returns the same pointer.
  static const std::unique_ptr<const Gb18030EncodeTable> table = CompiledEncodeTable();
  return table.get();
}

const Gb18030DecodeTable* SharedDecodeTable() {
  static const std::unique_ptr<const Gb18030DecodeTable> table = CompiledDecodeTable();
  return table.get();
}

}  // namespace textcodec

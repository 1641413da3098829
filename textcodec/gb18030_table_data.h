// The code page's tables as data compiled into every build: written at build
// time by gb18030_tables_writer from the converter path (see
// gb18030_tables.h), so that no build needs a converter at run time.
#pragma once

#include <cstdint>
#include <tuple>

#include "textcodec/gb18030_tables.h"

namespace textcodec::table_data {

// Gb18030EncodeTable::forms, Gb18030DecodeTable::twoByte and ::fourByte.
extern const unsigned char kEncodeForms[0x10000][4];
extern const char16_t kTwoByte[std::tuple_size_v<decltype(Gb18030DecodeTable::twoByte)>];
extern const char16_t kFourByte[std::tuple_size_v<decltype(Gb18030DecodeTable::fourByte)>];

}  // namespace textcodec::table_data

// Writes the code page's tables, as the converter path makes them, as a C++
// source (gb18030_table_data.h) to the file named by its one argument. The
// build runs it on the build machine, which has the C library's converter.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "textcodec/gb18030_tables.h"

namespace {

template <class Values>
void WriteValues(std::ostream& out, const Values& values, int perLine) {
  int onLine = 0;
  char number[16];
  for (const auto value : values) {
    std::snprintf(number, sizeof number, "0x%X,", static_cast<unsigned>(value));
    out << (onLine == 0 ? "    " : " ") << number;
    if (++onLine == perLine) {
      out << '\n';
      onLine = 0;
    }
  }
  if (onLine != 0) out << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gb18030_tables_writer OUTPUT.cpp\n";
    return 2;
  }
  const std::unique_ptr<textcodec::Gb18030EncodeTable> encode = textcodec::MakeEncodeTable();
  const std::unique_ptr<textcodec::Gb18030DecodeTable> decode = textcodec::MakeDecodeTable();
  if (!encode || !decode) {
    std::cerr << "gb18030_tables_writer: the C library's GB18030 converter is missing or gives "
                 "more than the tables hold\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Written by gb18030_tables_writer from the converter path. Do not edit.\n"
         "#include \"textcodec/gb18030_table_data.h\"\n\n"
         "namespace textcodec::table_data {\n\n"
         "const unsigned char kEncodeForms[0x10000][4] = {\n";
  std::size_t onLine = 0;
  char form[32];
  for (const std::array<char, 4>& f : encode->forms) {
    const auto byte = [&](int i) {
      return static_cast<unsigned>(static_cast<unsigned char>(f[i]));
    };
    if (f[0] == 0) {
      std::snprintf(form, sizeof form, "{},");
    } else {
      std::snprintf(form, sizeof form, "{0x%X,0x%X,0x%X,0x%X},", byte(0), byte(1), byte(2),
                    byte(3));
    }
    out << (onLine == 0 ? "    " : " ") << form;
    if (++onLine == 6) {
      out << '\n';
      onLine = 0;
    }
  }
  if (onLine != 0) out << '\n';
  out << "};\n\nconst char16_t kTwoByte[" << decode->twoByte.size() << "] = {\n";
  WriteValues(out, decode->twoByte, 12);
  out << "};\n\nconst char16_t kFourByte[" << decode->fourByte.size() << "] = {\n";
  WriteValues(out, decode->fourByte, 12);
  out << "};\n\n}  // namespace textcodec::table_data\n";
  out.close();
  if (!out) {
    std::cerr << "gb18030_tables_writer: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

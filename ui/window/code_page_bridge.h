// The one place where box text meets the tool's code page. The window hands
// the shared text rules (textcodec/tool_text.h) UTF-8 and takes UTF-8 back;
// the rules give each line break as CR LF, write every character in the bytes
// code page 936 gives it (GB18030 for the rest, so nothing is lost) and keep
// NULs out of the cipher's texts. Qt Core alone: the window's boxes are
// read and written through it in code_page_bridge_boxes.h.
#pragma once

#include <QString>

#include "cipher/types.h"

namespace ui {

// Each line break (LF, CR LF, a lone CR, U+2028 or U+2029) becomes CR LF,
// "€" the byte 0x80 and a private-use character of code page 936 its two
// bytes there. Unpaired surrogates become U+FFFD and NUL characters are
// dropped, so the result is always a valid Text.
cipher::Text BoxTextToBytes(const QString& boxText);

// CR LF becomes a line break and a lone 0x80 "€"; bytes that are not valid
// GB18030 (what a wrong key gives) show as U+FFFD.
QString BytesToBoxText(const cipher::Text& bytes);

}  // namespace ui

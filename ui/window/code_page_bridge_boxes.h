// The window's boxes read and written as the cipher's bytes, through the
// code page bridge (code_page_bridge.h).
#pragma once

#include "cipher/types.h"

class QLineEdit;

namespace ui {

class TextBox;

// A box's whole text as the cipher's bytes: each line break comes back as
// CR LF, wrapping adds nothing, and an empty box gives the empty text.
cipher::Text ReadBoxText(const TextBox& box);
cipher::Text ReadBoxText(const QLineEdit& box);

// Replaces the box's whole text; CR LF shows as a line break.
void WriteBoxText(TextBox& box, const cipher::Text& text);
void WriteBoxText(QLineEdit& box, const cipher::Text& text);

}  // namespace ui

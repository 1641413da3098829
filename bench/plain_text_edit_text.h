// The code page bridge for Qt's own QPlainTextEdit, the box the benchmarks'
// baseline rows measure the window's boxes against.
#pragma once

#include "cipher/types.h"

class QPlainTextEdit;

namespace baseline {

// The box's whole text as the cipher's bytes, each line break as CR LF;
// wrapping adds nothing, and a no-break space stays one.
cipher::Text ReadBoxText(const QPlainTextEdit& box);

// Replaces the box's whole text; CR LF shows as a line break.
void WriteBoxText(QPlainTextEdit& box, const cipher::Text& text);

}  // namespace baseline

// What the code page bridge does when the system cannot convert GB18030 at
// all: nothing it reads or writes could be right, so the program stops.
#pragma once

namespace ui {

// Ends the program in the fatal error box. The bridge calls it and needs
// Qt Core only: the window links this definition, and the fuzz target,
// which builds the bridge without the widgets, brings its own.
[[noreturn]] void ReportMissingGb18030Converter();

}  // namespace ui

// A fatal error that cannot reach the screen still ends the process.
//
// The box is shown from inside the failure, on the main thread. When the
// failing caller holds a lock that the box's own event loop needs again
// (glib's main context, libxcb, fontconfig, the dynamic loader), the box
// never comes and nothing would ever end the program. The watchdog, armed
// when a report begins, waits a few seconds for the box's loop to run; if it
// does not, it writes the report's one line to stderr and ends the process
// with exit code 255, as a failure while the box is shown does.
#pragma once

#include <string_view>

namespace ui {

// Starts the watchdog's thread, asleep until a report arms it. Called once
// at start-up, while memory is plentiful and no lock is held.
void StartFatalErrorWatchdog();

// Arms the watchdog with the line to write ("textcrypt: " and the message,
// cut to what fits in a fixed buffer). Takes no memory and no lock; only the
// first call counts. Without a started watchdog it does nothing.
void ArmFatalErrorWatchdog(std::string_view message) noexcept;

// The box's loop runs: the watchdog stands down for good.
void FatalBoxOnScreen() noexcept;

}  // namespace ui

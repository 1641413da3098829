// A fatal error that cannot reach the screen still ends the process.
//
// The box is shown from inside the failure, on the main thread. When the
// failing caller holds a lock that the box's own event loop needs again
// (glib's main context, libxcb, fontconfig, the dynamic loader), the box
// never comes and nothing would ever end the program; the box's loop may
// also start and then stop at such a lock (Qt's connection lock, taken by a
// failing QObject::connect and wanted again when the box is activated). The
// watchdog, armed when a report begins, expects the box's loop to say that
// it lives within a few seconds and then every second while the box is up;
// when it falls silent for a few seconds, the watchdog writes the report's
// one line to stderr and ends the process with exit code 255, as a failure
// while the box is shown does. A box that the user reads for a long time
// keeps its loop running, and so the process alive.
//
// The same thread sees the program end: once the window's loop has
// returned, the rest (the window's deletion, the exit handlers, the
// application object's teardown) gets a few seconds. Qt's Wayland platform
// can wait forever there for its own event thread, which waits for a read
// that will never come; the program is ended then with the exit code it
// meant to give.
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

// The box's loop runs: called once it is up, then about every second.
void FatalBoxAlive() noexcept;

// The program is ending with exitCode: if it has not ended within a few
// seconds, the watchdog writes one line to stderr and ends it with that
// code. A fatal error reported meanwhile is watched as always. Without a
// started watchdog it does nothing.
void ExpectProcessEnd(int exitCode) noexcept;

}  // namespace ui

// Why a thread of our own, started at start-up, and not a helper process
// that shows the box: a process started at the moment of failure needs
// memory, a fork of a process that may hold the allocator's or the loader's
// locks (so an exec straight away), a display connection of its own and the
// whole of Qt's start-up, all while memory is short; and it would still need
// a way to end the failing process if that one hangs. The thread costs a
// small stack for the program's life, takes no lock and no memory once
// started (two semaphores, a clock and write), and so works whatever state
// the failing main thread is in.
#include "ui/process/fatal_error_watchdog.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace ui {
namespace {

// The box's loop gets this long to start, and to say again that it lives,
// under load too; a loop silent for longer is taken for one that hangs.
constexpr time_t kSilentSeconds = 5;
// What is left after the window's loop takes milliseconds; this long means
// it waits for something that will not come.
constexpr time_t kEndingSeconds = 5;

sem_t armed;
sem_t alive;
std::atomic<bool> started{false};
std::atomic<bool> armedOnce{false};
std::atomic<int> endingCode{-1};

char line[512];
std::size_t lineLength = 0;

constexpr char kEndingLine[] =
    "textcrypt: 程序结束时有一部分在 5 秒内没有完成，已直接退出 (the program did not finish "
    "ending within 5 s)\n";
constexpr std::size_t kEndingLineLength = sizeof kEndingLine - 1;

// Waits up to `seconds` for `event`; when it does not come, writes `text` to
// stderr and ends the process with `exitCode`. The length is read only then:
// a report that arms the watchdog may still be writing its line.
void AwaitOrEnd(sem_t& event, time_t seconds, const char* text, const std::size_t& length,
                int exitCode) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += seconds;
  while (sem_clockwait(&event, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno == ETIMEDOUT) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, length);
      _exit(exitCode);
    }
  }
}

void* Watch(void*) {
  while (sem_wait(&armed) != 0) {
  }
  // Ending: a fatal error reported meanwhile arms the watchdog again.
  if (!armedOnce.load()) {
    AwaitOrEnd(armed, kEndingSeconds, kEndingLine, kEndingLineLength, endingCode.load());
  }
  for (;;) AwaitOrEnd(alive, kSilentSeconds, line, lineLength, 255);
}

}  // namespace

void StartFatalErrorWatchdog() {
  if (started.load()) return;
  sem_init(&armed, 0, 0);
  sem_init(&alive, 0, 0);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, Watch, nullptr) == 0) started.store(true);
  pthread_attr_destroy(&attributes);
}

void ArmFatalErrorWatchdog(std::string_view message) noexcept {
  if (!started.load() || armedOnce.exchange(true)) return;
  constexpr std::string_view kPrefix = "textcrypt: ";
  std::size_t length = 0;
  for (const std::string_view part : {kPrefix, message}) {
    for (const char c : part) {
      if (length + 1 >= sizeof line) break;
      line[length++] = c == '\r' || c == '\n' ? ' ' : c;
    }
  }
  line[length++] = '\n';
  lineLength = length;
  sem_post(&armed);
}

void FatalBoxAlive() noexcept {
  if (started.load()) sem_post(&alive);
}

void ExpectProcessEnd(int exitCode) noexcept {
  if (!started.load() || endingCode.exchange(exitCode) >= 0) return;
  sem_post(&armed);
}

}  // namespace ui

/*
 * Builds the text of a fatal error and ends the process on it. The place is read either from a
 * std::source_location or, for failed allocations, from dladdr on a return address, and byte
 * counts are formatted without taking memory. ReportFatalErrorAt arms the watchdog, frees the
 * reserve and drops the exit handlers. It then shows the box or, when no box is possible, writes
 * to stderr, and always leaves through _Exit(-1). The shared flags set the order of calls: the
 * reserve is taken at start-up, and the box is allowed only between SetFatalErrorBoxPossible(true)
 * and (false).
 */
#include "ui/process/fatal_error.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "ui/process/exit_handlers.h"
#include "ui/process/fatal_error_watchdog.h"
#include "ui/process/windows_asleep.h"
#include "ui/window/message_box.h"
#include "ui/window/utf8_string.h"

namespace ui {
namespace {

// Set by the first report; exchange lets exactly one report reach the box.
std::atomic<bool> reporting{false};
std::atomic<bool> boxPossible{false};

// Mapped and touched at start-up, unmapped when a report begins: the address
// space and the pages come back for the box, even under a hard limit.
std::atomic<void*> reserve{nullptr};
// 4 << 20 bytes, that is 4 MiB.
constexpr std::size_t kReserveBytes = 4u << 20;

[[noreturn]] void EndProcess() {
  std::fflush(stdout);
  std::fflush(stderr);
  // Straight out: static destructors and atexit routines could run Qt's
  // teardown from whatever half-finished state the failure left behind.
  std::_Exit(-1);
}

void WriteToStderr(std::string_view text) {
  // Raw write with fixed lengths needs no stdio buffer and no memory; 11 is the length of
  // "textcrypt: ".
  ssize_t ignored = write(STDERR_FILENO, "textcrypt: ", 11);
  ignored = write(STDERR_FILENO, text.data(), text.size());
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
}

std::string Demangled(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A nonzero status keeps the mangled name as it came; freeing the null result of a failed
  // demangle does nothing.
  std::string result = status == 0 && demangled != nullptr ? demangled : name;
  std::free(demangled);
  return result;
}

std::string Hex(std::ptrdiff_t offset) {
  char digits[24];
  // %tx prints a ptrdiff_t in hex, so 6699 becomes "+0x1a2b"; 24 chars hold 16 digits, the prefix
  // and the terminator.
  const int length = std::snprintf(digits, sizeof digits, "+0x%tx", offset);
  return std::string(digits, static_cast<std::size_t>(length));
}

// The file is named relative to the project (the build maps the source
// folder away), so the box shows "ui/…" and no build machine's path.
std::string PlaceLines(const std::source_location& where) {
  std::string place = "位置：";
  place += where.file_name();
  place += ":";
  place += std::to_string(where.line());
  place += "\r\n函数：";
  place += where.function_name();
  return place;
}

}  // namespace

void ReserveMemoryForFatalError() {
  // A second call keeps the first block. MAP_POPULATE makes the pages resident now; if mmap fails,
  // reports go on without a reserve.
  if (reserve.load() != nullptr) return;
  void* block = mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block != MAP_FAILED) reserve.store(block);
}

void ReleaseFatalErrorReserve() {
  // The exchange unmaps at most once, though both the allocator and the report call this.
  if (void* block = reserve.exchange(nullptr)) munmap(block, kReserveBytes);
}

void SetFatalErrorBoxPossible(bool possible) {
  boxPossible.store(possible);
}

bool FatalErrorBeingReported() {
  return reporting.load();
}

std::size_t FormatByteCount(std::size_t count, std::size_t each, char (&digits)[kByteCountDigits]) {
  // Two 64-bit factors fit in 128 bits, so the product never wraps. With count 3 and each 5 the
  // value is 15, reversed is "51" and digits is "15", so it returns 2; zero still yields "0"
  // through the do-while.
  __extension__ using Wide = unsigned __int128;
  Wide value = static_cast<Wide>(count) * each;
  char reversed[kByteCountDigits];
  std::size_t length = 0;
  do {
    reversed[length++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < length; ++i) digits[i] = reversed[length - 1 - i];
  return length;
}

std::string AllocationFailureMessage(std::size_t count, std::size_t each) {
  char digits[kByteCountDigits];
  const std::size_t length = FormatByteCount(count, each, digits);
  return "分配 " + std::string(digits, length) + " 字节内存失败!";
}

std::string FatalErrorText(std::string_view message, std::string_view placeLines) {
  std::string text = "运行时出错!\r\n";
  text += "\r\n错误信息：";
  text += message;
  text += "\r\n";
  text += placeLines;
  return text;
}

std::string FatalErrorText(std::string_view message, const std::source_location& where) {
  return FatalErrorText(message, PlaceLines(where));
}

std::string CallerPlaceLines(const void* caller, std::string_view function) {
  std::string place = "位置：";
  Dl_info info{};
  if (caller != nullptr && dladdr(caller, &info) != 0 && info.dli_fname != nullptr) {
    const std::string_view path = info.dli_fname;
    // With no '/', rfind gives npos and npos + 1 is 0, so the whole name stays.
    place += path.substr(path.rfind('/') + 1);
    // The offset is from the module's load base, the form addr2line takes.
    place += Hex(static_cast<const char*>(caller) - static_cast<const char*>(info.dli_fbase));
    if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
      place += "（";
      place += Demangled(info.dli_sname);
      place += Hex(static_cast<const char*>(caller) - static_cast<const char*>(info.dli_saddr));
      place += "）";
    }
  } else {
    place += "未知";
  }
  place += "\r\n函数：";
  place += function;
  return place;
}

void ReportFatalError(std::string_view message, std::source_location where) {
  ReportFatalErrorAt(message, PlaceLines(where));
}

void ReportFatalErrorAt(std::string_view message, std::string_view placeLines) {
  // The watchdog is armed first, so a hang in any later step still ends the process.
  ArmFatalErrorWatchdog(message);
  ReleaseFatalErrorReserve();
  ClearExitHandlers();
  // A failure while the box is up (say, the box itself cannot get memory)
  // must not recurse: the second report is one line on stderr.
  if (reporting.exchange(true)) {
    WriteToStderr(message);
    EndProcess();
  }
  const std::string text = FatalErrorText(message, placeLines);
  // Only a QApplication can show widgets; qobject_cast gives null for a bare QCoreApplication or
  // for none.
  if (!boxPossible.load() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    WriteToStderr(text);
    EndProcess();
  }
  const WindowsAsleep asleep;
  ShowMessageBox(FromUtf8(text), QStringLiteral("错误"), MessageIcon::Error, FatalBoxAlive);
  // A box that returns still ends the process.
  EndProcess();
}

void ReportCurrentException() {
  std::string message = "未处理的异常";
  std::string type;
  // This gives the type even of exceptions not derived from std::exception, whose what() the
  // rethrow below cannot reach.
  if (const std::type_info* current = abi::__cxa_current_exception_type()) {
    type = Demangled(current->name());
    message += "：" + type;
  }
  try {
    if (const std::exception_ptr current = std::current_exception()) {
      std::rethrow_exception(current);
    }
  } catch (const std::exception& exception) {
    const std::string_view what = exception.what();
    // A what() that only repeats the type name is left out.
    if (!what.empty() && what != type) {
      message += "：";
      message += what;
    }
  } catch (...) {
  }
  ReportFatalError(message);
}

}  // namespace ui

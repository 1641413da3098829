// The program's allocation functions. Every request for storage comes
// through here, ours, Qt's and the C library's alike: a request that cannot
// be served ends in the fatal error box with its byte count before any
// caller sees null. Most of Qt's code does not check what malloc gives (it
// writes through null) or turns null into an exception that Qt's GUI code
// cannot unwind, so the failure is reported where it happens. Only where
// null is an answer its callers handle does null come back: operator new in
// its nothrow forms (the standard library's stable_sort buffer and Qt's
// image code try again with less, or do without), and the C functions'
// answers to requests that are wrong rather than too big (an alignment they
// cannot give, realloc(p, 0)).
//
// The C functions are defined in the executable, so the dynamic linker binds
// every shared library to them (the C library and ld.so included). They
// forward to glibc's own allocator under its exported __libc_* names, so
// every block is still one of glibc's: free, malloc_usable_size, malloc_trim
// and the rest work on it, whoever calls them, and the set that glibc wants
// replaced together (malloc, free, calloc, realloc) stays consistent.
//
// Sanitizers that bring their own allocator (ASan) keep it whole, malloc
// and operator new and delete alike, so their checks (new/delete mismatch
// among them) stay on; there a failed request is the sanitizer's to report.
#include "ui/process/global_allocation.h"

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "ui/process/fatal_error.h"
#include "ui/process/fatal_error_watchdog.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEXTCRYPT_OWNS_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TEXTCRYPT_OWNS_ALLOCATOR 0
#endif
#endif
#ifndef TEXTCRYPT_OWNS_ALLOCATOR
#define TEXTCRYPT_OWNS_ALLOCATOR 1
#endif

namespace {

std::atomic<ui::AllocationGate> gate{nullptr};

#if TEXTCRYPT_OWNS_ALLOCATOR

// A refused request looks to its caller like any failed one.
bool Refused(std::size_t bytes) noexcept {
  const ui::AllocationGate ask = gate.load(std::memory_order_relaxed);
  if (ask == nullptr || ask(bytes)) return false;
  errno = ENOMEM;
  return true;
}

bool OnMainThread() {
  return gettid() == getpid();
}

// One line, built on the stack: there may be no memory left at all.
void WriteFailureLine(std::size_t count, std::size_t each) {
  char digits[ui::kByteCountDigits];
  const std::size_t length = ui::FormatByteCount(count, each, digits);
  static constexpr char kBefore[] = "textcrypt: 分配 ";
  static constexpr char kAfter[] = " 字节内存失败!\n";
  ssize_t ignored = write(STDERR_FILENO, kBefore, sizeof kBefore - 1);
  ignored = write(STDERR_FILENO, digits, length);
  ignored = write(STDERR_FILENO, kAfter, sizeof kAfter - 1);
  (void)ignored;
}

// The message for the watchdog, built on the stack for the same reason.
void ArmWatchdogFor(std::size_t count, std::size_t each) {
  static constexpr std::string_view kBefore = "分配 ";
  static constexpr std::string_view kAfter = " 字节内存失败!";
  char digits[ui::kByteCountDigits];
  const std::size_t length = ui::FormatByteCount(count, each, digits);
  char message[kBefore.size() + ui::kByteCountDigits + kAfter.size()];
  std::size_t at = 0;
  for (const char c : kBefore) message[at++] = c;
  for (std::size_t i = 0; i < length; ++i) message[at++] = digits[i];
  for (const char c : kAfter) message[at++] = c;
  ui::ArmFatalErrorWatchdog(std::string_view(message, at));
}

// The request that failed: the allocation function asked, and the address
// in its caller that the call returns to.
struct Request {
  const char* function;
  const void* caller;
};

[[noreturn]] void AllocationFailed(std::size_t count, std::size_t each, Request request);

// Only the main thread can show the box. A failing request on another thread
// is never answered: the thread asks the main thread to report it and waits
// for the box to end the process. If the box does not come (the main thread
// may be waiting for this very thread), the line on stderr has to do.
[[noreturn]] void HandOverToMainThread(std::size_t count, std::size_t each, Request request) {
  static std::atomic<bool> handedOver{false};
  QCoreApplication* application = QCoreApplication::instance();
  if (application != nullptr && !handedOver.exchange(true)) {
    QMetaObject::invokeMethod(
        application, [count, each, request] { AllocationFailed(count, each, request); },
        Qt::QueuedConnection);
  }
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < 10s && !ui::FatalErrorBeingReported(); waited += 50ms) {
    std::this_thread::sleep_for(50ms);
  }
  while (ui::FatalErrorBeingReported()) std::this_thread::sleep_for(1h);
  WriteFailureLine(count, each);
  std::_Exit(-1);
}

// The request for count × each bytes failed (each is 1 but for calloc and
// the like, whose product may not even fit in a size_t).
[[noreturn]] void AllocationFailed(std::size_t count, std::size_t each, Request request) {
  ui::ReleaseFatalErrorReserve();
  if (!OnMainThread()) HandOverToMainThread(count, each, request);
  // A request that fails while the first failure, or any fatal error, is
  // being reported cannot be shown in a box of its own.
  static bool failing = false;
  if (failing || ui::FatalErrorBeingReported()) {
    WriteFailureLine(count, each);
    std::_Exit(-1);
  }
  failing = true;
  // From here on the main thread may hang (the failing caller may hold a
  // lock that the box needs); the watchdog makes sure the process ends.
  ArmWatchdogFor(count, each);
  ui::ReportFatalErrorAt(ui::AllocationFailureMessage(count, each),
                         ui::CallerPlaceLines(request.caller, request.function));
}

#endif  // TEXTCRYPT_OWNS_ALLOCATOR

}  // namespace

namespace ui {

void SetAllocationGate(AllocationGate newGate) noexcept {
  gate.store(newGate);
}

bool ProgramOwnsTheAllocator() noexcept {
  return TEXTCRYPT_OWNS_ALLOCATOR != 0;
}

}  // namespace ui

#if TEXTCRYPT_OWNS_ALLOCATOR

#define TEXTCRYPT_CALLER __builtin_extract_return_addr(__builtin_return_address(0))

extern "C" {

void* __libc_malloc(std::size_t bytes) noexcept;
void* __libc_calloc(std::size_t count, std::size_t each) noexcept;
void* __libc_realloc(void* p, std::size_t bytes) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t bytes) noexcept;
void* __libc_valloc(std::size_t bytes) noexcept;
void* __libc_pvalloc(std::size_t bytes) noexcept;
void __libc_free(void* p) noexcept;

}  // extern "C"

namespace {

void* Malloc(std::size_t bytes) noexcept {
  return Refused(bytes) ? nullptr : __libc_malloc(bytes);
}

// Alignments past half the address space are the caller's mistake; glibc
// answers them with EINVAL, and the caller hears so.
void* Memalign(std::size_t alignment, std::size_t bytes) noexcept {
  if (alignment > SIZE_MAX / 2 + 1) return __libc_memalign(alignment, bytes);
  return Refused(bytes) ? nullptr : __libc_memalign(alignment, bytes);
}

void* MemalignOrReport(std::size_t alignment, std::size_t bytes, Request request) {
  void* p = Memalign(alignment, bytes);
  if (p == nullptr && errno != EINVAL) AllocationFailed(bytes, 1, request);
  return p;
}

void* Realloc(void* p, std::size_t bytes, Request request) {
  // realloc(p, 0) frees p and answers null: that is no failure. The block
  // given in stays valid after a failure, but nobody is told of one.
  if (bytes == 0 && p != nullptr) return __libc_realloc(p, 0);
  void* moved = Refused(bytes) ? nullptr : __libc_realloc(p, bytes);
  if (moved == nullptr) AllocationFailed(bytes, 1, request);
  return moved;
}

void* NewOrReport(std::size_t bytes, Request request) {
  void* p = Malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) AllocationFailed(bytes, 1, request);
  return p;
}

void* AlignedNewOrReport(std::size_t bytes, std::align_val_t alignment, Request request) {
  // memalign takes any size; aligned_alloc would want a multiple of the
  // alignment and so report a rounded count.
  void* p = Memalign(static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes);
  if (p == nullptr) AllocationFailed(bytes, 1, request);
  return p;
}

}  // namespace

extern "C" {

void* malloc(std::size_t bytes) noexcept {
  void* p = Malloc(bytes);
  if (p == nullptr) AllocationFailed(bytes, 1, {"malloc", TEXTCRYPT_CALLER});
  return p;
}

void free(void* p) noexcept {
  __libc_free(p);
}

// An overflowing count × each is a request like any other, and reported
// with the whole product.
void* calloc(std::size_t count, std::size_t each) noexcept {
  std::size_t bytes = 0;
  const bool overflows = __builtin_mul_overflow(count, each, &bytes);
  void* p = overflows || Refused(bytes) ? nullptr : __libc_calloc(count, each);
  if (p == nullptr) AllocationFailed(count, each, {"calloc", TEXTCRYPT_CALLER});
  return p;
}

void* realloc(void* p, std::size_t bytes) noexcept {
  return Realloc(p, bytes, {"realloc", TEXTCRYPT_CALLER});
}

void* reallocarray(void* p, std::size_t count, std::size_t each) noexcept {
  const Request request{"reallocarray", TEXTCRYPT_CALLER};
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, each, &bytes)) AllocationFailed(count, each, request);
  return Realloc(p, bytes, request);
}

void* memalign(std::size_t alignment, std::size_t bytes) noexcept {
  return MemalignOrReport(alignment, bytes, {"memalign", TEXTCRYPT_CALLER});
}

// In this glibc, aligned_alloc is memalign under another name.
void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept {
  return MemalignOrReport(alignment, bytes, {"aligned_alloc", TEXTCRYPT_CALLER});
}

int posix_memalign(void** result, std::size_t alignment, std::size_t bytes) noexcept {
  const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  if (!powerOfTwo || alignment % sizeof(void*) != 0) return EINVAL;
  void* p = Memalign(alignment, bytes);
  if (p == nullptr) AllocationFailed(bytes, 1, {"posix_memalign", TEXTCRYPT_CALLER});
  *result = p;
  return 0;
}

void* valloc(std::size_t bytes) noexcept {
  void* p = Refused(bytes) ? nullptr : __libc_valloc(bytes);
  if (p == nullptr) AllocationFailed(bytes, 1, {"valloc", TEXTCRYPT_CALLER});
  return p;
}

void* pvalloc(std::size_t bytes) noexcept {
  void* p = Refused(bytes) ? nullptr : __libc_pvalloc(bytes);
  if (p == nullptr) AllocationFailed(bytes, 1, {"pvalloc", TEXTCRYPT_CALLER});
  return p;
}

}  // extern "C"

void* operator new(std::size_t bytes) {
  return NewOrReport(bytes, {"operator new", TEXTCRYPT_CALLER});
}
void* operator new[](std::size_t bytes) {
  return NewOrReport(bytes, {"operator new[]", TEXTCRYPT_CALLER});
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return AlignedNewOrReport(bytes, alignment, {"operator new", TEXTCRYPT_CALLER});
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return AlignedNewOrReport(bytes, alignment, {"operator new[]", TEXTCRYPT_CALLER});
}

// The nothrow forms answer null: their callers ask for them because they
// can do with less or without.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return Malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return Malloc(bytes == 0 ? 1 : bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Memalign(static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return Memalign(static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes);
}

void operator delete(void* p) noexcept {
  __libc_free(p);
}
void operator delete[](void* p) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  __libc_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  __libc_free(p);
}

#endif  // TEXTCRYPT_OWNS_ALLOCATOR

// textcrypt-cli's requests for storage, failing on purpose: linked only into
// the test build of the program (cli_failing_helper). Every request counts,
// from the start of the process (the program has one thread).
// TEXTCRYPT_FAIL_ALLOC=N makes the Nth fail, as the system does when memory
// is short (the C functions answer null, operator new throws
// std::bad_alloc); TEXTCRYPT_FAIL_ALLOC=0 fails none and writes the count to
// stderr at the end.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t bytes) noexcept;
void* __libc_calloc(std::size_t count, std::size_t each) noexcept;
void* __libc_realloc(void* p, std::size_t bytes) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t bytes) noexcept;
void __libc_free(void* p) noexcept;
}

namespace {

unsigned long long counted = 0;
unsigned long long failAt = 0;
bool planRead = false;

bool Refused() noexcept {
  if (!planRead) {
    planRead = true;  // getenv takes no memory
    if (const char* plan = std::getenv("TEXTCRYPT_FAIL_ALLOC"))
      failAt = std::strtoull(plan, nullptr, 10);
  }
  if (++counted != failAt) return false;
  errno = ENOMEM;
  return true;
}

struct CountAtExit {
  ~CountAtExit() {
    if (failAt != 0 || std::getenv("TEXTCRYPT_FAIL_ALLOC") == nullptr) return;
    char line[64];
    char digits[24];
    int length = 0;
    unsigned long long n = counted;
    do {
      digits[length++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    int at = 0;
    for (const char c : "allocation requests: ") {
      if (c != 0) line[at++] = c;
    }
    while (length > 0) line[at++] = digits[--length];
    line[at++] = '\n';
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, line, static_cast<std::size_t>(at));
  }
} countAtExit;

}  // namespace

extern "C" {

void* malloc(std::size_t bytes) noexcept {
  return Refused() ? nullptr : __libc_malloc(bytes);
}
void free(void* p) noexcept {
  __libc_free(p);
}
void* calloc(std::size_t count, std::size_t each) noexcept {
  return Refused() ? nullptr : __libc_calloc(count, each);
}
void* realloc(void* p, std::size_t bytes) noexcept {
  if (p != nullptr && bytes == 0) return __libc_realloc(p, 0);
  return Refused() ? nullptr : __libc_realloc(p, bytes);
}
void* memalign(std::size_t alignment, std::size_t bytes) noexcept {
  return Refused() ? nullptr : __libc_memalign(alignment, bytes);
}
void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept {
  return memalign(alignment, bytes);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t bytes) noexcept {
  void* p = memalign(alignment, bytes);
  if (p == nullptr) return ENOMEM;
  *result = p;
  return 0;
}

}  // extern "C"

void* operator new(std::size_t bytes) {
  if (void* p = malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
  return operator new(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return malloc(bytes == 0 ? 1 : bytes);
}
void operator delete(void* p) noexcept {
  free(p);
}
void operator delete[](void* p) noexcept {
  free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  free(p);
}

#include "failing_requests.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ui/process/global_allocation.h"

namespace lifecycle {
namespace {

pid_t mainThread = 0;
unsigned long long counted = 0;
unsigned long long failAt = 0;
bool failAllAfter = false;

// Only the main thread counts: other threads (Qt's, glib's) run at their own
// pace, and their requests would make the count differ from run to run.
bool Gate(std::size_t) noexcept {
  if (gettid() != mainThread) return true;
  ++counted;
  if (failAt == 0) return true;
  return failAllAfter ? counted < failAt : counted != failAt;
}

}  // namespace

void StartFailingRequests() {
  mainThread = gettid();
  if (const char* plan = std::getenv("TEXTCRYPT_FAIL_ALLOC")) {
    char* end = nullptr;
    failAt = std::strtoull(plan, &end, 10);
    failAllAfter = std::strcmp(end, ",all") == 0;
  }
  ui::SetAllocationGate(Gate);
}

unsigned long long RequestsCounted() {
  return counted;
}

}  // namespace lifecycle

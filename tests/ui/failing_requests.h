// Requests for storage that fail on purpose, for the tests that fail every
// request of a flow in turn. Only test programs link this.
//
// TEXTCRYPT_FAIL_ALLOC=N makes the Nth request of the main thread fail,
// counted from the call of StartFailingRequests; "N,all" makes it and every
// later one fail. Without the variable nothing fails and the requests are
// only counted.
#pragma once

namespace lifecycle {

void StartFailingRequests();

// The main thread's requests counted so far.
unsigned long long RequestsCounted();

}  // namespace lifecycle

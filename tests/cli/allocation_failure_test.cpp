// Every request for storage of textcrypt-cli fails in turn, for an
// encryption and a decryption of a few hundred KiB: each run must give the
// right output and exit code 0, or say "内存不足" and exit with 1, never
// end by a signal or a hang, or report a partial output as success.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_program.h"

namespace cli_test {
namespace {

const std::string kHelper = CLI_FAILING_HELPER;

struct Flow {
  std::string name;
  std::vector<std::string> args;
  std::string input;
};

// failAt 0 fails no request and makes the program report on stderr how many it made; any n from 1
// up makes the nth request fail.
Finished RunWith(const Flow& flow, unsigned long long failAt) {
  Launch launch;
  launch.args = flow.args;
  launch.standardInput = flow.input;
  launch.environment = {"TEXTCRYPT_FAIL_ALLOC=" + std::to_string(failAt)};
  return RunProgram(kHelper, launch);
}

// Repeats a mixed Chinese and Latin line until the text reaches 300 KiB, so each run makes many
// requests for storage.
std::string Text() {
  std::string text;
  while (text.size() < 300 * 1024) text += "长文本 with some Latin text, 数字 12345 and more.\n";
  return text;
}

// A first run with no failure must give expectedOut and yields the request count; then each
// request from 1 to that count is failed in exactly one run.
void SweepEveryRequest(const Flow& flow, const std::string& expectedOut) {
  const Finished counting = RunWith(flow, 0);
  ASSERT_EQ(counting.exitCode, 0) << counting.err;
  ASSERT_EQ(counting.out, expectedOut);
  const std::string prefix = "allocation requests: ";
  const auto at = counting.err.find(prefix);
  ASSERT_NE(at, std::string::npos) << counting.err;
  const unsigned long long requests = std::stoull(counting.err.substr(at + prefix.size()));
  ASSERT_GT(requests, 0u);

  std::map<std::string, int> outcomes;
  std::vector<std::string> faults;
  std::mutex lock;
  // Each worker takes the next number from this shared counter, so the two threads split the runs
  // with none repeated and none skipped.
  std::atomic<unsigned long long> next{1};
  auto work = [&] {
    for (unsigned long long n = next++; n <= requests; n = next++) {
      const Finished run = RunWith(flow, n);
      std::string kind;
      if (run.exitCode == 0 && run.out == expectedOut) {
        kind = "right output, exit 0";
      } else if (run.exitCode == 1 && run.err.find("内存不足") != std::string::npos) {
        kind = "内存不足, exit 1";
      } else {
        kind = "fault";
      }
      // Both threads write outcomes and faults, so they are changed only under the lock.
      const std::lock_guard<std::mutex> guard(lock);
      ++outcomes[kind];
      if (kind == "fault") {
        faults.push_back("TEXTCRYPT_FAIL_ALLOC=" + std::to_string(n) + ": exit " +
                         std::to_string(run.exitCode) + ", " + std::to_string(run.out.size()) +
                         " bytes out, stderr: " + run.err.substr(0, 300));
      }
    }
  };
  std::thread other(work);
  work();
  other.join();

  std::string summary = flow.name + ": " + std::to_string(requests) + " runs:";
  for (const auto& [kind, count] : outcomes)
    summary += " " + kind + " " + std::to_string(count) + ";";
  std::printf("%s\n", summary.c_str());
  // At most five faults are spelled out to keep the log short; the check below still counts them
  // all.
  for (std::size_t i = 0; i < faults.size() && i < 5; ++i) ADD_FAILURE() << faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
}

TEST(CliAllocationFailure, EveryRequestOfAnEncryptionAndADecryptionFailsInTurn) {
  const Flow encrypt{"encrypt", {"encrypt", "--key", "密钥 key"}, Text()};
  // The clean run's ciphertext is both what every encryption run must print and the decryption's
  // input, whose expected output is the original text.
  const Finished clean = RunWith(encrypt, 0);
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  SweepEveryRequest(encrypt, clean.out);

  const Flow decrypt{"decrypt", {"decrypt", "--key", "密钥 key"}, clean.out};
  SweepEveryRequest(decrypt, Text());
}

}  // namespace
}  // namespace cli_test

// The page's WebAssembly module: the window's two operations and the text
// rules, from the same sources as the window and textcrypt-cli, behind a
// small C interface. The page hands in UTF-8 (its boxes' text) and takes
// UTF-8 back; every rule between (the code page, CR LF line breaks, NULs,
// broken bytes) runs here.
//
// Buffers: the page allocates with tc_alloc, and the operations take over
// the text and key buffers they are given (freeing them as early as they
// can, to keep the peak low). The result stays until the next operation or
// tc_release_result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cipher/text_cipher.h"
#include "textcodec/tool_text.h"
#include "ui/window/usage_text.h"

// The page is told how far a long decode has come.
__attribute__((import_module("textcrypt"), import_name("progress"))) extern "C" void ReportProgress(
    std::uint32_t groupsDone, std::uint32_t groupsInAll);

namespace {

std::string result;

// A buffer of the page's, taken over: read once, freed when done.
struct OwnedInput {
  char* data;
  std::size_t size;
  OwnedInput(char* d, std::size_t s) : data(d), size(s) {}
  ~OwnedInput() { Release(); }
  OwnedInput(const OwnedInput&) = delete;
  OwnedInput& operator=(const OwnedInput&) = delete;
  std::string_view view() const { return {data, size}; }
  void Release() {
    std::free(data);
    data = nullptr;
    size = 0;
  }
};

// The page's UTF-8 as the tool's bytes; the page's text is always valid
// UTF-8, so only a missing code page could fail, and the tables are built in.
cipher::Text ToolBytes(OwnedInput& utf8) {
  std::optional<std::string> bytes = textcodec::Utf8ToToolBytes(utf8.view());
  utf8.Release();
  return bytes ? std::move(*bytes) : std::string();
}

void DropLastBuffers() {
  cipher::lastCipherBytes = {};
  cipher::lastDecodedBytes = {};
}

enum Status : int { kDone = 0, kKeyMissing = 1 };

// The texts the page shows, by number.
constexpr std::string_view kMessages[] = {
    cipher::kKeyMissingTitle,
    cipher::kKeyMissingMessage,
    ui::kUsageTitle,
    ui::UsageText,
};

std::string_view MessageOf(int which) {
  constexpr int kCount = sizeof kMessages / sizeof kMessages[0];
  return which >= 0 && which < kCount ? kMessages[which] : std::string_view();
}

}  // namespace

extern "C" {

__attribute__((export_name("tc_alloc"))) char* tc_alloc(std::size_t size) {
  return static_cast<char*>(std::malloc(size == 0 ? 1 : size));
}

__attribute__((export_name("tc_free"))) void tc_free(char* buffer) {
  std::free(buffer);
}

// Text (UTF-8) under the key (UTF-8) to the ciphertext (ASCII) in the result.
__attribute__((export_name("tc_encrypt"))) int tc_encrypt(char* text, std::size_t textSize,
                                                          char* key, std::size_t keySize) {
  OwnedInput textInput(text, textSize);
  OwnedInput keyInput(key, keySize);
  result = {};
  const cipher::Text toolKey = ToolBytes(keyInput);
  if (toolKey.empty()) return kKeyMissing;
  const cipher::Text plaintext = ToolBytes(textInput);
  cipher::CipherOutcome outcome = cipher::EncryptText(plaintext, toolKey);
  DropLastBuffers();
  if (std::holds_alternative<cipher::KeyMissing>(outcome)) return kKeyMissing;
  result = std::move(std::get<cipher::Text>(outcome));
  return kDone;
}

// A ciphertext (UTF-8, as a box holds it) under the key to the text (UTF-8)
// in the result.
__attribute__((export_name("tc_decrypt"))) int tc_decrypt(char* ciphertext,
                                                          std::size_t ciphertextSize, char* key,
                                                          std::size_t keySize) {
  OwnedInput ciphertextInput(ciphertext, ciphertextSize);
  OwnedInput keyInput(key, keySize);
  result = {};
  const cipher::Text toolKey = ToolBytes(keyInput);
  if (toolKey.empty()) return kKeyMissing;
  cipher::Text toolCiphertext = ToolBytes(ciphertextInput);
  const auto groupsInAll = static_cast<std::uint32_t>(toolCiphertext.size() / 4 + 1);
  std::uint32_t groupsDone = 0;
  std::uint32_t told = 0;
  auto pump = [&](std::size_t groups) {
    groupsDone += static_cast<std::uint32_t>(groups);
    if (groupsDone - told >= (1u << 18)) {
      told = groupsDone;
      ReportProgress(groupsDone, groupsInAll);
    }
  };
  // The key cannot change during the decode: the page sent it with the
  // ciphertext.
  cipher::CipherOutcome outcome = cipher::DecryptText(
      toolCiphertext, [&] { return toolKey; }, pump);
  // Their room serves the text's UTF-8.
  cipher::Text().swap(toolCiphertext);
  DropLastBuffers();
  if (std::holds_alternative<cipher::KeyMissing>(outcome)) return kKeyMissing;
  result = textcodec::ToolBytesToUtf8(std::get<cipher::Text>(outcome));
  return kDone;
}

__attribute__((export_name("tc_result_data"))) const char* tc_result_data() {
  return result.data();
}

__attribute__((export_name("tc_result_size"))) std::size_t tc_result_size() {
  return result.size();
}

__attribute__((export_name("tc_release_result"))) void tc_release_result() {
  result = {};
}

// 0: the KeyMissing title, 1: its message, 2: the help's title, 3: the help
// text (CR LF line breaks); UTF-8.
__attribute__((export_name("tc_message_data"))) const char* tc_message_data(int which) {
  return MessageOf(which).data();
}

__attribute__((export_name("tc_message_size"))) std::size_t tc_message_size(int which) {
  return MessageOf(which).size();
}

}  // extern "C"

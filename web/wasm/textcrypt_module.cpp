// The page's WebAssembly module: the window's two operations and the text
// rules, from the same sources as the window and textcrypt-cli, behind a
// small C interface. The page hands in UTF-8 (its boxes' text) and takes
// UTF-8 back; every rule between (the code page, CR LF line breaks, NULs,
// broken bytes) runs here.
//
// A text goes through a piece at a time (streamed_operation.h): the page
// starts an operation with its key (tc_begin), writes each piece of the text
// into the room tc_input gives and hands it in (tc_add), then ends it
// (tc_finish); after each call the result's next bytes are at tc_output_data.
// So the module's memory holds a few pieces, never a whole text: a
// WebAssembly memory never shrinks, and what it once held would stay beside
// the page's own copies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cipher/text_cipher.h"
#include "textcodec/tool_text.h"
#include "ui/window/usage_text.h"
#include "web/wasm/streamed_operation.h"

namespace {

std::unique_ptr<web::StreamedOperation> operation;
std::string input;
std::string output;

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

// Starts 加密 (operation 0) or 解密 (1) under the key (UTF-8, a buffer from
// tc_alloc, which this frees). A key empty in the code page (nothing, or
// NULs only) is missing, and nothing starts.
__attribute__((export_name("tc_begin"))) int tc_begin(int which, char* key, std::size_t keySize) {
  operation.reset();
  output = {};
  std::optional<std::string> toolKey = textcodec::Utf8ToToolBytes(std::string_view(key, keySize));
  std::free(key);
  if (!toolKey || toolKey->empty()) return kKeyMissing;
  operation = std::make_unique<web::StreamedOperation>(
      which == 0 ? web::StreamedOperation::Kind::kEncrypt : web::StreamedOperation::Kind::kDecrypt,
      *toolKey);
  return kDone;
}

// Room for the next piece of the text, `size` bytes.
__attribute__((export_name("tc_input"))) char* tc_input(std::size_t size) {
  input.resize(size);
  return input.data();
}

// Takes the piece written into tc_input's room.
__attribute__((export_name("tc_add"))) void tc_add() {
  output.clear();
  if (operation) operation->Add(input, output);
}

// The text has ended: the result's last bytes; the operation's buffers go.
__attribute__((export_name("tc_finish"))) void tc_finish() {
  output.clear();
  if (operation) operation->Finish(output);
  operation.reset();
  input = {};
}

__attribute__((export_name("tc_output_data"))) const char* tc_output_data() {
  return output.data();
}

__attribute__((export_name("tc_output_size"))) std::size_t tc_output_size() {
  return output.size();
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

/*
 * Converts between box text and the cipher's byte texts in both directions. A one-pass ASCII path
 * is tried first. Otherwise the text goes through UTF-8 and the shared textcodec rules.
 */
#include "ui/window/code_page_bridge.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "textcodec/tool_text.h"
#include "textcodec/tool_text_utf16.h"
#include "ui/process/huge_pages.h"
#include "ui/window/missing_gb18030_converter.h"
#include "ui/window/utf8_string.h"

namespace ui {
namespace {

// Qt would write an unpaired surrogate as "?"; it becomes U+FFFD instead, as
// the box shows it. The text is copied only when it holds one.
QString WithPairedSurrogates(QString text) {
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    // Reading through std::as_const keeps QString's non-const operator[] from detaching the shared
    // text on a plain read.
    const QChar c = std::as_const(text)[i];
    // A high surrogate followed by a low one is a valid pair, so both are skipped.
    if (c.isHighSurrogate() && i + 1 < size && std::as_const(text)[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      text[i] = QChar::ReplacementCharacter;
    }
  }
  return text;
}

std::u16string_view CodeUnits(const QString& text) {
  // A view over the string's own UTF-16 buffer, valid only while text lives unchanged.
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Text of ASCII alone (every ciphertext) takes the code page's one-pass way.
std::optional<QString> AsciiBytesToText(const cipher::Text& bytes) {
  if (!textcodec::IsAsciiText(bytes)) return std::nullopt;
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  PreferHugePages(text.data(), bytes.size() * sizeof(QChar));
  const std::size_t length =
      textcodec::AsciiToolBytesToUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
  // The string was sized for one character per byte and is cut to the length the conversion
  // reports.
  text.truncate(static_cast<qsizetype>(length));
  return text;
}

}  // namespace

cipher::Text BoxTextToBytes(const QString& boxText) {
  if (std::optional<cipher::Text> ascii =
          textcodec::AsciiUtf16ToToolBytes(CodeUnits(boxText), PreferHugePages)) {
    return std::move(*ascii);
  }
  // Replaces unpaired surrogates before toUtf8, so they become U+FFFD rather than Qt's "?".
  const QByteArray utf8 = WithPairedSurrogates(boxText).toUtf8();
  std::optional<std::string> bytes = textcodec::Utf8ToToolBytes(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  // The report never returns, so *bytes below is reached only with a value.
  if (!bytes) ReportMissingGb18030Converter();
  return std::move(*bytes);
}

QString BytesToBoxText(const cipher::Text& bytes) {
  if (std::optional<QString> ascii = AsciiBytesToText(bytes)) return std::move(*ascii);
  // Non-ASCII bytes go through UTF-8 on the way back as well.
  const std::string utf8 = textcodec::ToolBytesToUtf8(bytes);
  return FromUtf8(utf8);
}

}  // namespace ui

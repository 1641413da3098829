/*
 * Holds an edit box's text as one QString with only LF breaks, plus a sorted vector of paragraph
 * start offsets. starts_[0] is always 0, and each later entry sits one past an LF. SetText
 * rebuilds the index from scratch. Insert and Remove edit the string and patch the index in place:
 * they shift the entries after the edit and add or erase those for the breaks it touched.
 * Paragraph queries read only the index, so it must match text_ after every edit.
 */
#include "ui/text_box/text_store.h"

#include <algorithm>
#include <cstring>

#include "ui/process/huge_pages.h"

namespace ui {
namespace {

bool IsBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

}  // namespace

// An empty store has one empty paragraph, starting at 0.
TextStore::TextStore() : starts_{0} {}

// Example: "a\r\nb\rc" becomes "a\nb\nc". A CR directly before an LF is dropped and the LF kept,
// and every other break character becomes LF.
QString TextStore::NormaliseLineBreaks(const QString& text) {
  const bool clean = std::none_of(text.begin(), text.end(), [](QChar c) {
    return c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  });
  if (clean) return text;  // shared, not copied
  QString normal;
  normal.reserve(text.size());
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') continue;
    normal += IsBreak(c) ? QChar(u'\n') : c;
  }
  return normal;
}

qsizetype TextStore::ParagraphEnd(qsizetype paragraph) const {
  // The next start minus one is the LF that ends this paragraph, and the last paragraph runs to
  // the end. With "ab\ncd" and starts {0,3}, the ends are 2 and 5.
  return paragraph + 1 < ParagraphCount() ? ParagraphStart(paragraph + 1) - 1 : text_.size();
}

QStringView TextStore::Paragraph(qsizetype paragraph) const {
  const qsizetype start = ParagraphStart(paragraph);
  return QStringView(text_).sliced(start, ParagraphEnd(paragraph) - start);
}

qsizetype TextStore::ParagraphAt(qsizetype position) const {
  // Finds the last start not greater than position, so a position on a start belongs to that
  // paragraph: with starts {0,3}, position 3 gives 1.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  return static_cast<qsizetype>(after - starts_.begin()) - 1;
}

void TextStore::KeepRoomToGrow() {
  const qsizetype room = std::max<qsizetype>(4096, text_.size() / 16);
  // A shared string always gets a fresh reservation; an unshared one keeps its block while a
  // quarter of the margin is still free.
  if (text_.isDetached() && text_.capacity() - text_.size() >= room / 4) return;
  ReserveWithHugePages(text_, text_.size() + room);
}

void TextStore::SetText(QString text) {
  text_ = NormaliseLineBreaks(text);
  text.clear();  // the caller's string, moved in, no longer shares the text
  KeepRoomToGrow();
  // Rebuilt whole, one entry per LF, after the text is normalised.
  starts_.assign(1, 0);
  const qsizetype size = text_.size();
  const QChar* data = text_.constData();
  for (qsizetype i = 0; i < size; ++i) {
    if (data[i] == u'\n') starts_.push_back(i + 1);
  }
}

qsizetype TextStore::Insert(qsizetype position, const QString& text) {
  const QString normal = NormaliseLineBreaks(text);
  if (normal.isEmpty()) return 0;
  const qsizetype size = normal.size();
  const qsizetype paragraph = ParagraphAt(position);
  if (text_.isEmpty()) {
    text_ = normal;
    KeepRoomToGrow();
  } else {
    // QString::insert may move the text to a new block to make room at the
    // front; moving the tail within the block keeps a keystroke cheap.
    const qsizetype old = text_.size();
    // Grows only when the string is shared or short of space, leaving the same margin
    // KeepRoomToGrow uses.
    if (!text_.isDetached() || text_.capacity() - old < size) {
      text_.reserve(old + size + std::max<qsizetype>(4096, old / 16));
    }
    text_.resize(old + size);
    QChar* data = text_.data();
    std::memmove(data + position + size, data + position,
                 static_cast<std::size_t>(old - position) * sizeof(QChar));
    std::copy(normal.cbegin(), normal.cend(), data + position);
  }
  // Example: "ab\ncd" with starts {0,3} and Insert(1, "x\n") gives paragraph 0. Start 3 shifts to
  // 5, and the new LF adds 3, giving {0,3,5}.
  const auto later = starts_.begin() + paragraph + 1;
  for (auto it = later; it != starts_.end(); ++it) *it += size;
  std::vector<qsizetype> added;
  for (qsizetype i = 0; i < size; ++i) {
    if (normal[i] == u'\n') added.push_back(position + i + 1);
  }
  starts_.insert(later, added.begin(), added.end());
  return size;
}

void TextStore::Remove(qsizetype position, qsizetype length) {
  if (length <= 0) return;
  text_.remove(position, length);
  // Erases the starts in (position, position+length], those just after a removed LF, then pulls
  // each later one back by length.
  const auto first = std::upper_bound(starts_.begin(), starts_.end(), position);
  const auto last = std::upper_bound(first, starts_.end(), position + length);
  const auto kept = starts_.erase(first, last);
  for (auto it = kept; it != starts_.end(); ++it) *it -= length;
}

}  // namespace ui

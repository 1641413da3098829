#include "ui/text_box/text_navigation.h"

#include <QStringView>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <string_view>

#include "ui/text_box/text_store.h"

namespace ui {
namespace {

// The first stretch looked at on each side of a position; it grows fourfold
// until the answer lies inside it.
constexpr qsizetype kFirstReach = 64;
// A sentence boundary this far inside a stretch no longer depends on what
// lies outside it.
constexpr qsizetype kSentenceContext = 256;

char32_t CodePointAt(QStringView text, qsizetype i) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  return c.unicode();
}

qsizetype CodePointBefore(QStringView text, qsizetype i) {
  if (i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate()) return i - 2;
  return i - 1;
}

// A character that never joins the one before or after it into one
// user-perceived character: letters, digits, punctuation, symbols and spaces,
// less marks, joiners and other format characters, emoji modifiers, regional
// indicators, Hangul jamo and the few letters that join what follows.
bool IsPlain(char32_t c) {
  if (c >= 0x1F1E6 && c <= 0x1F1FF) return false;                      // regional indicators
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) ||  // Hangul jamo
      (c >= 0xD7B0 && c <= 0xD7FF)) {
    return false;
  }
  if (c == 0x0D4E || (c >= 0x11000 && c <= 0x11FFF)) return false;  // letters that prepend
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Symbol_Modifier:
      return false;
    default:
      return true;
  }
}

// A position at or before from where a character surely starts: the start
// of the paragraph, or a place between two plain characters. The boundary
// rules, run from there, see what they would see from the paragraph's start.
qsizetype SafeStart(QStringView paragraph, qsizetype from) {
  from = std::clamp<qsizetype>(from, 0, paragraph.size());
  if (from > 0 && from < paragraph.size() && paragraph[from].isLowSurrogate() &&
      paragraph[from - 1].isHighSurrogate()) {
    --from;
  }
  while (from > 0) {
    const qsizetype before = CodePointBefore(paragraph, from);
    if (from < paragraph.size() && IsPlain(CodePointAt(paragraph, before)) &&
        IsPlain(CodePointAt(paragraph, from))) {
      break;
    }
    from = before;
  }
  return from;
}

struct Place {
  QStringView paragraph;
  qsizetype start;   // the paragraph's start in the text
  qsizetype offset;  // the position in the paragraph
};

Place PlaceOf(const TextStore& store, qsizetype position) {
  const qsizetype index = store.ParagraphAt(position);
  const qsizetype start = store.ParagraphStart(index);
  return {store.Paragraph(index), start, position - start};
}

// The character boundary after offset in the paragraph (its end at most).
qsizetype NextBoundaryIn(QStringView paragraph, qsizetype offset) {
  if (offset >= paragraph.size()) return paragraph.size();
  const qsizetype from = SafeStart(paragraph, offset);
  for (qsizetype reach = kFirstReach;; reach *= 4) {
    const qsizetype to = std::min(paragraph.size(), offset + reach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph.data() + from, to - from);
    finder.setPosition(offset - from);
    const qsizetype next = finder.toNextBoundary();
    if (next >= 0 && (from + next < to || to == paragraph.size())) return from + next;
  }
}

// The character boundary before offset in the paragraph (0 at least).
qsizetype PreviousBoundaryIn(QStringView paragraph, qsizetype offset) {
  if (offset <= 0) return 0;
  // A boundary depends only on what comes before it and the character after
  // it, so the stretch can end at offset.
  const qsizetype from = SafeStart(paragraph, CodePointBefore(paragraph, offset));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph.data() + from, offset - from);
  finder.toEnd();
  return from + std::max<qsizetype>(0, finder.toPreviousBoundary());
}

bool IsBoundaryIn(QStringView paragraph, qsizetype offset) {
  if (offset <= 0 || offset >= paragraph.size()) return true;
  return NextBoundaryIn(paragraph, PreviousBoundaryIn(paragraph, offset)) >= offset &&
         PreviousBoundaryIn(paragraph, NextBoundaryIn(paragraph, offset)) == offset;
}

bool IsWordSeparator(QChar c) {
  static constexpr std::u16string_view kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
  return kSeparators.find(c.unicode()) != std::u16string_view::npos;
}

bool IsWhiteSpace(QStringView text, qsizetype i) {
  return QChar::isSpace(CodePointAt(text, i));
}

// The end of the word or run of separators at offset, without the white
// space after it.
qsizetype WordEndIn(QStringView text, qsizetype offset) {
  const qsizetype size = text.size();
  if (offset < size && IsWordSeparator(text[offset])) {
    while (++offset < size && IsWordSeparator(text[offset])) {
    }
  } else {
    while (offset < size && !IsWhiteSpace(text, offset) && !IsWordSeparator(text[offset])) {
      ++offset;
    }
  }
  return offset;
}

qsizetype NextWordIn(QStringView text, qsizetype offset) {
  offset = WordEndIn(text, offset);
  while (offset < text.size() && IsWhiteSpace(text, offset)) ++offset;
  return offset;
}

qsizetype PreviousWordIn(QStringView text, qsizetype offset) {
  while (offset > 0 && IsWhiteSpace(text, offset - 1)) --offset;
  if (offset > 0 && IsWordSeparator(text[offset - 1])) {
    while (--offset > 0 && IsWordSeparator(text[offset - 1])) {
    }
  } else {
    while (offset > 0 && !IsWhiteSpace(text, offset - 1) && !IsWordSeparator(text[offset - 1])) {
      --offset;
    }
  }
  return offset;
}

}  // namespace

qsizetype CodePointStart(const TextStore& store, qsizetype position) {
  position = std::clamp<qsizetype>(position, 0, store.Size());
  const QString& text = store.Text();
  if (position > 0 && position < text.size() && text[position].isLowSurrogate() &&
      text[position - 1].isHighSurrogate()) {
    --position;
  }
  return position;
}

bool IsCharacterBoundary(const TextStore& store, qsizetype position) {
  if (position <= 0 || position >= store.Size()) return true;
  const Place place = PlaceOf(store, position);
  return IsBoundaryIn(place.paragraph, place.offset);
}

qsizetype NextCharacter(const TextStore& store, qsizetype position) {
  if (position >= store.Size()) return store.Size();
  position = std::max<qsizetype>(0, position);
  const Place place = PlaceOf(store, position);
  if (place.offset >= place.paragraph.size()) return position + 1;  // over the line break
  return place.start + NextBoundaryIn(place.paragraph, place.offset);
}

qsizetype PreviousCharacter(const TextStore& store, qsizetype position) {
  if (position <= 0) return 0;
  position = std::min(position, store.Size());
  const Place place = PlaceOf(store, position);
  if (place.offset == 0) return position - 1;  // over the line break
  return place.start + PreviousBoundaryIn(place.paragraph, place.offset);
}

qsizetype PreviousCodePoint(const TextStore& store, qsizetype position) {
  if (position <= 0) return 0;
  position = std::min(position, store.Size());
  return CodePointBefore(store.Text(), position);
}

qsizetype NextWord(const TextStore& store, qsizetype position) {
  if (position >= store.Size()) return store.Size();
  position = std::max<qsizetype>(0, position);
  const Place place = PlaceOf(store, position);
  if (place.offset >= place.paragraph.size()) return position + 1;
  qsizetype next = NextWordIn(place.paragraph, place.offset);
  // White space before a mark stops the scan inside a character; the move
  // goes on to that character's end.
  if (!IsBoundaryIn(place.paragraph, next)) next = NextBoundaryIn(place.paragraph, next);
  return place.start + next;
}

qsizetype PreviousWord(const TextStore& store, qsizetype position) {
  if (position <= 0) return 0;
  position = std::min(position, store.Size());
  const Place place = PlaceOf(store, position);
  if (place.offset == 0) return position - 1;
  qsizetype previous = PreviousWordIn(place.paragraph, place.offset);
  if (!IsBoundaryIn(place.paragraph, previous)) {
    previous = PreviousBoundaryIn(place.paragraph, previous);
  }
  return place.start + previous;
}

std::pair<qsizetype, qsizetype> WordAt(const TextStore& store, qsizetype position) {
  position = std::clamp<qsizetype>(position, 0, store.Size());
  const Place place = PlaceOf(store, position);
  const QStringView text = place.paragraph;
  const qsizetype size = text.size();
  qsizetype start = place.offset;
  // The start of the word: a step back from just after the position, except
  // at the paragraph's start, and at its end after white space or a separator.
  if (start > 0 &&
      !(start == size && (IsWhiteSpace(text, start - 1) || IsWordSeparator(text[start - 1])))) {
    start = PreviousWordIn(text, start < size ? start + 1 : start);
  }
  qsizetype end = start < size ? WordEndIn(text, start) : start;
  if (!IsBoundaryIn(text, start)) start = PreviousBoundaryIn(text, start);
  if (!IsBoundaryIn(text, end)) end = NextBoundaryIn(text, end);
  return {place.start + start, place.start + end};
}

std::pair<qsizetype, qsizetype> SentenceAt(const TextStore& store, qsizetype position) {
  position = std::clamp<qsizetype>(position, 0, store.Size());
  const Place place = PlaceOf(store, position);
  const QStringView text = place.paragraph;
  for (qsizetype reach = 16 * kSentenceContext;; reach *= 4) {
    const qsizetype from = std::max<qsizetype>(0, place.offset - reach);
    const qsizetype to = std::min(text.size(), place.offset + reach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text.data() + from, to - from);
    finder.setPosition(place.offset - from);
    // As Qt's own boxes answer: from the sentence start at or before the
    // position, to the next boundary after that start.
    qsizetype start = place.offset - from;
    if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
      start = finder.toPreviousBoundary();
    }
    qsizetype end = finder.toNextBoundary();
    if (start < 0) start = 0;
    if (end < 0) end = to - from;
    const bool startHolds = from == 0 || start >= kSentenceContext;
    const bool endHolds = to == text.size() || from + end <= to - kSentenceContext;
    if (startHolds && endHolds) return {place.start + from + start, place.start + from + end};
  }
}

}  // namespace ui

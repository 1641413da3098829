// The lines that a box's paragraphs show, found lazily and kept per
// paragraph.
//
// Lines are found only as far as someone asks: the paint walks down from the
// top line, the caret asks for its own line, Ctrl+End for the last
// paragraph's last line. Each paragraph keeps the line starts found so far.
// An edit keeps the starts before the edited line (nothing before it can
// move) and the old starts after it, moved by the edit's length, until a
// start found anew meets one of them; other paragraphs keep theirs.
#pragma once

#include <QFont>
#include <QTextOption>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/text_box/line_wrapper.h"
#include "ui/text_box/text_store.h"

namespace ui {

// One line as shown: a paragraph, the line's number in it, and its start and
// end as offsets in the paragraph.
struct Line {
  qsizetype paragraph = 0;
  qsizetype index = 0;
  qsizetype start = 0;
  qsizetype end = 0;

  bool SameAs(const Line& other) const {
    return paragraph == other.paragraph && start == other.start;
  }
  bool Before(const Line& other) const {
    return paragraph != other.paragraph ? paragraph < other.paragraph : start < other.start;
  }
};

class LineCache {
 public:
  LineCache(const TextStore& store, const QFont& font, QTextOption::WrapMode mode);
  ~LineCache();
  LineCache(const LineCache&) = delete;
  LineCache& operator=(const LineCache&) = delete;

  QTextOption::WrapMode Mode() const { return wrapper_->Mode(); }
  const QFont& Font() const { return wrapper_->Font(); }
  qreal Width() const { return wrapper_->Width(); }
  // A new width or font forgets every line found; returns whether the
  // width changed.
  bool SetWidth(qreal width);
  void SetFont(const QFont& font);
  // Forgets every line, for a new text.
  void Clear() { lines_.clear(); }

  Line LineOf(qsizetype position);
  Line LineInParagraph(qsizetype paragraph, qsizetype offset);
  Line LineAtIndex(qsizetype paragraph, qsizetype index);
  bool NextLine(Line& line);
  bool PreviousLine(Line& line);
  bool IsLastOfParagraph(const Line& line) const;
  qsizetype AbsoluteStart(const Line& line) const;
  // The starts of every line of a paragraph.
  const std::vector<qsizetype>& Starts(qsizetype paragraph);

  // After the store replaced `removed` characters at position with
  // `inserted` ones (counting the line breaks of each).
  void ForgetAfterEdit(qsizetype position, qsizetype removed, qsizetype inserted,
                       qsizetype removedBreaks, qsizetype addedBreaks);
  // Finds a slice of the last paragraph's lines ahead; returns whether all
  // are found.
  bool WrapAhead();

 private:
  struct ParagraphLines {
    std::vector<qsizetype> starts{0};
    bool complete = false;
    // The starts an edit may not have moved, moved by its length: once a
    // start found anew meets one of them past the edit, the rest hold.
    std::vector<qsizetype> before;
    bool beforeComplete = false;
    qsizetype beforeFrom = 0;  // where meeting starts to count
  };

  ParagraphLines& LinesOf(qsizetype paragraph, qsizetype until);

  const TextStore& store_;
  std::unique_ptr<LineWrapper> wrapper_;
  std::unordered_map<qsizetype, ParagraphLines> lines_;
};

}  // namespace ui

// The box's lines, view and painting.
#include "ui/text_box/text_box.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/text_box/text_box_accessible.h"
#include "ui/text_box/text_navigation.h"

namespace ui {
namespace {

// Room between the edge and the text, as Qt's own text boxes leave it.
constexpr int kMargin = 4;
// Enough layouts for every line of a tall box, and a little more.
constexpr std::size_t kLayoutsKept = 96;

// Adds PreferNoShaping to the style strategy the font already has and keeps its other flags. The
// lines are wrapped and laid out in this font, while the widget's own font() stays as it was set.
QFont UnshapedFont(QFont font) {
  font.setStyleStrategy(
      static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
  return font;
}

}  // namespace

// lines_ takes store_, which refers to document_'s store; document_ is declared before both in the
// header, so it already exists here.
TextBox::TextBox(QTextOption::WrapMode wrap, QWidget* parent)
    : QFrame(parent), lines_(store_, UnshapedFont(font()), wrap) {
  InstallTextBoxAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // With key compression off, each key press arrives as an event of its own instead of being
  // merged with the ones queued behind it.
  setAttribute(Qt::WA_KeyCompression, false);
  setAcceptDrops(true);
  setCursor(Qt::IBeamCursor);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // Until this runs lineHeight_ is 1 and ascent_ is 0; it measures both and wraps the paragraphs
  // at the real width.
  ResetLayout();
}

TextBox::~TextBox() = default;

// ---- lines ----------------------------------------------------------------

Line TextBox::LineOf(qsizetype position) {
  // Every query into lines_ first brings the wrap width up to date, so lines are never looked up
  // at a stale width.
  SyncWidth();
  return lines_.LineOf(position);
}

Line TextBox::TopLine() {
  SyncWidth();
  return lines_.LineInParagraph(topParagraph_, topStart_);
}

// A hidden box hears of its new size only when it is shown; its lines follow
// the size it has now.
void TextBox::SyncWidth() {
  // A changed width makes every cached layout stale. A zero-interval timer fires whenever the
  // event loop has nothing else to do, and timerEvent keeps it running until WrapAhead returns
  // true.
  if (UpdateWidth()) {
    ForgetLayouts();
    wrapAhead_.start(0, this);
  }
}

QRect TextBox::TextArea() const {
  return contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

int TextBox::VisibleLineCount() const {
  // A partly shown bottom row is not counted. For example, a 100 px area with 18 px lines gives 5
  // rows, and a box shorter than one line still gives 1.
  return std::max(1, TextArea().height() / lineHeight_);
}

std::vector<qsizetype> TextBox::LineStarts(qsizetype paragraph) {
  SyncWidth();
  return lines_.Starts(paragraph);
}

qsizetype TextBox::FirstVisiblePosition() const {
  return store_.ParagraphStart(topParagraph_) + topStart_;
}

// Returns what lines_.SetWidth returns, which SyncWidth treats as "the width changed". A 300 px
// area wraps at 299, and the lower bound of 1 keeps the width positive in a box narrower than 2
// px.
bool TextBox::UpdateWidth() {
  // One pixel stays free for the caret after the last character.
  return lines_.SetWidth(std::max(1, TextArea().width() - 1));
}

// The order matters: the font is set, then the width, then the line metrics are measured. Next the
// layouts made in the old font are dropped, and the top offset, clamped to its paragraph's length,
// is snapped to the start of the line that now holds it.
void TextBox::ResetLayout() {
  lines_.SetFont(UnshapedFont(font()));
  UpdateWidth();
  // One height for every line, tall enough for the CJK fallback font.
  QTextLayout sample(QStringLiteral("Ag\u4e2d\u6587"), lines_.Font());
  sample.beginLayout();
  QTextLine line = sample.createLine();
  // The huge width keeps the sample on a single line, so its height is one line's height.
  line.setLineWidth(1e6);
  sample.endLayout();
  // The height is rounded up, so 17.3 becomes 18. It is never 0, because VisibleLineCount and
  // PositionAt divide by it.
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(line.height())));
  ascent_ = line.ascent();
  ForgetLayouts();
  const qsizetype size = store_.Paragraph(topParagraph_).size();
  topStart_ = lines_.LineInParagraph(topParagraph_, std::min(topStart_, size)).start;
  update();
}

void TextBox::ForgetLayouts() {
  layouts_.clear();
  preeditLayout_.reset();
}

// The preedit line gets a layout of its own, rebuilt when its start or length changes. Every other
// line is looked up in layouts_ by start and length, one entry after another.
QTextLayout& TextBox::LayoutOf(const Line& line) {
  const qsizetype start = lines_.AbsoluteStart(line);
  const qsizetype length = line.end - line.start;
  if (!preedit_.isEmpty()) {
    const Line caretLine = LineOf(caret_);
    if (caretLine.paragraph == line.paragraph && caretLine.start == line.start) {
      if (!preeditLayout_ || preeditLayout_->start != start || preeditLayout_->length != length) {
        preeditLayout_ = MakeLayout(start, length, true);
      }
      return preeditLayout_->layout;
    }
  }
  for (auto& cached : layouts_) {
    if (cached->start == start && cached->length == length) return cached->layout;
  }
  // A hit does not move its entry, so when the cache is full, the entry that was created first is
  // the one dropped.
  if (layouts_.size() >= kLayoutsKept) layouts_.erase(layouts_.begin());
  layouts_.push_back(MakeLayout(start, length, false));
  return layouts_.back()->layout;
}

// Each layout holds one wrapped line's text as a single unwrapped line; where lines break is
// decided by lines_, not by QTextLayout.
std::unique_ptr<TextBox::CachedLayout> TextBox::MakeLayout(qsizetype start, qsizetype length,
                                                           bool withPreedit) const {
  std::unique_ptr<CachedLayout> cached(
      new CachedLayout{start, length, QTextLayout(store_.Text().mid(start, length), TextFont())});
  QTextLayout& layout = cached->layout;
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  // Every line of a paragraph runs left to right as the paragraph does, even
  // one that happens to start with a right-to-left letter.
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  if (withPreedit) {
    // Both offsets are taken from the line's start: the preedit text is placed at the caret, and
    // the underline covers exactly its characters.
    layout.setPreeditArea(static_cast<int>(caret_ - start), preedit_);
    QTextLayout::FormatRange underline;
    underline.start = static_cast<int>(caret_ - start);
    underline.length = static_cast<int>(preedit_.size());
    underline.format.setFontUnderline(true);
    layout.setFormats({underline});
  }
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  textLine.setLineWidth(1e6);
  layout.endLayout();
  return cached;
}

// Text positions map to layout cursors, which count the preedit too. For example, with the caret
// at offset 3 and a two-character preedit whose cursor is 1, offset 3 maps to cursor 4 and offset
// 5 maps to cursor 7.
qreal TextBox::XOf(const Line& line, qsizetype position) {
  const qsizetype offset = position - lines_.AbsoluteStart(line);
  QTextLayout& layout = LayoutOf(line);
  int cursor = static_cast<int>(offset);
  // The preedit stands inside the line at the caret: the caret sits at the
  // preedit's own cursor, and what follows is moved on by the preedit.
  if (!layout.preeditAreaText().isEmpty()) {
    const qsizetype at = caret_ - lines_.AbsoluteStart(line);
    if (offset == at) cursor += preeditCursor_;
    if (offset > at) cursor += static_cast<int>(layout.preeditAreaText().size());
  }
  return layout.lineAt(0).cursorToX(cursor);
}

qsizetype TextBox::PositionInLine(const Line& line, qreal x) {
  QTextLayout& layout = LayoutOf(line);
  // xToCursor counts the preedit. A click past it moves back by the preedit's length, and a click
  // inside it lands on the caret, never before it.
  qsizetype offset = layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
  if (!layout.preeditAreaText().isEmpty()) {
    const qsizetype at = caret_ - lines_.AbsoluteStart(line);
    if (offset > at) offset = std::max(at, offset - layout.preeditAreaText().size());
  }
  offset = std::clamp<qsizetype>(offset, 0, line.end - line.start);
  qsizetype position = lines_.AbsoluteStart(line) + offset;
  // The end of a wrapped line is the start of the next one. Past the line's
  // text the caret stays on this line, before its last character (the
  // space the line wrapped at); over that character's right half it goes
  // to the end, as in Qt's boxes.
  const bool pastText = x >= layout.lineAt(0).naturalTextWidth();
  // For example, a line "foo " at 10 ends at offset 4, which is position 14, the next line's
  // start. A click past the text gives 13 instead, before the space.
  if (offset == line.end - line.start && !lines_.IsLastOfParagraph(line) && line.end > line.start &&
      pastText) {
    position = PreviousCharacter(store_, position);
  }
  return position;
}

QRect TextBox::CaretRect() {
  const Line caretLine = LineOf(caret_);
  Line line = TopLine();
  const QRect area = TextArea();
  // The walk goes one row past VisibleLineCount to reach a partly shown bottom row. When the
  // caret's line is not shown, the empty rectangle it returns makes timerEvent's update repaint
  // nothing.
  for (int row = 0; row <= VisibleLineCount(); ++row) {
    if (line.paragraph == caretLine.paragraph && line.start == caretLine.start) {
      const int x = area.left() + static_cast<int>(std::floor(XOf(line, caret_)));
      return QRect(x, area.top() + row * lineHeight_, 1, lineHeight_);
    }
    if (!lines_.NextLine(line)) break;
  }
  return QRect();
}

QRect TextBox::CharacterRect(qsizetype position) {
  // The position equal to the size has no character after it.
  if (position < 0 || position >= store_.Size()) return QRect();
  const Line target = LineOf(position);
  Line line = TopLine();
  const QRect area = TextArea();
  for (int row = 0; row <= VisibleLineCount(); ++row) {
    if (line.paragraph == target.paragraph && line.start == target.start) {
      const qreal left = XOf(line, position);
      // The right edge is where the next position starts. When the character is the line's last,
      // the width falls back to 1.
      const qreal right = position + 1 <= lines_.AbsoluteStart(line) + (line.end - line.start)
                              ? XOf(line, position + 1)
                              : left;
      return QRect(area.left() + static_cast<int>(left), area.top() + row * lineHeight_,
                   std::max(1, static_cast<int>(right - left)), lineHeight_);
    }
    if (!lines_.NextLine(line)) break;
  }
  return QRect();
}

qsizetype TextBox::PositionAt(QPoint point) {
  const QRect area = TextArea();
  Line line = TopLine();
  // A point above the area counts as the top row. The walk stops at the text's last line, so a
  // point below the text lands on that line.
  const int rows = point.y() < area.top() ? 0 : (point.y() - area.top()) / lineHeight_;
  for (int row = 0; row < rows && lines_.NextLine(line);) ++row;
  return PositionInLine(line, point.x() - area.left());
}

void TextBox::EnsureVisible(qsizetype position) {
  const Line target = LineOf(position);
  const Line top = TopLine();
  auto before = [](const Line& a, const Line& b) {
    return a.paragraph != b.paragraph ? a.paragraph < b.paragraph : a.start < b.start;
  };
  // A target above the view becomes the top line.
  if (before(target, top)) {
    topParagraph_ = target.paragraph;
    topStart_ = target.start;
    update();
    return;
  }
  const int rows = VisibleLineCount();
  Line line = top;
  for (int row = 0; row < rows; ++row) {
    if (line.paragraph == target.paragraph && line.start == target.start) return;
    if (!lines_.NextLine(line) || before(target, line)) break;
  }
  // Below the view: the target becomes the bottom line.
  line = target;
  // The walk goes back at most rows - 1 lines, so the target ends on the bottom row, or lower when
  // the text starts sooner.
  for (int row = 1; row < rows && lines_.PreviousLine(line);) ++row;
  topParagraph_ = line.paragraph;
  topStart_ = line.start;
  update();
}

std::pair<qsizetype, qsizetype> TextBox::ShownLineAt(qsizetype position) {
  const Line line = LineOf(std::clamp<qsizetype>(position, 0, store_.Size()));
  const qsizetype start = lines_.AbsoluteStart(line);
  qsizetype end = start + (line.end - line.start);
  // A line that wrapped at a space ends before it, so that End and typing
  // stay on the line; any other wrapped line ends after its last character.
  if (!lines_.IsLastOfParagraph(line) && line.end > line.start &&
      store_.Text()[end - 1].isSpace()) {
    --end;
  }
  return {start, end};
}

void TextBox::ScrollLines(int count) {
  Line line = TopLine();
  // Each loop stops early at the text's first or last line. Nothing is repainted when the top did
  // not move.
  for (; count > 0 && lines_.NextLine(line); --count) {
  }
  for (; count < 0 && lines_.PreviousLine(line); ++count) {
  }
  if (line.paragraph != topParagraph_ || line.start != topStart_) {
    topParagraph_ = line.paragraph;
    topStart_ = line.start;
    update();
  }
}

// ---- painting ---------------------------------------------------------------

void TextBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const QRect area = TextArea();
  QPainter painter(this);
  // The clip keeps the painting inside the frame and inside the area that needs repainting.
  painter.setClipRect(contentsRect().intersected(event->rect()));
  const QPalette& colours = palette();
  painter.setPen(colours.color(QPalette::Text));

  const qsizetype selectionStart = std::min(caret_, anchor_);
  const qsizetype selectionEnd = std::max(caret_, anchor_);
  const Line caretLine = LineOf(caret_);
  const bool drawCaret = caretShown_ && hasFocus();
  Line line = TopLine();
  for (int row = 0;; ++row) {
    const int y = area.top() + row * lineHeight_;
    if (y >= contentsRect().bottom() || y > event->rect().bottom()) break;
    // Rows wholly above the dirty area are walked but not laid out, so a caret blink lays out only
    // the caret's line.
    if (y + lineHeight_ > event->rect().top()) {
      QTextLayout& layout = LayoutOf(line);
      const qsizetype start = lines_.AbsoluteStart(line);
      const qsizetype end = start + (line.end - line.start);
      QList<QTextLayout::FormatRange> selections;
      if (selectionStart < end && selectionEnd > start) {
        QTextLayout::FormatRange range;
        // The selection is cut to the line and made relative to it: a selection from 5 to 20 on a
        // line from 10 to 16 gives start 0 and length 6.
        range.start = static_cast<int>(std::max(selectionStart, start) - start);
        range.length = static_cast<int>(std::min(selectionEnd, end) - start) - range.start;
        range.format.setBackground(colours.brush(QPalette::Highlight));
        range.format.setForeground(colours.brush(QPalette::HighlightedText));
        selections.push_back(range);
      }
      const QTextLine textLine = layout.lineAt(0);
      // Each layout is placed so that its baseline falls at y + ascent_. Lines whose fonts have
      // different ascents therefore share one baseline per row.
      const QPointF at(area.left(), y + ascent_ - textLine.ascent());
      layout.draw(&painter, at, selections);
      if (drawCaret && line.paragraph == caretLine.paragraph && line.start == caretLine.start) {
        const int x = area.left() + static_cast<int>(std::floor(XOf(line, caret_)));
        painter.fillRect(QRect(x, y, 1, lineHeight_), colours.color(QPalette::Text));
      }
      // Where a drag over the box would drop its text.
      if (dropCaret_ >= start && dropCaret_ <= end && LineOf(dropCaret_).start == line.start &&
          LineOf(dropCaret_).paragraph == line.paragraph) {
        const int x = area.left() + static_cast<int>(std::floor(XOf(line, dropCaret_)));
        painter.fillRect(QRect(x, y, 1, lineHeight_), colours.color(QPalette::Text));
      }
    }
    if (!lines_.NextLine(line)) break;
  }
}

void TextBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  SyncWidth();
  // After a rewrap, the top offset is moved to the start of the line that now contains it.
  topStart_ = lines_.LineInParagraph(topParagraph_, topStart_).start;
}

void TextBox::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) ResetLayout();
  if (event->type() == QEvent::PaletteChange) update();
}

void TextBox::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  RestartBlinking();
  update();
}

void TextBox::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  blink_.stop();
  caretShown_ = false;
  update();
}

void TextBox::RestartBlinking() {
  caretShown_ = true;
  // The flash time is a whole on-and-off cycle, so each phase lasts half of it. Under 2 ms,
  // including 0 for no blinking, the caret stays shown.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash >= 2) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
}

void TextBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() == wrapAhead_.timerId()) {
    // Each tick finds one slice of lines, and ticks go on until WrapAhead returns true.
    if (lines_.WrapAhead()) wrapAhead_.stop();
    return;
  }
  if (event->timerId() == autoScroll_.timerId()) {
    // A drag resting past the top or bottom edge keeps scrolling.
    const QRect area = TextArea();
    // A drag past an edge scrolls one line each tick; once the mouse is back inside the area, the
    // timer stops.
    if (lastMousePoint_.y() < area.top()) {
      ScrollLines(-1);
    } else if (lastMousePoint_.y() > area.bottom()) {
      ScrollLines(1);
    } else {
      autoScroll_.stop();
      return;
    }
    ExtendSelectionTo(lastMousePoint_);
    return;
  }
  if (event->timerId() == tripleClick_.timerId()) {
    tripleClick_.stop();
    return;
  }
  // Timers this widget does not own go to QFrame.
  if (event->timerId() != blink_.timerId()) {
    QFrame::timerEvent(event);
    return;
  }
  // Only the caret's rectangle is repainted, so a blink touches one line.
  caretShown_ = !caretShown_;
  update(CaretRect());  // the caret's own rectangle and nothing else
}

}  // namespace ui

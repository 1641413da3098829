// The box's editing: keys, mouse, clipboard, undo, input methods and the
// context menu.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/text_box/text_box.h"
#include "ui/text_box/text_navigation.h"

namespace ui {
namespace {

bool IsRedo(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return key.matches(QKeySequence::Redo) ||
         (key.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
         (key.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

// Which keys type their text, as in Qt's own boxes: format characters
// (ZWNJ, which a Persian layout gives for Shift+Space, ZWJ, LRM, RLM) even
// with Ctrl, since some systems type them with Ctrl+Shift; otherwise no Ctrl
// or Ctrl+Shift (AltGr, which is Ctrl+Alt, types), and a printable, private
// use or astral first character.
bool IsTypedText(const QKeyEvent& key) {
  const QString text = key.text();
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  if (first.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
    return false;
  }
  return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
         (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

// Drag scrolling steps a line this often while the mouse rests past an edge.
constexpr int kAutoScrollMs = 50;

int ToAccessibleOffset(qsizetype position) {
  return static_cast<int>(std::min<qsizetype>(position, std::numeric_limits<int>::max()));
}

}  // namespace

// ---- text ---------------------------------------------------------------------

void TextBox::SetPlainText(QString text) {
  // An input method that was composing here works on positions that are
  // gone: it starts afresh.
  if (!preedit_.isEmpty() && hasFocus()) QGuiApplication::inputMethod()->reset();
  preeditLayout_.reset();
  const QString before = QAccessible::isActive() ? store_.Text() : QString();
  document_.SetText(std::move(text));
  lines_.Clear();
  ForgetLayouts();
  preedit_.clear();
  caret_ = anchor_ = 0;
  topParagraph_ = 0;
  topStart_ = 0;
  goalX_ = -1;
  announcedAnchor_ = announcedCaret_ = 0;
  ForgetClickedUnits();  // a new text has no double-clicked word
  AnnounceTextChange(0, before, store_.Text());
  wrapAhead_.start(0, this);
  update();
  emit textChanged();
  emit cursorPositionChanged();
  emit selectionChanged();
  updateMicroFocus();
}

QString TextBox::TextRange(qsizetype start, qsizetype end) const {
  start = std::clamp<qsizetype>(start, 0, store_.Size());
  end = std::clamp<qsizetype>(end, start, store_.Size());
  return store_.Text().mid(start, end - start);
}

QString TextBox::SelectedText() const {
  return TextRange(std::min(caret_, anchor_), std::max(caret_, anchor_));
}

void TextBox::SetSelection(qsizetype anchor, qsizetype caret) {
  // Positions from outside may fall anywhere: never inside a surrogate pair.
  anchor_ = CodePointStart(store_, anchor);
  caret_ = CodePointStart(store_, caret);
  goalX_ = -1;
  CaretMoved();
}

void TextBox::SelectAll() {
  SetSelection(0, store_.Size());
  OfferSelectionToX11();
}

std::optional<TextDocument::Change> TextBox::ReplaceRange(qsizetype start, qsizetype end,
                                                          const QString& text) {
  return Replace(start, end, text, Step::kOwn);
}

std::optional<TextDocument::Change> TextBox::Replace(qsizetype start, qsizetype end,
                                                     const QString& text, Step step,
                                                     qsizetype caretBefore) {
  start = CodePointStart(store_, start);
  end = std::max(start, CodePointStart(store_, end));
  if (start == end && text.isEmpty()) return std::nullopt;
  const TextDocument::Change change = document_.Replace(start, end, text, step, caretBefore);
  AfterChange(change);
  caret_ = anchor_ = change.position + change.inserted.size();
  ShowCaretAfterChange();
  return change;
}

// Everything the view keeps that a change of the text may have moved: the
// lines from the edit on, the laid-out lines, the top line.
void TextBox::AfterChange(const TextDocument::Change& change) {
  const qsizetype oldTopParagraph = topParagraph_;
  const qsizetype removedBreaks = change.removed.count(u'\n');
  const qsizetype addedBreaks = change.inserted.count(u'\n');
  lines_.ForgetAfterEdit(change.position, change.removed.size(), change.inserted.size(),
                         removedBreaks, addedBreaks);
  ForgetLayouts();
  // The top line stays where it was, or on the line its text moved to.
  const qsizetype edited = store_.ParagraphAt(change.position);
  if (oldTopParagraph > edited + removedBreaks) {
    topParagraph_ = oldTopParagraph + addedBreaks - removedBreaks;
  } else if (oldTopParagraph > edited) {
    topParagraph_ = edited;
    topStart_ = change.position - store_.ParagraphStart(edited);
  }
  const qsizetype size = store_.Paragraph(topParagraph_).size();
  topStart_ = lines_.LineInParagraph(topParagraph_, std::min(topStart_, size)).start;
  AnnounceTextChange(change.position, change.removed, change.inserted);
  wrapAhead_.start(0, this);
  // The word and paragraph a double or triple click chose move with the
  // text around them; a change over them leaves nothing to extend by.
  for (Range* range : {&clickedWord_, &clickedParagraph_}) {
    *range = {change.Follow(range->start), change.Follow(range->end)};
  }
}

void TextBox::ShowCaretAfterChange() {
  anchor_ = std::clamp<qsizetype>(anchor_, 0, store_.Size());
  caret_ = std::clamp<qsizetype>(caret_, 0, store_.Size());
  emit textChanged();
  goalX_ = -1;
  CaretMoved();
}

void TextBox::MoveCaret(qsizetype position, Move move) {
  const qsizetype oldCaret = caret_;
  const qsizetype oldAnchor = anchor_;
  caret_ = std::clamp<qsizetype>(position, 0, store_.Size());
  if (move == Move::kMoveAnchor) anchor_ = caret_;
  if (caret_ != oldCaret || anchor_ != oldAnchor) CaretMoved();
}

void TextBox::CaretMoved() {
  if (!keepView_) EnsureVisible(caret_);
  RestartBlinking();
  update();
  emit cursorPositionChanged();
  emit selectionChanged();
  updateMicroFocus();
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, ToAccessibleOffset(caret_));
    QAccessible::updateAccessibility(&moved);
    // A screen reader hears of every change of a selection, as each
    // Shift+arrow grows or shrinks it, and of a selection's end.
    const bool had = announcedAnchor_ != announcedCaret_;
    const bool changed = caret_ != announcedCaret_ || anchor_ != announcedAnchor_;
    if (changed && (had != HasSelection() || HasSelection())) {
      QAccessibleTextSelectionEvent selected(this, ToAccessibleOffset(anchor_),
                                             ToAccessibleOffset(caret_));
      QAccessible::updateAccessibility(&selected);
    }
  }
  announcedAnchor_ = anchor_;
  announcedCaret_ = caret_;
}

void TextBox::AnnounceTextChange(qsizetype position, const QString& removed,
                                 const QString& inserted) {
  if (!QAccessible::isActive()) return;
  const int at = ToAccessibleOffset(position);
  if (removed.isEmpty()) {
    QAccessibleTextInsertEvent changed(this, at, inserted);
    QAccessible::updateAccessibility(&changed);
  } else if (inserted.isEmpty()) {
    QAccessibleTextRemoveEvent changed(this, at, removed);
    QAccessible::updateAccessibility(&changed);
  } else {
    QAccessibleTextUpdateEvent changed(this, at, removed, inserted);
    QAccessible::updateAccessibility(&changed);
  }
}

void TextBox::InsertTyped(const QString& text) {
  Replace(std::min(caret_, anchor_), std::max(caret_, anchor_), text, Step::kTyping);
}

void TextBox::DeleteSelection() {
  Replace(std::min(caret_, anchor_), std::max(caret_, anchor_), QString(), Step::kOwn);
}

// ---- clipboard and undo ----------------------------------------------------------

void TextBox::Copy() {
  if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void TextBox::Cut() {
  if (!HasSelection()) return;
  Copy();
  DeleteSelection();
}

void TextBox::Paste() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // A paste is a step of its own: it neither joins the typing before it nor
  // the typing after it.
  Replace(std::min(caret_, anchor_), std::max(caret_, anchor_), text, Step::kOwn);
}

void TextBox::OfferSelectionToX11() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (HasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(SelectedText(), QClipboard::Selection);
  }
}

void TextBox::Undo() {
  Replay(document_.Undo());
}

void TextBox::Redo() {
  Replay(document_.Redo());
}

void TextBox::Replay(const TextDocument::Replay& replay) {
  if (replay.changes.empty()) return;
  for (const TextDocument::Change& change : replay.changes) AfterChange(change);
  anchor_ = caret_ = replay.caret;
  ShowCaretAfterChange();
}

// ---- boundaries -------------------------------------------------------------------

void TextBox::SelectWordAt(qsizetype position) {
  const auto [start, end] = WordAt(store_, position);
  SetSelection(start, end);
}

// The position `lines` lines up or down from the caret, at the column that
// vertical moves keep.
qsizetype TextBox::VerticalTarget(int lines) {
  Line line = LineOf(caret_);
  if (goalX_ < 0) goalX_ = XOf(line, caret_);
  int moved = 0;
  for (; moved < std::abs(lines); ++moved) {
    if (!(lines > 0 ? lines_.NextLine(line) : lines_.PreviousLine(line))) break;
  }
  if (moved == 0) return -1;  // at the first or last line: nothing moves, as in Qt's boxes
  return PositionInLine(line, goalX_);
}

// ---- keys -------------------------------------------------------------------------

bool TextBox::HandleMovementKey(QKeyEvent& event) {
  enum Kind {
    kChar,
    kCharBack,
    kWord,
    kWordBack,
    kLine,
    kLineBack,
    kPage,
    kPageBack,
    kHome,
    kEnd,
    kStart,
    kFinish
  };
  struct Binding {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    Kind kind;
  };
  static constexpr std::array<Binding, 12> kBindings{{
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, kChar},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, kCharBack},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, kWord},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, kWordBack},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, kLine},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, kLineBack},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, kPage},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, kPageBack},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, kHome},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, kEnd},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, kStart},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, kFinish},
  }};
  if (event.matches(QKeySequence::SelectAll)) {
    SelectAll();
    return true;
  }
  const Binding* found = nullptr;
  bool select = false;
  for (const Binding& binding : kBindings) {
    if (event.matches(binding.move) || event.matches(binding.select)) {
      found = &binding;
      select = event.matches(binding.select);
      break;
    }
  }
  if (found == nullptr) return false;
  const Move move = select ? Move::kKeepAnchor : Move::kMoveAnchor;
  const qreal goal = goalX_;
  qsizetype target = caret_;
  switch (found->kind) {
    case kChar:
      target =
          !select && HasSelection() ? std::max(caret_, anchor_) : NextCharacter(store_, caret_);
      break;
    case kCharBack:
      target =
          !select && HasSelection() ? std::min(caret_, anchor_) : PreviousCharacter(store_, caret_);
      break;
    case kWord:
      target = NextWord(store_, caret_);
      break;
    case kWordBack:
      target = PreviousWord(store_, caret_);
      break;
    case kLine:
    case kLineBack: {
      const bool down = found->kind == kLine;
      // Selecting from the last line on down goes to the end, from the first
      // line on up to the start; a plain move there stays, as in Qt's boxes.
      Line line = LineOf(caret_);
      const bool edge = down ? !lines_.NextLine(line) : !lines_.PreviousLine(line);
      if (select && edge) {
        target = down ? store_.Size() : 0;
      } else {
        target = VerticalTarget(down ? 1 : -1);
      }
      break;
    }
    case kPage:
    case kPageBack: {
      // The caret moves a page and the view with it, so the caret keeps its
      // row on the screen.
      const bool down = found->kind == kPage;
      const int rows = VisibleLineCount();
      const Line caretLine = LineOf(caret_);
      Line top = TopLine();
      int row = 0;
      for (Line line = top; row < rows; ++row) {
        if (line.paragraph == caretLine.paragraph && line.start == caretLine.start) break;
        if (!lines_.NextLine(line)) row = rows - 1;
      }
      if (row >= rows) row = 0;
      target = VerticalTarget(down ? rows : -rows);
      Line newTop = LineOf(target < 0 ? caret_ : target);
      for (int i = 0; i < row && lines_.PreviousLine(newTop); ++i) {
      }
      topParagraph_ = newTop.paragraph;
      topStart_ = newTop.start;
      break;
    }
    case kHome:
    case kEnd: {
      const auto [start, end] = ShownLineAt(caret_);
      target = found->kind == kHome ? start : end;
      break;
    }
    case kStart:
      target = 0;
      break;
    case kFinish:
      target = store_.Size();
      break;
  }
  const bool vertical = found->kind >= kLine && found->kind <= kPageBack;
  if (target < 0) {  // a vertical move at the edge: the selection stays too
    update();
    return true;
  }
  MoveCaret(target, move);
  goalX_ = vertical ? (goal >= 0 ? goal : goalX_) : -1;
  update();
  if (select) OfferSelectionToX11();
  return true;
}

bool TextBox::HandleEditingKey(QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (event.matches(QKeySequence::Undo)) {
    Undo();
  } else if (IsRedo(event)) {
    Redo();
  } else if (event.matches(QKeySequence::Copy)) {
    Copy();
  } else if (event.matches(QKeySequence::Cut)) {
    Cut();
  } else if (event.matches(QKeySequence::Paste)) {
    Paste();
  } else if (event.matches(QKeySequence::DeleteStartOfWord)) {
    if (HasSelection()) {
      DeleteSelection();
    } else {
      Replace(PreviousWord(store_, caret_), caret_, QString(), Step::kOwn);
    }
  } else if (event.matches(QKeySequence::DeleteEndOfWord)) {
    if (HasSelection()) {
      DeleteSelection();
    } else {
      Replace(caret_, NextWord(store_, caret_), QString(), Step::kOwn);
    }
  } else if (event.key() == Qt::Key_Backspace && !(modifiers & Qt::ControlModifier)) {
    if (HasSelection()) {
      DeleteSelection();
    } else if (caret_ > 0) {
      // One code point back, so a wrong combining mark can be taken off
      // alone, as in Qt's boxes.
      Replace(PreviousCodePoint(store_, caret_), caret_, QString(), Step::kErasing);
    }
  } else if (event.matches(QKeySequence::Delete)) {
    if (HasSelection()) {
      DeleteSelection();
    } else {
      Replace(caret_, NextCharacter(store_, caret_), QString(), Step::kErasing);
    }
  } else if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // A new line is a step of its own.
    Replace(std::min(caret_, anchor_), std::max(caret_, anchor_), QStringLiteral("\n"), Step::kOwn);
  } else {
    return false;
  }
  return true;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
  if (HandleMovementKey(*event) || HandleEditingKey(*event)) {
    event->accept();
    return;
  }
  if (IsTypedText(*event)) {
    InsertTyped(event->text());
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

bool TextBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The box's own keys win over shortcuts of the window or the program.
    auto* key = static_cast<QKeyEvent*>(event);
    static constexpr std::array<QKeySequence::StandardKey, 9> kOwn{
        QKeySequence::Copy,           QKeySequence::Cut,
        QKeySequence::Paste,          QKeySequence::Undo,
        QKeySequence::Redo,           QKeySequence::SelectAll,
        QKeySequence::Delete,         QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord};
    const bool own = std::any_of(kOwn.begin(), kOwn.end(),
                                 [key](QKeySequence::StandardKey k) { return key->matches(k); });
    if (own || IsRedo(*key) || IsTypedText(*key)) {
      event->accept();
      return true;
    }
  }
  return QFrame::event(event);
}

// ---- mouse ------------------------------------------------------------------------

void TextBox::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A click ends a composition: the input method commits what it has, so
  // nothing it holds is lost and it never works on stale positions.
  if (!preedit_.isEmpty()) {
    QGuiApplication::inputMethod()->commit();
    if (!preedit_.isEmpty()) {
      preedit_.clear();
      preeditLayout_.reset();
    }
  }
  const qsizetype position = PositionAt(point);
  lastMousePoint_ = pressPoint_ = point;
  mightDrag_ = false;
  if (event->button() == Qt::LeftButton) {
    goalX_ = -1;
    mousePressed_ = true;
    const bool shift = event->modifiers() == Qt::ShiftModifier;
    if (tripleClick_.isActive() &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
      // A third click selects the paragraph with its line break.
      tripleClick_.stop();
      clickedParagraph_ = ParagraphWithBreak(store_.ParagraphAt(position));
      SetSelection(clickedParagraph_.start, clickedParagraph_.end);
      OfferSelectionToX11();
    } else if (shift) {
      if (!clickedParagraph_.IsEmpty()) {
        ExtendByParagraphs(position);
      } else if (!clickedWord_.IsEmpty()) {
        ExtendByWords(position, point.x() - TextArea().left());
      } else {
        MoveCaret(position, Move::kKeepAnchor);
      }
    } else if (HasSelection() && position >= std::min(caret_, anchor_) &&
               position <= std::max(caret_, anchor_)) {
      mightDrag_ = true;  // the selection may be dragged away
    } else {
      ForgetClickedUnits();
      MoveCaret(position, Move::kMoveAnchor);
    }
    event->accept();
  } else if (event->button() == Qt::MiddleButton) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
      const QString text = clipboard->text(QClipboard::Selection);
      MoveCaret(position, Move::kMoveAnchor);
      if (!text.isEmpty()) Replace(caret_, caret_, text, Step::kOwn);
    }
    event->accept();
  } else {
    QFrame::mousePressEvent(event);
  }
}

void TextBox::ForgetClickedUnits() {
  clickedWord_ = {};
  clickedParagraph_ = {};
}

// Extends the selection to the point: by characters, or by the whole words
// or paragraphs that a double or a triple click chose.
void TextBox::ExtendSelectionTo(QPoint point) {
  const QScopedValueRollback keep(keepView_, true);
  const QRect area = TextArea();
  point.setY(
      std::clamp(point.y(), area.top(), area.top() + (VisibleLineCount() - 1) * lineHeight_));
  const qsizetype position = PositionAt(point);
  if (!clickedParagraph_.IsEmpty()) {
    ExtendByParagraphs(position);
  } else if (!clickedWord_.IsEmpty()) {
    ExtendByWords(position, point.x() - area.left());
  } else if (mousePressed_) {
    MoveCaret(position, Move::kKeepAnchor);
  }
}

// As Qt's boxes do it: inside the first word the selection is that word;
// over another word on one line, it runs from the far end of the first word
// to whichever end of the word under the mouse is nearer.
void TextBox::ExtendByWords(qsizetype position, qreal x) {
  if (position >= clickedWord_.start && position <= clickedWord_.end) {
    SetSelection(clickedWord_.start, clickedWord_.end);
    return;
  }
  const auto [wordStart, wordEnd] = WordAt(store_, position);
  // At a paragraph's start, or at its end after white space, there is no
  // word to reach; a word starting right at the mouse is reached.
  const qsizetype paragraph = store_.ParagraphAt(position);
  const bool paragraphEdge =
      position == store_.ParagraphStart(paragraph) || position == store_.ParagraphEnd(paragraph);
  if ((wordStart == position && paragraphEdge) || wordEnd == wordStart) return;
  const Line line = LineOf(wordStart);
  if (!LineOf(wordEnd).SameAs(line)) return;
  const qreal startX = XOf(line, wordStart);
  const qreal endX = XOf(line, wordEnd);
  if (x < startX || x > endX) return;
  const qsizetype anchor = position < clickedWord_.start ? clickedWord_.end : clickedWord_.start;
  SetSelection(anchor, x - startX < endX - x ? wordStart : wordEnd);
}

void TextBox::ExtendByParagraphs(qsizetype position) {
  if (position >= clickedParagraph_.start && position <= clickedParagraph_.end) {
    SetSelection(clickedParagraph_.start, clickedParagraph_.end);
    return;
  }
  const Range reached = ParagraphWithBreak(store_.ParagraphAt(position));
  if (position < clickedParagraph_.start) {
    SetSelection(clickedParagraph_.end, reached.start);
  } else {
    SetSelection(clickedParagraph_.start, reached.end);
  }
}

// A paragraph as a triple click takes it: with its line break, if it has one.
TextBox::Range TextBox::ParagraphWithBreak(qsizetype paragraph) const {
  return {store_.ParagraphStart(paragraph),
          std::min(store_.Size(), store_.ParagraphEnd(paragraph) + 1)};
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  lastMousePoint_ = point;
  if (!(event->buttons() & Qt::LeftButton)) {
    QFrame::mouseMoveEvent(event);
    return;
  }
  if (mightDrag_) {
    if ((point - pressPoint_).manhattanLength() > QApplication::startDragDistance()) {
      mightDrag_ = false;
      mousePressed_ = false;
      StartDrag();
    }
    return;
  }
  if (!mousePressed_ && clickedWord_.IsEmpty() && clickedParagraph_.IsEmpty()) return;
  const QRect area = TextArea();
  const bool outside = point.y() < area.top() || point.y() > area.bottom();
  if (outside && !autoScroll_.isActive()) {
    ScrollLines(point.y() < area.top() ? -1 : 1);
    autoScroll_.start(kAutoScrollMs, this);
  } else if (!outside) {
    autoScroll_.stop();
  }
  ExtendSelectionTo(point);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
  autoScroll_.stop();
  if (event->button() != Qt::LeftButton) {
    QFrame::mouseReleaseEvent(event);
    return;
  }
  if (mightDrag_) {
    // A click inside the selection that never became a drag.
    mightDrag_ = false;
    ForgetClickedUnits();
    MoveCaret(PositionAt(event->position().toPoint()), Move::kMoveAnchor);
  }
  mousePressed_ = false;
  OfferSelectionToX11();
  event->accept();
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mouseDoubleClickEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  const qsizetype position = PositionAt(point);
  const QScopedValueRollback keep(keepView_, true);  // the word's end may lie below
  ForgetClickedUnits();
  MoveCaret(position, Move::kMoveAnchor);
  const Line line = LineOf(position);
  if (line.end > line.start) SelectWordAt(position);
  clickedWord_ = {std::min(caret_, anchor_), std::max(caret_, anchor_)};
  doubleClickPoint_ = point;
  tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
  OfferSelectionToX11();
  event->accept();
}

void TextBox::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A sideways turn has nothing to scroll: the lines wrap.
  if (std::abs(qint64{delta.x()}) > std::abs(qint64{delta.y()})) {
    event->ignore();
    return;
  }
  const double turn = delta.y() / 120.0;  // notches, up positive
  const int page = VisibleLineCount();
  double lines = 0;
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
    lines = std::clamp(std::trunc(turn * page), -double(page), double(page));
    wheelRemainder_ = 0;
  } else {
    // A touchpad sends many small turns: they add up, the rest kept for the
    // next one, so eight eighths of a notch scroll as one notch does. The
    // sums are in floating point, so no delta can overflow.
    const double step = turn * QApplication::wheelScrollLines();
    if (wheelRemainder_ * step < 0) wheelRemainder_ = 0;  // a change of direction
    wheelRemainder_ += step;
    lines = std::clamp(std::trunc(wheelRemainder_), -double(page), double(page));
    wheelRemainder_ -= std::trunc(wheelRemainder_);
  }
  if (lines != 0) ScrollLines(-static_cast<int>(lines));
  event->accept();
}

// ---- drag and drop ----------------------------------------------------------------

void TextBox::StartDrag() {
  const qsizetype from = std::min(caret_, anchor_);
  const qsizetype to = std::max(caret_, anchor_);
  auto* data = new QMimeData;
  data->setText(SelectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // Moved out to another program or box: the text leaves this one. A move
  // inside the box was done by the drop itself.
  if (action == Qt::MoveAction && drag->target() != this && from == std::min(caret_, anchor_) &&
      to == std::max(caret_, anchor_)) {
    DeleteSelection();
  }
}

void TextBox::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  dropCaret_ = -1;
}

void TextBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  const qsizetype position = PositionAt(event->position().toPoint());
  if (position != dropCaret_) {
    dropCaret_ = position;
    EnsureVisible(position);
    update();
  }
  event->acceptProposedAction();
}

void TextBox::dragLeaveEvent(QDragLeaveEvent* event) {
  dropCaret_ = -1;
  update();
  QFrame::dragLeaveEvent(event);
}

void TextBox::dropEvent(QDropEvent* event) {
  dropCaret_ = -1;
  const QString text = event->mimeData()->text();
  if (text.isEmpty()) {
    event->ignore();
    update();
    return;
  }
  qsizetype position = PositionAt(event->position().toPoint());
  const qsizetype from = std::min(caret_, anchor_);
  const qsizetype to = std::max(caret_, anchor_);
  const bool fromHere = event->source() == this;
  Qt::DropAction action = event->proposedAction();
  if (fromHere && (event->modifiers() & Qt::ControlModifier)) action = Qt::CopyAction;
  if (fromHere && HasSelection() && position >= from && position <= to) {
    // Dropped onto itself: nothing moves.
    SetSelection(to, to);
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    return;
  }
  if (fromHere && action == Qt::MoveAction && HasSelection()) {
    // A move within the box: out of the old place and in at the new one, as
    // one undo step.
    const bool after = position > to;
    Replace(from, to, QString(), Step::kOwn);
    if (after) position -= to - from;
    SetSelection(position, position);
    Replace(position, position, text, Step::kJoinsPrevious);
  } else {
    SetSelection(position, position);
    Replace(position, position, text, Step::kOwn);
  }
  event->setDropAction(action);
  event->accept();
  setFocus(Qt::MouseFocusReason);
}

// ---- context menu -----------------------------------------------------------------

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
  // Qt's own wording in the context of Qt's text boxes, so the translation
  // that is loaded shows it in Chinese.
  auto label = [](const char* text, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate("QWidgetTextControl", text);
    if (!QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus)) {
      const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
      if (!keys.isEmpty()) shown += u'\t' + keys;
    }
    return shown;
  };
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("qt_edit_menu"));
  QAction* action = menu.addAction(label("&Undo", QKeySequence::Undo), this, &TextBox::Undo);
  action->setEnabled(IsUndoAvailable());
  action = menu.addAction(label("&Redo", QKeySequence::Redo), this, &TextBox::Redo);
  action->setEnabled(IsRedoAvailable());
  menu.addSeparator();
  action = menu.addAction(label("Cu&t", QKeySequence::Cut), this, &TextBox::Cut);
  action->setEnabled(HasSelection());
  action = menu.addAction(label("&Copy", QKeySequence::Copy), this, &TextBox::Copy);
  action->setEnabled(HasSelection());
  action = menu.addAction(label("&Paste", QKeySequence::Paste), this, &TextBox::Paste);
  action->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
  action = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                          &TextBox::DeleteSelection);
  action->setEnabled(HasSelection());
  menu.addSeparator();
  action = menu.addAction(label("Select All", QKeySequence::SelectAll), this, &TextBox::SelectAll);
  action->setEnabled(store_.Size() > 0);
  menu.exec(event->globalPos());
}

// ---- input methods ----------------------------------------------------------------

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
  // Positions in the event are relative to the surrogate text handed out
  // before it, so its start is taken before anything changes.
  const qsizetype frame = SurroundingStart();
  const QString commit = event->commitString();
  const QString preedit = event->preeditString();
  const bool input = !commit.isEmpty() || preedit != preedit_ || event->replacementLength() > 0;
  bool removedSelection = false;
  const qsizetype caretBefore = caret_;
  if (input && HasSelection()) {
    Replace(std::min(caret_, anchor_), std::max(caret_, anchor_), QString(), Step::kOwn,
            caretBefore);
    removedSelection = true;
  }
  if (!commit.isEmpty() || event->replacementLength() > 0) {
    // A commit is a step of its own (with the selection it replaced); its
    // replacement range counts from the caret, also when it is empty.
    const qsizetype caret = caret_;
    const qsizetype start = CodePointStart(store_, caret + event->replacementStart());
    const qsizetype end =
        std::max(start, CodePointStart(store_, start + std::max(0, event->replacementLength())));
    // The caret stays with the text around it: after the commit when it
    // stood in or at the replaced range, where it was when before it.
    if (const auto change =
            Replace(start, end, commit, removedSelection ? Step::kJoinsPrevious : Step::kOwn,
                    caretBefore)) {
      SetSelection(change->Follow(caret), change->Follow(caret));
    }
  }
  if (preedit != preedit_) preeditLayout_.reset();
  preedit_ = preedit;
  preeditCursor_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) {
      preeditCursor_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
    } else if (attribute.type == QInputMethodEvent::Selection) {
      SetSelection(frame + attribute.start, frame + attribute.start + attribute.length);
    }
  }
  RestartBlinking();
  update();
  updateMicroFocus();
  event->accept();
}

// The surrounding text is the caret's paragraph, or a stretch of it around
// the caret when the paragraph is long.
constexpr qsizetype kSurroundingReach = 1024;

qsizetype TextBox::SurroundingStart() const {
  const qsizetype start = store_.ParagraphStart(store_.ParagraphAt(caret_));
  return CodePointStart(store_, std::max(start, caret_ - kSurroundingReach));
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  const qsizetype from = SurroundingStart();
  const qsizetype to = CodePointStart(
      store_,
      std::min(store_.ParagraphEnd(store_.ParagraphAt(caret_)), caret_ + kSurroundingReach));
  const auto relative = [from, to](qsizetype position) {
    return static_cast<int>(std::clamp(position, from, to) - from);
  };
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
      return const_cast<TextBox*>(this)->CaretRect();
    case Qt::ImFont:
      return TextFont();
    case Qt::ImCursorPosition:
      return relative(caret_);
    case Qt::ImAnchorPosition:
      return relative(anchor_);
    case Qt::ImSurroundingText:
      return TextRange(from, to);
    case Qt::ImCurrentSelection:
      return SelectedText();
    case Qt::ImAbsolutePosition:
      return static_cast<qlonglong>(caret_);
    case Qt::ImTextBeforeCursor:
      return TextRange(from, caret_);
    case Qt::ImTextAfterCursor:
      return TextRange(caret_, to);
    case Qt::ImMaximumTextLength:
      return QVariant();
    case Qt::ImHints:
      return static_cast<int>(inputMethodHints() | Qt::ImhMultiLine);
    case Qt::ImReadOnly:
      return false;
    default:
      return QFrame::inputMethodQuery(query);
  }
}

}  // namespace ui

// The window's multi-line edit box, whose cost follows what is on the screen
// rather than the length of its text.
//
// Design, in four parts, as Qt separates its text controls from their
// widgets:
// - TextDocument (ui/text_box/text_document.h), no widget: the text in a TextStore
//   (one QString with LF line breaks and the start of every paragraph; an
//   edit is one insert or remove, a memmove, and a shift of later starts)
//   and the undo and redo history.
// - LineCache (ui/text_box/line_cache.h): the lines each paragraph shows, found by a
//   LineWrapper lazily and only as far as someone asks, and kept across
//   edits wherever an edit cannot have moved them.
// - Navigation (ui/text_box/text_navigation.h): where the caret may stop and where
//   each move takes it, from stretches of a paragraph, never splitting a
//   character.
// - The widget (this file): the view, painting, keys, mouse, drag and drop,
//   input methods, the blink and what screen readers are told.
//
// The view is the paragraph and line start at the top of the box; there is
// no scroll bar, so no line number or total height is ever needed. Moving
// the view or the caret walks lines from a known one. Only the visible lines
// are laid out for painting, each by its own small QTextLayout (kept while
// the text and width stay as they are), so shaped text, selection, the
// caret's position and the input method's preedit all come from Qt. While
// the program is idle after a change, the last paragraph's lines are found
// ahead in slices of a millisecond or so, for Ctrl+End. The caret blinks by
// repainting its own rectangle, which touches one line.
//
// Its calls are named as the rest of the program names its functions; only
// the QWidget handlers it overrides and its signals keep Qt's names.
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QTextLayout>
#include <QTextOption>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/text_box/line_cache.h"
#include "ui/text_box/text_document.h"
#include "ui/text_box/text_store.h"

namespace ui {

class TextBox : public QFrame {
  Q_OBJECT

 public:
  explicit TextBox(QTextOption::WrapMode wrap, QWidget* parent = nullptr);
  ~TextBox() override;

  // The whole text, each line break as LF.
  QString PlainText() const { return store_.Text(); }
  // Replaces the whole text; the caret goes to the start and undo forgets.
  void SetPlainText(QString text);
  void Clear() { SetPlainText(QString()); }
  QTextOption::WrapMode WordWrapMode() const { return lines_.Mode(); }
  qsizetype TextSize() const { return store_.Size(); }
  const TextStore& Store() const { return store_; }
  QString TextRange(qsizetype start, qsizetype end) const;

  qsizetype CaretPosition() const { return caret_; }
  qsizetype AnchorPosition() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  QString SelectedText() const;
  // The caret goes to caret, the selection runs from anchor to it.
  void SetSelection(qsizetype anchor, qsizetype caret);
  void SelectAll();
  // Replaces the characters from start to end with text, as one undo step.
  // Returns the change, or nothing when the text stayed as it was.
  std::optional<TextDocument::Change> ReplaceRange(qsizetype start, qsizetype end,
                                                   const QString& text);

  void Cut();
  void Copy();
  void Paste();
  void Undo();
  void Redo();
  bool IsUndoAvailable() const { return document_.IsUndoAvailable(); }
  bool IsRedoAvailable() const { return document_.IsRedoAvailable(); }

  // The width that lines wrap at, and the font they are measured in.
  qreal LineWidth() const { return lines_.Width(); }
  const QFont& TextFont() const { return lines_.Font(); }
  // The starts of the lines that a paragraph shows, from its start.
  std::vector<qsizetype> LineStarts(qsizetype paragraph);
  // The text position at the top left of the view.
  qsizetype FirstVisiblePosition() const;
  QRect CaretRect();
  // The rectangle of the character at position, empty when it is not shown.
  QRect CharacterRect(qsizetype position);
  // The text position nearest to point, in the box's coordinates.
  qsizetype PositionAt(QPoint point);
  // Scrolls as little as needed to show position.
  void EnsureVisible(qsizetype position);
  // The shown line around position: its start, and its end as End finds it
  // (before the space that a line wrapped at, never past the line break).
  std::pair<qsizetype, qsizetype> ShownLineAt(qsizetype position);

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  void textChanged();
  void selectionChanged();
  void cursorPositionChanged();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using Step = TextDocument::Step;
  struct CachedLayout {
    qsizetype start;
    qsizetype length;
    QTextLayout layout;
  };
  enum class Move { kKeepAnchor, kMoveAnchor };

  // Lines.
  Line LineOf(qsizetype position);
  Line TopLine();
  int VisibleLineCount() const;
  QRect TextArea() const;
  QTextLayout& LayoutOf(const Line& line);
  std::unique_ptr<CachedLayout> MakeLayout(qsizetype start, qsizetype length,
                                           bool withPreedit) const;
  qreal XOf(const Line& line, qsizetype position);
  qsizetype PositionInLine(const Line& line, qreal x);
  void ResetLayout();
  void ForgetLayouts();
  bool UpdateWidth();
  void SyncWidth();

  // Editing.
  // Replaces a range as one step of the given kind, the caret after it;
  // returns whether the text changed.
  std::optional<TextDocument::Change> Replace(qsizetype start, qsizetype end, const QString& text,
                                              Step step, qsizetype caretBefore = -1);
  void AfterChange(const TextDocument::Change& change);
  void ShowCaretAfterChange();
  void Replay(const TextDocument::Replay& replay);
  void MoveCaret(qsizetype position, Move move);
  void CaretMoved();
  void InsertTyped(const QString& text);
  void DeleteSelection();
  void OfferSelectionToX11();
  bool HandleMovementKey(QKeyEvent& event);
  bool HandleEditingKey(QKeyEvent& event);
  void ScrollLines(int count);
  void SelectWordAt(qsizetype position);
  void ExtendSelectionTo(QPoint point);
  void ExtendByWords(qsizetype position, qreal x);
  void ExtendByParagraphs(qsizetype position);
  void ForgetClickedUnits();
  void StartDrag();
  // Where a surrounding text handed to input methods begins.
  qsizetype SurroundingStart() const;
  qsizetype VerticalTarget(int lines);

  void RestartBlinking();
  void AnnounceTextChange(qsizetype position, const QString& removed, const QString& inserted);

  TextDocument document_;
  const TextStore& store_ = document_.Store();
  LineCache lines_;
  std::vector<std::unique_ptr<CachedLayout>> layouts_;

  qsizetype topParagraph_ = 0;
  qsizetype topStart_ = 0;  // offset in the paragraph of the top line's start
  int lineHeight_ = 1;
  qreal ascent_ = 0;

  qsizetype caret_ = 0;
  qsizetype anchor_ = 0;
  qreal goalX_ = -1;  // the column that Up and Down keep, or -1
  // While the mouse chooses a selection the view stays where the user sees
  // it: the caret is under the mouse, and scrolling past an edge is the
  // drag's own.
  bool keepView_ = false;
  // The selection that screen readers were last told of.
  qsizetype announcedAnchor_ = 0;
  qsizetype announcedCaret_ = 0;
  QString preedit_;
  int preeditCursor_ = 0;
  // The line with the input method's preedit, kept apart so that it never
  // pushes the shown lines' layouts out of their cache.
  std::unique_ptr<CachedLayout> preeditLayout_;

  QBasicTimer blink_;
  // While the program is idle, the last paragraph's lines are found ahead,
  // a slice at a time, so Ctrl+End in a long text finds them ready.
  QBasicTimer wrapAhead_;
  bool caretShown_ = false;

  // The mouse, as in Qt's boxes: selecting by dragging, by whole words
  // after a double click and whole paragraphs after a triple click (a
  // Shift+click extends the same way, until a plain click), a press inside
  // the selection that may start a drag, and the scrolling that goes on
  // while a drag rests past the top or bottom edge.
  struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
    bool IsEmpty() const { return start >= end; }
  };
  bool mousePressed_ = false;
  bool mightDrag_ = false;
  Range clickedWord_;
  Range clickedParagraph_;
  Range ParagraphWithBreak(qsizetype paragraph) const;
  QPoint pressPoint_;
  QPoint lastMousePoint_;
  QBasicTimer autoScroll_;
  QBasicTimer tripleClick_;
  QPoint doubleClickPoint_;
  qsizetype dropCaret_ = -1;  // where a drag over the box would drop, or -1
  // Wheel turns smaller than a step, added up until they make one.
  double wheelRemainder_ = 0;
};

}  // namespace ui

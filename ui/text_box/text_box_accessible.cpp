/*
 * Gives Qt's accessibility layer a view of a TextBox as editable, multi-line text. A factory
 * registered once hands each TextBox a TextBoxAccessible. That object answers text, caret,
 * selection and boundary queries by reading the box, and carries out edits through ReplaceRange
 * and SetSelection. Offsets from outside go through a Range copied from the box's anchor and
 * caret, so an offset outside the text leaves that end where it was. Boundary queries map Qt's
 * boundary kinds onto the box's own character, word, sentence, line and paragraph functions.
 */
#include "ui/text_box/text_box_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <limits>
#include <utility>

#include "ui/text_box/text_box.h"
#include "ui/text_box/text_navigation.h"

namespace ui {
namespace {

// Offsets reach screen readers as int; a text longer than that is cut off
// there, never wrapped around.
int ToInt(qsizetype value) {
  // For example, a size of 3,000,000,000 comes out as 2147483647.
  return static_cast<int>(std::min<qsizetype>(value, std::numeric_limits<int>::max()));
}

class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  // Qt looks up the text and editable-text interfaces through this call, so each must be cast to
  // its own base for the pointer to be right; other types fall through to the widget.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    // The Value is the box's whole plain text; the name, description and other kinds come from the
    // widget.
    if (kind == QAccessible::Value) return Box()->PlainText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  // QAccessibleTextInterface. Each call answers as Qt's own boxes answer:
  // an offset outside the text stands for the caret, and the boundaries
  // are those of the box's own caret moves.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // The box has at most one selection, so any index but 0, or no selection at all, leaves both
    // ends at 0.
    if (index != 0 || !Box()->HasSelection()) return;
    *start = ToInt(std::min(Box()->CaretPosition(), Box()->AnchorPosition()));
    *end = ToInt(std::max(Box()->CaretPosition(), Box()->AnchorPosition()));
  }
  int selectionCount() const override { return Box()->HasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    // The anchor is dropped and the caret stays, which collapses the selection onto the caret.
    if (index == 0) Box()->SetSelection(Box()->CaretPosition(), Box()->CaretPosition());
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    // Starting from the current selection means an out-of-range end keeps that end as it was. With
    // 10 characters, anchor 2 and caret 5, setSelection(0, 3, 40) moves both to 3 and ignores 40,
    // leaving an empty selection at 3.
    Range range = Current();
    range.MoveTo(start, *Box());
    range.ExtendTo(end, *Box());
    Box()->SetSelection(range.anchor, range.caret);
  }
  int cursorPosition() const override { return ToInt(Box()->CaretPosition()); }
  void setCursorPosition(int position) override {
    // Invalid positions are ignored; SetSelection moves a position inside a surrogate pair to the
    // pair's start.
    if (Valid(position)) Box()->SetSelection(position, position);
  }
  QString text(int start, int end) const override {
    Range range = Current();
    range.MoveTo(start, *Box());
    range.ExtendTo(end, *Box());
    return Box()->TextRange(range.From(), range.To());
  }
  int characterCount() const override { return ToInt(Box()->TextSize()); }
  QRect characterRect(int offset) const override {
    const QRect local = Box()->CharacterRect(offset);
    // A null rect, meaning there is no character at that offset, is passed on as an empty QRect.
    // Otherwise the top-left corner is mapped to screen coordinates and the size is kept.
    return local.isNull() ? QRect() : QRect(Box()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return ToInt(Box()->PositionAt(Box()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int end) override {
    const qsizetype size = Box()->TextSize();
    // The end is shown first and the start second, so the start is what the later call brings into
    // view.
    Box()->EnsureVisible(std::clamp<qsizetype>(end, 0, size));
    Box()->EnsureVisible(std::clamp<qsizetype>(start, 0, size));
  }
  QString attributes(int offset, int* start, int* end) const override {
    // One run of attributes: the whole text looks the same.
    *start = offset < 0 ? -1 : 0;
    *end = offset < 0 ? -1 : characterCount();
    return QString();
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    // At turns an offset such as -1, or one past the text, into the caret position.
    return Answer(Around(At(offset), type), start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    const qsizetype at = At(offset);
    // The piece before is the one around the position just ahead of this piece's start.
    const auto [first, last] = Around(at, type);
    // Before the first piece there is none: the answer is that piece again.
    return Answer(Around(Valid(first - 1) ? first - 1 : at, type), start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    // The piece after is the one around this piece's end.
    return Answer(Around(Around(At(offset), type).second, type), start, end);
  }

  // QAccessibleEditableTextInterface: the text changes as asked, and the
  // caret and the selection stay with the text around them.
  void deleteText(int start, int end) override { Edit(start, end, QString()); }
  // With equal offsets nothing is removed. Empty text at a valid offset makes Replace return no
  // change, so the selection stays as it is.
  void insertText(int offset, const QString& text) override { Edit(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override { Edit(start, end, text); }

 private:
  // A selection as a text cursor holds it: moving to an offset outside the
  // text leaves it where it was.
  struct Range {
    // Fixed end of the selection; it may lie after caret, so From and To give the ordered bounds.
    qsizetype anchor;
    qsizetype caret;
    void MoveTo(qsizetype offset, const TextBox& box) {
      if (offset >= 0 && offset <= box.TextSize()) anchor = caret = offset;
    }
    void ExtendTo(qsizetype offset, const TextBox& box) {
      if (offset >= 0 && offset <= box.TextSize()) caret = offset;
    }
    qsizetype From() const { return std::min(anchor, caret); }
    qsizetype To() const { return std::max(anchor, caret); }
  };

  TextBox* Box() const { return static_cast<TextBox*>(widget()); }
  Range Current() const { return {Box()->AnchorPosition(), Box()->CaretPosition()}; }
  bool Valid(qsizetype offset) const { return offset >= 0 && offset <= Box()->TextSize(); }
  // Out-of-range offsets fall back to the caret, as Qt's own boxes do.
  qsizetype At(qsizetype offset) const { return Valid(offset) ? offset : Box()->CaretPosition(); }

  // Returns the start and end of the piece holding at. NoBoundary gives the whole text.
  std::pair<qsizetype, qsizetype> Around(qsizetype at, QAccessible::TextBoundaryType type) const {
    TextBox& box = *Box();
    switch (type) {
      case QAccessible::CharBoundary:
        return {at, NextCharacter(box.Store(), at)};
      case QAccessible::WordBoundary:
        return WordAt(box.Store(), at);
      case QAccessible::SentenceBoundary:
        return SentenceAt(box.Store(), at);
      case QAccessible::LineBoundary:
        return box.ShownLineAt(at);
      case QAccessible::ParagraphBoundary: {
        const qsizetype paragraph = box.Store().ParagraphAt(at);
        return {box.Store().ParagraphStart(paragraph), box.Store().ParagraphEnd(paragraph)};
      }
      case QAccessible::NoBoundary:
        break;
    }
    return {0, box.TextSize()};
  }

  // Offsets beyond int range are clamped for Qt, while the text itself is read with the full
  // positions.
  QString Answer(std::pair<qsizetype, qsizetype> range, int* start, int* end) const {
    *start = ToInt(range.first);
    *end = ToInt(range.second);
    return Box()->TextRange(range.first, range.second);
  }

  // Replace leaves the caret after the inserted text. The selection saved beforehand is then
  // mapped through the change with Follow and restored in its place. When there is nothing to
  // change, the selection is left untouched.
  void Edit(int start, int end, const QString& text) {
    const Range old = Current();
    Range range = old;
    range.MoveTo(start, *Box());
    range.ExtendTo(end, *Box());
    if (const auto change = Box()->ReplaceRange(range.From(), range.To(), text)) {
      Box()->SetSelection(change->Follow(old.anchor), change->Follow(old.caret));
    }
  }
};

// Objects that are not a TextBox get nullptr, so Qt goes on to its other factories.
QAccessibleInterface* CreateForTextBox(const QString&, QObject* object) {
  if (auto* box = qobject_cast<TextBox*>(object)) return new TextBoxAccessible(box);
  return nullptr;
}

}  // namespace

void InstallTextBoxAccessibility() {
  // The static local is set up once, so the factory is installed on the first call only.
  static const bool installed = [] {
    QAccessible::installFactory(CreateForTextBox);
    return true;
  }();
  (void)installed;
}

}  // namespace ui

// A ui::TextBox beside a QPlainTextEdit that wraps its lines at exactly the
// same pixel width, for tests that hold the box to Qt's own box.
//
// The edit has no frame, no scroll bars and no document margin, so the
// width its lines wrap at is its viewport's width; that width is set to the
// box's LineWidth(), in the box's own font. Callers check SameLines() on a
// paragraph of their own text before they trust a comparison.
#pragma once

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWidget>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "ui/text_box/text_box.h"

namespace ui_test {

// What the box holds for a text given to it: every line break as LF.
inline QString AsTheBoxHoldsIt(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text) {
    if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u'\n';
  }
  return text;
}

// The edit's text as stored (no-break spaces stay), paragraphs joined by LF.
inline QString EditText(const QPlainTextEdit& edit) {
  QString text = edit.document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator) c = u'\n';
  }
  return text;
}

class BoxPair {
 public:
  BoxPair(QTextOption::WrapMode mode, QSize boxSize) : box(mode, &window), edit(&window) {
    window.resize(boxSize.width() * 2 + 30, boxSize.height() + 20);
    box.setGeometry(0, 0, boxSize.width(), boxSize.height());
    edit.setFrameShape(QFrame::NoFrame);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setWordWrapMode(mode);
    edit.document()->setDocumentMargin(0);
    edit.setFont(box.TextFont());
    // The box lays every paragraph out left to right.
    QTextOption option = edit.document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    edit.document()->setDefaultTextOption(option);
    window.show();
    window.activateWindow();
    box.setFocus();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("the pair's window did not become active");
    // The box leaves a margin of 4 inside its frame; the edit shows as many
    // pixels of text.
    const int width = static_cast<int>(std::lround(box.LineWidth()));
    edit.setGeometry(boxSize.width() + 10, 0, width, std::max(box.contentsRect().height() - 8, 20));
  }

  // Both get text: the box as it is, the edit with the line breaks the box
  // makes of it (the edit would keep U+2028 inside its paragraph).
  void SetText(const QString& text) {
    box.SetPlainText(text);
    edit.setPlainText(AsTheBoxHoldsIt(text));
  }

  // Puts the edit's selection where the box's is.
  void SetEditSelection(qsizetype anchor, qsizetype caret) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(static_cast<int>(anchor));
    cursor.setPosition(static_cast<int>(caret), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
  }
  void SetSelection(qsizetype anchor, qsizetype caret) {
    box.SetSelection(anchor, caret);
    SetEditSelection(anchor, caret);
  }

  // The starts of the lines the edit shows for a paragraph.
  std::vector<qsizetype> EditLineStarts(qsizetype paragraph) {
    QTextBlock block = edit.document()->findBlockByNumber(static_cast<int>(paragraph));
    auto* layout = edit.document()->documentLayout();
    // A block is laid out when it is first shown; ask for its size to lay it
    // out now.
    layout->blockBoundingRect(block);
    std::vector<qsizetype> starts;
    QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) starts.push_back(lines->lineAt(i).textStart());
    if (starts.empty()) starts.push_back(0);
    return starts;
  }

  // Whether both show the paragraph in the same lines.
  bool SameLines(qsizetype paragraph) {
    return box.LineStarts(paragraph) == EditLineStarts(paragraph);
  }

  QWidget window;
  ui::TextBox box;
  QPlainTextEdit edit;
};

inline QString Starts(const std::vector<qsizetype>& starts) {
  QStringList shown;
  for (const qsizetype s : starts) shown << QString::number(s);
  return shown.join(u' ');
}

inline bool IsGraphemeBoundary(const QString& text, qsizetype position) {
  if (position <= 0 || position >= text.size()) return true;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(position);
  return finder.isAtBoundary();
}

// Whether other is position itself, or, where position falls inside a
// grapheme cluster, that cluster's start or end.
inline bool SameOrNextBoundary(const QString& text, qsizetype position, qsizetype other) {
  if (other == position) return true;
  if (IsGraphemeBoundary(text, position)) return false;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(position);
  const qsizetype before = finder.toPreviousBoundary();
  finder.setPosition(position);
  const qsizetype after = finder.toNextBoundary();
  return other == before || other == after;
}

inline bool SplitsSurrogatePair(const QString& text, qsizetype position) {
  return position > 0 && position < text.size() && text[position].isLowSurrogate() &&
         text[position - 1].isHighSurrogate();
}

inline bool HasLoneSurrogate(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate()) {
      if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return true;
      ++i;
    } else if (text[i].isLowSurrogate()) {
      return true;
    }
  }
  return false;
}

// A key as a layout for any script sends it: the text it types.
inline void TypeKey(QWidget& widget, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &release);
}

}  // namespace ui_test

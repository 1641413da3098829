// The box against Qt's own QPlainTextEdit: the same seeded random user
// actions go to both, and after each one the text, the caret, the anchor
// and the undo state must agree.
//
// The two wrap at the same pixel width (checked first, on a paragraph of
// each test text). The differences allowed are the box's deliberate ones:
// - a caret move never stops inside a grapheme cluster; where Qt's does,
//   the box must be at a cluster boundary, and the edit is put there too;
// - every line has one height, so Page Up and Page Down, which move by a
//   screen of pixels in Qt's box, may land elsewhere: they must move the
//   same way, and the edit then takes the box's caret;
// - line separators (U+2028) become LF in the box: the edit is given LF
//   where the box was given U+2028, CR or CR LF;
// - paragraphs are laid out left to right, so the edit is too (Qt would
//   turn a paragraph that starts with a Hebrew letter around).
// - Ctrl+Backspace and Ctrl+Delete whose word stop falls inside a character
//   (after a space that a mark follows): the box erases the whole
//   character, so the texts part by design and the run ends there.
// Tab characters are never typed: the window's Tab moves the focus. They
// come in with the texts and the clipboard.
//
// TEXTBOX_DIFF_SEEDS=first:count and TEXTBOX_DIFF_STEPS=n make a longer run
// by hand (with QTEST_FUNCTION_TIMEOUT=3600000 when it lasts over five
// minutes); a mismatch prints its seed, step and the actions so far, and
// TEXTBOX_DIFF_TRACE=1 prints the two boxes' state after every step.
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <functional>
#include <utility>

#include "text_box_pair.h"
#include "ui/window/main_window.h"
#include "window_fixture.h"

namespace {

using ui_test::BoxPair;

QString Escaped(QStringView text, qsizetype limit = 160) {
  QString shown;
  for (qsizetype i = 0; i < text.size() && i < limit; ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c < 0x7f && c != u'\\') {
      shown += QChar(c);
    } else {
      shown += QStringLiteral("\\u%1").arg(static_cast<int>(c), 4, 16, QChar(u'0'));
    }
  }
  if (text.size() > limit) shown += QStringLiteral("...(%1 units)").arg(text.size());
  return shown;
}

QString Repeated(const QString& text, int times) {
  QString all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Texts a user pastes or types into the box, each with something that has
// tripped a text box before.
std::vector<QString> Pieces() {
  const QString astralWord = Repeated(QString::fromUtf16(u"\U0001D400"), 700);  // 1,400 units
  return {
      Repeated(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 6),
      Repeated(QStringLiteral("今天的天气很好，我们去公园散步。"), 8),
      Repeated(QStringLiteral("Supercalifragilistic"), 10),
      Repeated(QStringLiteral("你好，世界 emoji 😀 end "), 3),
      QStringLiteral("a") + QString(100, QChar(0x0301)) + QStringLiteral(" long mark cluster"),
      QStringLiteral("astral ") + astralWord + QStringLiteral(" word"),
      QString::fromUtf16(u"flags \U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8\U0001F1EF\U0001F1F5 "
                         u"\U0001F1E9\U0001F1EA done"),
      QStringLiteral("Latin שלום עולם and مرحبا بالعالم mixed"),
      QStringLiteral("tab\tstops\t\there and\tthere"),
      QStringLiteral("line\u2028separated\u2029paragraph\r\nCR LF\rCR"),
      QString::fromUtf16(u"family \U0001F468\u200D\U0001F469\u200D\U0001F467 coder "
                         u"\U0001F469\U0001F3FD\u200D\U0001F4BB ok"),
      QStringLiteral("a\u200Cb\u200Dc\u200Ed\u200Fe\uE000f\uF8FF g"),
  };
}

// What is typed, one key each.
std::vector<QString> Typed() {
  return {
      "a",          "b",          "z",          "Q",          "1",          " ",
      " ",          ".",          ",",          "中",         "文",         "，",
      "。",         "\u0301",     "\u0308",     "\u0323",     "\U0001D400", "\U00010400",
      "\U0001F600", "\U0001F44D", "\U0001F3FD", "\U0001F1E8", "\U0001F1F3", "\u200D",
      "\u200C",     "\u200E",     "\u200F",     "\uE000",     "\uF8FF",     "\U000F0000",
      "א",          "ש",          "ب",          "م",          "\u00A0",     "é",
  };
}

QString ClipboardText(QRandomGenerator& random) {
  const std::vector<QString> texts{
      "pasted",
      "two\nlines",
      "CR LF\r\nend",
      "lone\rCR",
      "sep\u2028line",
      "para\u2029graph",
      "tab\there",
      "😀😀",
      "中文粘贴",
      "e\u0301\u0301",
      " ",
      "\n",
  };
  return texts[random.bounded(static_cast<quint32>(texts.size()))];
}

enum class Kind {
  kType,
  kKey,
  kPasteText,
  kClick,
  kShiftClick,
  kDoubleClick,
  kTripleClick,
  kDrag,
  kDoubleClickDrag,
  kWheel,
  kTouchpad,
  kInputMethod,
};

struct Action {
  Kind kind = Kind::kType;
  QString text;
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers;
  qsizetype from = 0;  // positions the mouse aims at
  qsizetype to = 0;
  int delta = 0;
  int replacementStart = 0;
  int replacementLength = 0;

  QString Describe() const {
    const QString mods = QKeySequence(static_cast<int>(modifiers)).toString();
    switch (kind) {
      case Kind::kType:
        return QStringLiteral("type \"%1\"").arg(Escaped(text));
      case Kind::kKey:
        return QStringLiteral("key %1%2").arg(mods, QKeySequence(key).toString());
      case Kind::kPasteText:
        return QStringLiteral("paste \"%1\"").arg(Escaped(text));
      case Kind::kClick:
        return QStringLiteral("click at %1").arg(from);
      case Kind::kShiftClick:
        return QStringLiteral("Shift+click at %1").arg(from);
      case Kind::kDoubleClick:
        return QStringLiteral("double click at %1").arg(from);
      case Kind::kTripleClick:
        return QStringLiteral("triple click at %1").arg(from);
      case Kind::kDrag:
        return QStringLiteral("drag %1 -> %2").arg(from).arg(to);
      case Kind::kDoubleClickDrag:
        return QStringLiteral("double click at %1, drag -> %2").arg(from).arg(to);
      case Kind::kWheel:
        return QStringLiteral("wheel %1").arg(delta);
      case Kind::kTouchpad:
        return QStringLiteral("touchpad %1 px").arg(delta);
      case Kind::kInputMethod:
        return QStringLiteral("input method: preedit \"pin\", commit \"%1\" replacing %2+%3")
            .arg(Escaped(text))
            .arg(replacementStart)
            .arg(replacementLength);
    }
    return {};
  }
};

struct KeyChoice {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

const std::vector<KeyChoice>& Keys() {
  static const std::vector<KeyChoice> keys{
      {Qt::Key_Left, kNone},
      {Qt::Key_Left, kShift},
      {Qt::Key_Right, kNone},
      {Qt::Key_Right, kShift},
      {Qt::Key_Up, kNone},
      {Qt::Key_Up, kShift},
      {Qt::Key_Down, kNone},
      {Qt::Key_Down, kShift},
      {Qt::Key_Home, kNone},
      {Qt::Key_Home, kShift},
      {Qt::Key_End, kNone},
      {Qt::Key_End, kShift},
      {Qt::Key_PageUp, kNone},
      {Qt::Key_PageUp, kShift},
      {Qt::Key_PageDown, kNone},
      {Qt::Key_PageDown, kShift},
      {Qt::Key_Home, kCtrl},
      {Qt::Key_Home, kCtrlShift},
      {Qt::Key_End, kCtrl},
      {Qt::Key_End, kCtrlShift},
      {Qt::Key_Left, kCtrl},
      {Qt::Key_Left, kCtrlShift},
      {Qt::Key_Right, kCtrl},
      {Qt::Key_Right, kCtrlShift},
      {Qt::Key_Backspace, kNone},
      {Qt::Key_Backspace, kCtrl},
      {Qt::Key_Delete, kNone},
      {Qt::Key_Delete, kCtrl},
      {Qt::Key_Return, kNone},
      // Ctrl+Y redoes in the box, as in the boxes of Windows, and not in
      // Qt's on this desktop: the box's own tests hold it.
      {Qt::Key_Z, kCtrl},
      {Qt::Key_Z, kCtrlShift},
      {Qt::Key_A, kCtrl},
      {Qt::Key_C, kCtrl},
      {Qt::Key_X, kCtrl},
      {Qt::Key_V, kCtrl},
      // Word and line moves come up more often: they are where the two
      // boxes are most likely to part.
      {Qt::Key_Right, kCtrl},
      {Qt::Key_Left, kCtrl},
      {Qt::Key_End, kNone},
      {Qt::Key_Home, kNone},
      {Qt::Key_Right, kNone},
      {Qt::Key_Left, kNone},
  };
  return keys;
}

bool IsPageKey(Qt::Key key) {
  return key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// Mouse events with times the test keeps: clicks of one action are close
// together, actions far apart, so no click joins the one before.
class Mouse {
 public:
  void Send(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = kNone) {
    clock_ += 5;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target.mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(clock_);
    QApplication::sendEvent(&target, &event);
  }
  void Pause() { clock_ += 5000; }

 private:
  quint64 clock_ = 1000000;
};

QRandomGenerator SeedFor(quint32 seed, QTextOption::WrapMode mode) {
  const std::array<quint32, 2> both{seed, static_cast<quint32>(mode)};
  return QRandomGenerator(both.data(), both.data() + both.size());
}

// Actions whose selection a double-clicked word decides.
bool IsMouseWord(Kind kind) {
  return kind == Kind::kDoubleClick || kind == Kind::kDoubleClickDrag || kind == Kind::kShiftClick;
}

class DifferentialRun {
 public:
  // Each wrap mode takes its own sequences from a seed.
  DifferentialRun(BoxPair& pair, quint32 seed, int steps)
      : pair_(pair), random_(SeedFor(seed, pair.box.WordWrapMode())), seed_(seed), steps_(steps) {}

  // Empty when both agree at every step, else what parted and how to get
  // there again.
  QString Run() {
    const std::vector<QString> pieces = Pieces();
    QString text;
    const int count = 1 + random_.bounded(3);
    for (int i = 0; i < count; ++i) {
      const auto piece = random_.bounded(static_cast<quint32>(pieces.size()));
      text += pieces[piece];
      const quint32 join = random_.bounded(3);
      text += join == 0 ? QStringLiteral("\n") : join == 1 ? QStringLiteral(" ") : QString();
      initial_ += QStringLiteral("%1%2").arg(i ? QStringLiteral(", ") : QString()).arg(piece);
    }
    pair_.SetText(text);
    qsizetype start = random_.bounded(static_cast<int>(pair_.box.TextSize() + 1));
    while (!ui_test::IsGraphemeBoundary(pair_.box.PlainText(), start)) --start;
    pair_.SetSelection(start, start);
    texts_.push_back(pair_.box.PlainText());
    for (int step = 1; step <= steps_; ++step) {
      Action action = Choose();
      const QString parted = Perform(action);
      if (trace_) Trace(step, action);
      done_.push_back(action);
      if (endedInCharacter_ || (!parted.isEmpty() && UndoStepsDiffer(action))) {
        // Parted by design: both go on from the box's text and selection,
        // with fresh undo stacks.
        endedInCharacter_ = false;
        partedByDesign_.push_back(step);
        const qsizetype anchor = pair_.box.AnchorPosition();
        const qsizetype caret = pair_.box.CaretPosition();
        pair_.SetText(pair_.box.PlainText());
        pair_.SetSelection(anchor, caret);
        texts_.clear();  // the texts an undo may come back to
      } else if (!parted.isEmpty()) {
        return Report(step, parted);
      }
      texts_.push_back(pair_.box.PlainText());
    }
    return {};
  }

  int StepsDone() const { return static_cast<int>(done_.size()); }

  // TEXTBOX_DIFF_TRACE=1 prints both boxes' state after every step.
  void Trace(int step, const Action& action) const {
    qInfo("%d. %s: box %lld..%lld, edit %d..%d, %lld units", step, qPrintable(action.Describe()),
          static_cast<long long>(pair_.box.AnchorPosition()),
          static_cast<long long>(pair_.box.CaretPosition()), pair_.edit.textCursor().anchor(),
          pair_.edit.textCursor().position(), static_cast<long long>(pair_.box.TextSize()));
  }

  // The steps after which the two parted by design and went on afresh.
  const std::vector<int>& PartedByDesign() const { return partedByDesign_; }

 private:
  QString Report(int step, const QString& parted) {
    QString report = QStringLiteral("seed %1, step %2: %3\n  texts from pieces %4\n")
                         .arg(seed_)
                         .arg(step)
                         .arg(parted, initial_);
    // Where the caret's paragraph breaks into lines in each: most partings
    // of a caret move come from lines that differ.
    const QString text = pair_.box.PlainText();
    const qsizetype caret = pair_.box.CaretPosition();
    const qsizetype paragraph = text.left(caret).count(u'\n');
    const qsizetype start = caret > 0 ? text.lastIndexOf(u'\n', caret - 1) + 1 : 0;
    report += QStringLiteral("  paragraph %1 (from %2) lines start at box %3, edit %4\n")
                  .arg(paragraph)
                  .arg(start)
                  .arg(ui_test::Starts(pair_.box.LineStarts(paragraph)),
                       ui_test::Starts(pair_.EditLineStarts(paragraph)));
    for (std::size_t i = 0; i < done_.size(); ++i) {
      report += QStringLiteral("  %1. %2\n").arg(i + 1).arg(done_[i].Describe());
    }
    return report;
  }

  // Ctrl+Backspace or Ctrl+Delete whose word stop in Qt's box fell inside a
  // character of the text before, where the box erased a little more.
  bool WordEraseKeptCharactersWhole(const Action& action, qsizetype caretBefore,
                                    const QString& editText) const {
    const bool wordErase = action.kind == Kind::kKey && (action.modifiers & kCtrl) &&
                           (action.key == Qt::Key_Backspace || action.key == Qt::Key_Delete);
    if (!wordErase || texts_.empty()) return false;
    const QString& before = texts_.back();
    const qsizetype erased = before.size() - editText.size();
    if (pair_.box.PlainText().size() >= editText.size() || erased <= 0) return false;
    const qsizetype stop =
        action.key == Qt::Key_Backspace ? caretBefore - erased : caretBefore + erased;
    return !ui_test::IsGraphemeBoundary(before, stop);
  }

  // Where the two undo stacks part by design, an undo or a redo takes the
  // two boxes to different texts; the run ends there. The box's steps are
  // made by place and kind alone: a paste, an Enter and an input method's
  // commit are steps of their own, typing and erasing runs join while they
  // stay in one place. Qt's box also joins and splits steps by where its
  // storage happened to keep the characters: a paste or a commit over a
  // selection joins the typing after it, typing after a redo joins the
  // redone typing, and one Delete over a character typed at two times
  // becomes two steps. The box must still come back to a text it showed
  // before; its steps themselves are held to their rules in the document's
  // own tests.
  bool UndoStepsDiffer(const Action& action) const {
    const bool undoing = action.kind == Kind::kKey && (action.modifiers & kCtrl) &&
                         (action.key == Qt::Key_Z || action.key == Qt::Key_Y);
    if (!undoing) return false;
    const QString boxText = pair_.box.PlainText();
    return std::find(texts_.begin(), texts_.end(), boxText) != texts_.end();
  }

  // Undoing a paste or a drop at the very start of the text, Qt's box puts
  // the caret at the start of the second paragraph (or the text's end): the
  // last thing it undoes is a change of the first paragraph's format, and
  // the caret goes after what that touched. The box leaves the caret where
  // the pasted text was, at the start.
  bool PasteAtStartUndone(const Action& action, const QString& editText, qsizetype editCaret,
                          qsizetype editAnchor) const {
    const bool undo =
        action.kind == Kind::kKey && action.modifiers == kCtrl && action.key == Qt::Key_Z;
    if (!undo || pair_.box.CaretPosition() != 0 || pair_.box.AnchorPosition() != 0) return false;
    const qsizetype lineBreak = editText.indexOf(u'\n');
    const qsizetype secondParagraph = lineBreak < 0 ? editText.size() : lineBreak + 1;
    return editCaret == secondParagraph && editAnchor == secondParagraph;
  }

  quint32 Below(qsizetype n) {
    return random_.bounded(static_cast<quint32>(std::max<qsizetype>(1, n)));
  }

  Action Choose() {
    Action action;
    const quint32 roll = random_.bounded(100);
    if (roll < 25) {
      const std::vector<QString> typed = Typed();
      action.kind = Kind::kType;
      action.text = typed[Below(static_cast<qsizetype>(typed.size()))];
    } else if (roll < 75) {
      const KeyChoice& choice = Keys()[Below(static_cast<qsizetype>(Keys().size()))];
      action.kind = Kind::kKey;
      action.key = choice.key;
      action.modifiers = choice.modifiers;
    } else if (roll < 79) {
      action.kind = Kind::kPasteText;
      action.text = ClipboardText(random_);
    } else if (roll < 91) {
      static const Kind kMouse[] = {Kind::kClick,       Kind::kShiftClick, Kind::kDoubleClick,
                                    Kind::kTripleClick, Kind::kDrag,       Kind::kDoubleClickDrag};
      action.kind = kMouse[Below(6)];
      action.from = Below(pair_.box.TextSize() + 1);
      action.to = Below(pair_.box.TextSize() + 1);
    } else if (roll < 95) {
      action.kind = random_.bounded(2) ? Kind::kWheel : Kind::kTouchpad;
      static const int kDeltas[] = {-120, 120, -15, 15, -360, 240};
      action.delta = kDeltas[Below(6)];
    } else {
      static const char16_t* const kCommits[] = {u"你好", u"世", u"x", u"\U0001F600", u""};
      action.kind = Kind::kInputMethod;
      action.text = QString::fromUtf16(kCommits[Below(5)]);
      action.replacementStart = static_cast<int>(random_.bounded(5)) - 2;
      action.replacementLength = static_cast<int>(random_.bounded(3));
    }
    return action;
  }

  // Where the mouse aims for a text position in each box, or nothing when
  // the position is not shown in both, or sits where a click is ambiguous
  // (inside right-to-left text, on a line break, on a narrow mark).
  std::optional<std::pair<QPoint, QPoint>> Points(qsizetype position) {
    const QString& text = pair_.box.PlainText();
    if (position >= text.size() || text[position] == u'\n') return std::nullopt;
    if (!ui_test::IsGraphemeBoundary(text, position)) return std::nullopt;
    auto rightToLeft = [&](qsizetype at) {
      if (at < 0 || at >= text.size()) return false;
      const char32_t c =
          QChar::surrogateToUcs4(text[at], at + 1 < text.size() ? text[at + 1] : QChar());
      const QChar::Direction d =
          QChar::direction(text[at].isHighSurrogate() ? c : text[at].unicode());
      return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirNSM || d == QChar::DirAN ||
             d == QChar::DirBN || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI;
    };
    if (rightToLeft(position) || rightToLeft(position - 1)) return std::nullopt;
    const QRect boxRect = pair_.box.CharacterRect(position);
    if (boxRect.isNull() || boxRect.width() < 3 || !pair_.box.contentsRect().contains(boxRect)) {
      return std::nullopt;
    }
    QTextCursor cursor(pair_.edit.document());
    cursor.setPosition(static_cast<int>(position));
    const QRect editRect = pair_.edit.cursorRect(cursor);
    if (!pair_.edit.viewport()->rect().contains(editRect)) return std::nullopt;
    return std::make_pair(QPoint(boxRect.left() + 1, boxRect.center().y()),
                          QPoint(editRect.left() + 1, editRect.center().y()));
  }

  bool InSelection(qsizetype position) const {
    const qsizetype start = std::min(pair_.box.CaretPosition(), pair_.box.AnchorPosition());
    const qsizetype end = std::max(pair_.box.CaretPosition(), pair_.box.AnchorPosition());
    return start != end && position >= start && position <= end;
  }

  void Key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&target, key, modifiers);
  }

  // Sends the action to both; returns what parted, or nothing.
  QString Perform(Action& action) {
    ui::TextBox& box = pair_.box;
    QPlainTextEdit& edit = pair_.edit;
    const qsizetype caretBefore = box.CaretPosition();
    const qsizetype editCaretBefore = edit.textCursor().position();
    switch (action.kind) {
      case Kind::kType:
        ui_test::TypeKey(box, action.text);
        ui_test::TypeKey(edit, action.text);
        break;
      case Kind::kKey:
        Key(box, action.key, action.modifiers);
        Key(edit, action.key, action.modifiers);
        break;
      case Kind::kPasteText:
        QGuiApplication::clipboard()->setText(action.text);
        Key(box, Qt::Key_V, kCtrl);
        QGuiApplication::clipboard()->setText(ui_test::AsTheBoxHoldsIt(action.text));
        Key(edit, Qt::Key_V, kCtrl);
        break;
      case Kind::kClick:
      case Kind::kShiftClick:
      case Kind::kDoubleClick:
      case Kind::kTripleClick:
      case Kind::kDrag:
      case Kind::kDoubleClickDrag: {
        const auto from = Points(action.from);
        const auto to = Points(action.to);
        // A press inside the selection would start dragging it out, which
        // the window tests send as drag events of their own.
        if (!from || !to || InSelection(action.from)) {
          action.kind = Kind::kWheel;
          action.delta = 0;
          break;
        }
        // Both boxes take a click soon after a double click near it as a
        // third click; the two stand apart, so the clock runs out first.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (lastDoubleClick_.isValid() && lastDoubleClick_.elapsed() < interval + 50) {
          QTest::qWait(static_cast<int>(interval + 50 - lastDoubleClick_.elapsed()));
        }
        MouseAction(action, box, from->first, to->first);
        MouseAction(action, *edit.viewport(), from->second, to->second);
        if (action.kind != Kind::kClick && action.kind != Kind::kShiftClick &&
            action.kind != Kind::kDrag) {
          lastDoubleClick_.start();
        }
        break;
      }
      case Kind::kWheel:
      case Kind::kTouchpad: {
        const QPoint pixels(0, action.kind == Kind::kTouchpad ? action.delta : 0);
        const QPoint angle(0, action.kind == Kind::kWheel ? action.delta : action.delta / 2);
        for (QWidget* target : {static_cast<QWidget*>(&box), edit.viewport()}) {
          const QPointF at = target->rect().center();
          QWheelEvent wheel(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, kNone,
                            Qt::NoScrollPhase, false);
          QApplication::sendEvent(target, &wheel);
        }
        break;
      }
      case Kind::kInputMethod: {
        // The replaced stretch must not split a character: an input method
        // counts in the text it was given.
        const QString& text = box.PlainText();
        const qsizetype from = box.CaretPosition() + action.replacementStart;
        const qsizetype to = from + action.replacementLength;
        const qsizetype paragraphStart =
            text.lastIndexOf(u'\n', std::max<qsizetype>(0, box.CaretPosition() - 1)) + 1;
        qsizetype paragraphEnd = text.indexOf(u'\n', box.CaretPosition());
        if (paragraphEnd < 0) paragraphEnd = text.size();
        if (box.HasSelection() || from < paragraphStart || to > paragraphEnd ||
            ui_test::SplitsSurrogatePair(text, from) || ui_test::SplitsSurrogatePair(text, to)) {
          action.replacementStart = 0;
          action.replacementLength = 0;
        }
        for (QWidget* target : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&edit)}) {
          QInputMethodEvent preedit(QStringLiteral("pin"),
                                    {{QInputMethodEvent::Cursor, 3, 1, QVariant()}});
          QApplication::sendEvent(target, &preedit);
          QInputMethodEvent commit;
          commit.setCommitString(action.text, action.replacementStart, action.replacementLength);
          QApplication::sendEvent(target, &commit);
        }
        break;
      }
    }
    mouse_.Pause();
    return Compare(action, caretBefore, editCaretBefore);
  }

  void MouseAction(const Action& action, QWidget& target, QPoint from, QPoint to) {
    const Qt::MouseButtons left = Qt::LeftButton;
    const Qt::MouseButtons none = Qt::NoButton;
    switch (action.kind) {
      case Kind::kClick:
      case Kind::kShiftClick: {
        const auto modifiers = action.kind == Kind::kShiftClick ? kShift : kNone;
        mouse_.Send(target, QEvent::MouseButtonPress, from, left, modifiers);
        mouse_.Send(target, QEvent::MouseButtonRelease, from, none, modifiers);
        break;
      }
      case Kind::kDoubleClick:
      case Kind::kTripleClick:
      case Kind::kDoubleClickDrag:
        mouse_.Send(target, QEvent::MouseButtonPress, from, left);
        mouse_.Send(target, QEvent::MouseButtonRelease, from, none);
        mouse_.Send(target, QEvent::MouseButtonDblClick, from, left);
        if (action.kind == Kind::kDoubleClickDrag) {
          mouse_.Send(target, QEvent::MouseMove, to, left);
          mouse_.Send(target, QEvent::MouseButtonRelease, to, none);
          break;
        }
        mouse_.Send(target, QEvent::MouseButtonRelease, from, none);
        if (action.kind == Kind::kTripleClick) {
          mouse_.Send(target, QEvent::MouseButtonPress, from, left);
          mouse_.Send(target, QEvent::MouseButtonRelease, from, none);
        }
        break;
      case Kind::kDrag:
        mouse_.Send(target, QEvent::MouseButtonPress, from, left);
        mouse_.Send(target, QEvent::MouseMove, (from + to) / 2, left);
        mouse_.Send(target, QEvent::MouseMove, to, left);
        mouse_.Send(target, QEvent::MouseButtonRelease, to, none);
        break;
      default:
        break;
    }
    mouse_.Pause();
  }

  QString Compare(const Action& action, qsizetype caretBefore, qsizetype editCaretBefore) {
    ui::TextBox& box = pair_.box;
    QPlainTextEdit& edit = pair_.edit;
    const QString boxText = box.PlainText();
    const QString editText = ui_test::EditText(edit);
    if (boxText != editText && WordEraseKeptCharactersWhole(action, caretBefore, editText)) {
      // Qt's box erased to a word stop inside a character and left part of
      // it; the box takes the whole character. The texts part by design.
      endedInCharacter_ = true;
      return {};
    }
    if (boxText != editText) {
      qsizetype at = 0;
      while (at < boxText.size() && at < editText.size() && boxText[at] == editText[at]) ++at;
      const qsizetype from = std::max<qsizetype>(0, at - 20);
      return QStringLiteral("texts part at %1 (sizes %2, %3)\n  box:  %4\n  edit: %5")
          .arg(at)
          .arg(boxText.size())
          .arg(editText.size())
          .arg(Escaped(QStringView(boxText).mid(from, 60)),
               Escaped(QStringView(editText).mid(from, 60)));
    }
    // The box never splits a character, whatever Qt's box does.
    for (const qsizetype position : {box.CaretPosition(), box.AnchorPosition()}) {
      if (ui_test::SplitsSurrogatePair(boxText, position)) {
        return QStringLiteral("the box's caret or anchor %1 splits a surrogate pair").arg(position);
      }
    }
    const QTextCursor cursor = edit.textCursor();
    qsizetype editCaret = cursor.position();
    qsizetype editAnchor = cursor.anchor();
    const bool page = action.kind == Kind::kKey && IsPageKey(action.key);
    if (page) {
      // A page of pixels against a page of lines: the same way or not at all.
      auto sign = [](qsizetype v) { return (v > 0) - (v < 0); };
      if (sign(box.CaretPosition() - caretBefore) != sign(editCaret - editCaretBefore) &&
          editCaret != box.CaretPosition()) {
        return QStringLiteral("Page key moved the box's caret %1 -> %2, the edit's %3 -> %4")
            .arg(caretBefore)
            .arg(box.CaretPosition())
            .arg(editCaretBefore)
            .arg(editCaret);
      }
      pair_.SetSelection(box.AnchorPosition(), box.CaretPosition());
      return {};
    }
    if (PasteAtStartUndone(action, editText, editCaret, editAnchor)) {
      pair_.SetSelection(0, 0);
      editCaret = editAnchor = 0;
    }
    const bool editInsideCluster = !ui_test::IsGraphemeBoundary(editText, editCaret) ||
                                   !ui_test::IsGraphemeBoundary(editText, editAnchor);
    // A word that Qt's box starts or ends inside a character (after a space
    // or a separator that a mark or a modifier follows): the box takes the
    // whole character, so each end is Qt's or the character boundary next
    // to it.
    const bool wordInsideCluster =
        editInsideCluster && IsMouseWord(action.kind) &&
        ui_test::SameOrNextBoundary(editText, editCaret, box.CaretPosition()) &&
        ui_test::SameOrNextBoundary(editText, editAnchor, box.AnchorPosition());
    if ((editCaret != box.CaretPosition() || editAnchor != box.AnchorPosition()) &&
        wordInsideCluster) {
      pair_.SetSelection(box.AnchorPosition(), box.CaretPosition());
      editCaret = box.CaretPosition();
      editAnchor = box.AnchorPosition();
    }
    if ((editCaret != box.CaretPosition() || editAnchor != box.AnchorPosition()) &&
        editInsideCluster && action.kind == Kind::kKey &&
        ui_test::IsGraphemeBoundary(boxText, box.CaretPosition())) {
      // Qt stopped inside a cluster, the box did not.
      pair_.SetSelection(box.AnchorPosition(), box.CaretPosition());
      editCaret = box.CaretPosition();
      editAnchor = box.AnchorPosition();
    }
    if (editCaret != box.CaretPosition() || editAnchor != box.AnchorPosition()) {
      return QStringLiteral("box anchor %1 caret %2, edit anchor %3 caret %4 (was %5)\n  text: %6")
          .arg(box.AnchorPosition())
          .arg(box.CaretPosition())
          .arg(editAnchor)
          .arg(editCaret)
          .arg(caretBefore)
          .arg(Escaped(QStringView(boxText).mid(
              std::max<qsizetype>(0, std::min(editCaret, box.CaretPosition()) - 20), 60)));
    }
    if (box.IsUndoAvailable() != edit.document()->isUndoAvailable() ||
        box.IsRedoAvailable() != edit.document()->isRedoAvailable()) {
      return QStringLiteral("undo/redo available: box %1/%2, edit %3/%4")
          .arg(box.IsUndoAvailable())
          .arg(box.IsRedoAvailable())
          .arg(edit.document()->isUndoAvailable())
          .arg(edit.document()->isRedoAvailable());
    }
    return {};
  }

  BoxPair& pair_;
  QRandomGenerator random_;
  quint32 seed_;
  int steps_;
  QString initial_;
  std::vector<Action> done_;
  std::vector<QString> texts_;  // after each step since the start or a fresh start
  std::vector<int> partedByDesign_;
  bool endedInCharacter_ = false;
  const bool trace_ = qEnvironmentVariableIntValue("TEXTBOX_DIFF_TRACE") != 0;
  Mouse mouse_;
  static inline QElapsedTimer lastDoubleClick_;
};

// TEXTBOX_DIFF_SEEDS=first:count, TEXTBOX_DIFF_STEPS=n.
std::pair<quint32, int> SeedRange() {
  const QStringList parts = qEnvironmentVariable("TEXTBOX_DIFF_SEEDS").split(u':');
  if (parts.size() == 2) return {parts[0].toUInt(), parts[1].toInt()};
  return {1, 24};
}
int Steps() {
  const int steps = qEnvironmentVariableIntValue("TEXTBOX_DIFF_STEPS");
  return steps > 0 ? steps : 50;
}

// The edit's lines must be the box's before anything is compared.
bool SameWidth(BoxPair& pair, QString& why) {
  const QString paragraph =
      Repeated(QStringLiteral("The quick brown fox jumps over the lazy dog 今天的天气很好。"), 12);
  pair.SetText(paragraph);
  const auto box = pair.box.LineStarts(0);
  const auto edit = pair.EditLineStarts(0);
  if (box == edit && box.size() > 3) return true;
  why = QStringLiteral(
            "the two wrap at different widths (box %1 px, edit viewport %2 px):\n"
            "  box lines start at  %3\n  edit lines start at %4")
            .arg(pair.box.LineWidth())
            .arg(pair.edit.viewport()->width())
            .arg(ui_test::Starts(box), ui_test::Starts(edit));
  return false;
}

// Steps of one caret key from a place, both boxes side by side.
struct CaretCase {
  QString text;
  int line;      // start of this shown line of the first paragraph, or -1
  int position;  // else this position
  int key;
  int modifiers;
  int presses;
  bool typeX;
};

}  // namespace

class TextBoxDifferentialTest : public QObject {
  Q_OBJECT

 private slots:
  void randomActions_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("编辑框1: word boundary or anywhere")
        << static_cast<int>(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTest::newRow("编辑框2: anywhere") << static_cast<int>(QTextOption::WrapAnywhere);
  }
  void randomActions() {
    QFETCH(int, mode);
    BoxPair pair(static_cast<QTextOption::WrapMode>(mode), {300, 160});
    QString why;
    QVERIFY2(SameWidth(pair, why), qPrintable(why));
    // A click waits out the last double click (see Perform); a short
    // interval, still far longer than the clicks of one gesture take, keeps
    // those waits short.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(120);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    const auto [first, count] = SeedRange();
    const int steps = Steps();
    QStringList parted;
    int partedByDesign = 0;
    long long stepsDone = 0;
    QElapsedTimer timer;
    timer.start();
    for (quint32 seed = first; seed < first + static_cast<quint32>(count); ++seed) {
      DifferentialRun run(pair, seed, steps);
      const QString report = run.Run();
      stepsDone += run.StepsDone();
      partedByDesign += static_cast<int>(run.PartedByDesign().size());
      if (!report.isEmpty()) {
        parted << QStringLiteral("seed %1").arg(seed);
        qWarning().noquote() << report;
      }
    }
    qInfo(
        "%d seeds from %u, up to %d steps each, %lld steps done: %d parted; %d times the box's "
        "own undo steps or whole characters made the texts differ by design, and both went on "
        "afresh; %lld ms",
        count, first, steps, stepsDone, static_cast<int>(parted.size()), partedByDesign,
        timer.elapsed());
    QVERIFY2(parted.isEmpty(),
             qPrintable(QStringLiteral("the box parted from Qt's box with %1 (each printed above)")
                            .arg(parted.join(QStringLiteral(", ")))));
  }

  // End and Home on wrapped lines, and word moves across an emoji, as
  // users met them: each key pressed in the box and in Qt's box.
  void caretMovesAsQtMakesThem_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("typeX");
    QTest::addColumn<QList<int>>("stops");  // Qt's stops where a user wrote them down

    const QString chinese = Repeated(QStringLiteral("今天的天气很好，我们去公园散步。"), 20);
    const QString latin =
        Repeated(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 8);
    const QString glued = Repeated(QStringLiteral("Supercalifragilistic"), 20);
    const QString emoji = QStringLiteral("你好，世界 emoji 😀 end");
    const QString flags = QString::fromUtf16(
        u"go \U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8 and \U0001F468\u200D"
        u"\U0001F469\u200D\U0001F467 home \U0001F44D\U0001F3FD ok");
    const int end = Qt::Key_End;
    const int home = Qt::Key_Home;
    const int right = Qt::Key_Right;
    const int left = Qt::Key_Left;
    const int none = 0;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (const auto mode : {QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere}) {
      const char* box = mode == QTextOption::WrapAnywhere ? "编辑框2" : "编辑框1";
      const int m = static_cast<int>(mode);
      QTest::addRow("%s: %s", box, "End on the 2nd line of Chinese, then X")
          << m << chinese << 1 << -1 << end << none << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "Shift+End on the 2nd line of Chinese, then X")
          << m << chinese << 1 << -1 << end << shift << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "End on the 3rd line of Chinese, then X")
          << m << chinese << 2 << -1 << end << none << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "End on a Latin line that wraps at a space, then X")
          << m << latin << 1 << -1 << end << none << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "Shift+End on a Latin line that wraps at a space")
          << m << latin << 1 << -1 << end << shift << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "End on a line of one long word, then X")
          << m << glued << 1 << -1 << end << none << 1 << true << QList<int>();
      // Qt's caret at the end of a wrapped line stands at the next line's
      // start, so a second End goes on to that line's end.
      QTest::addRow("%s: %s", box, "End twice on the 1st line of Chinese")
          << m << chinese << 0 << -1 << end << none << 2 << true << QList<int>();
      QTest::addRow("%s: %s", box, "Home from inside the 2nd line of Chinese")
          << m << chinese << -1 << 100 << home << none << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "Shift+Home from inside the 2nd Latin line")
          << m << latin << -1 << 120 << home << shift << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "Home at the start of the 3rd line")
          << m << latin << 2 << -1 << home << none << 1 << true << QList<int>();
      QTest::addRow("%s: %s", box, "Ctrl+Right across an emoji")
          << m << emoji << -1 << 0 << right << ctrl << 5 << false << QList<int>{6, 12, 15, 18, 18};
      QTest::addRow("%s: %s", box, "Ctrl+Shift+Right across an emoji")
          << m << emoji << -1 << 0 << right << ctrlShift << 5 << false
          << QList<int>{6, 12, 15, 18, 18};
      QTest::addRow("%s: %s", box, "Ctrl+Left across an emoji")
          << m << emoji << -1 << 18 << left << ctrl << 6 << false << QList<int>();
      QTest::addRow("%s: %s", box, "Ctrl+Shift+Left across an emoji")
          << m << emoji << -1 << 18 << left << ctrlShift << 6 << false << QList<int>();
      QTest::addRow("%s: %s", box, "Ctrl+Right across flags and joined emoji")
          << m << flags << -1 << 0 << right << ctrl << 10 << false << QList<int>();
      QTest::addRow("%s: %s", box, "Ctrl+Left across flags and joined emoji")
          << m << flags << -1 << static_cast<int>(flags.size()) << left << ctrl << 10 << false
          << QList<int>();
    }
  }
  void caretMovesAsQtMakesThem() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    QFETCH(bool, typeX);
    QFETCH(QList<int>, stops);
    // The window's own box, of its own width, beside Qt's box wrapped alike.
    const auto window = ui_test::ShowWindow();
    ui::TextBox& box = mode == QTextOption::WrapAnywhere ? *window->编辑框2 : *window->编辑框1;
    QCOMPARE(static_cast<int>(box.WordWrapMode()), mode);
    QPlainTextEdit edit;
    edit.setFrameShape(QFrame::NoFrame);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setWordWrapMode(static_cast<QTextOption::WrapMode>(mode));
    edit.document()->setDocumentMargin(0);
    edit.setFont(box.TextFont());
    edit.resize(static_cast<int>(box.LineWidth()), box.height());
    edit.show();
    box.SetPlainText(text);
    edit.setPlainText(text);
    QTextBlock block = edit.document()->firstBlock();
    edit.document()->documentLayout()->blockBoundingRect(block);
    std::vector<qsizetype> editStarts;
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      editStarts.push_back(block.layout()->lineAt(i).textStart());
    }
    const std::vector<qsizetype> boxStarts = box.LineStarts(0);
    QVERIFY2(boxStarts == editStarts,
             qPrintable(QStringLiteral("different lines: box %1, edit %2")
                            .arg(ui_test::Starts(boxStarts), ui_test::Starts(editStarts))));
    const qsizetype start = line >= 0 ? boxStarts.at(static_cast<std::size_t>(line)) : position;
    box.SetSelection(start, start);
    QTextCursor cursor(edit.document());
    cursor.setPosition(static_cast<int>(start));
    edit.setTextCursor(cursor);
    QList<int> boxStops;
    QList<int> editStops;
    for (int i = 0; i < presses; ++i) {
      QTest::keyClick(&box, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
      QTest::keyClick(&edit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
      boxStops << static_cast<int>(box.CaretPosition());
      editStops << edit.textCursor().position();
    }
    auto list = [](const QList<int>& l) {
      QStringList s;
      for (int v : l) s << QString::number(v);
      return s.join(u' ');
    };
    QVERIFY2(stops.isEmpty() || editStops == stops,
             qPrintable(QStringLiteral("Qt's own box now stops at %1").arg(list(editStops))));
    QVERIFY2(boxStops == editStops, qPrintable(QStringLiteral("box stops at %1, Qt's box at %2")
                                                   .arg(list(boxStops), list(editStops))));
    QCOMPARE(box.AnchorPosition(), static_cast<qsizetype>(edit.textCursor().anchor()));
    if (typeX) {
      QTest::keyClick(&box, Qt::Key_X);
      QTest::keyClick(&edit, Qt::Key_X);
      const QString boxText = box.PlainText();
      const QString editText = edit.toPlainText();
      const qsizetype x = editText.indexOf(u'x');
      QVERIFY2(
          boxText == editText,
          qPrintable(QStringLiteral("typed X: box ...%1..., Qt's box ...%2...")
                         .arg(boxText.mid(std::max<qsizetype>(0, boxText.indexOf(u'x') - 4), 9),
                              editText.mid(std::max<qsizetype>(0, x - 4), 9))));
    }
  }
};

QTEST_MAIN(TextBoxDifferentialTest)
#include "text_box_differential_test.moc"

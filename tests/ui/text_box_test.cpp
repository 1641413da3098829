// The edit box driven as a user drives it: keys, selection, clipboard,
// undo, the mouse, an input method and a screen reader.
#include "ui/text_box/text_box.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTest>
#include <QTestEventList>
#include <QTimer>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ui/process/app_start.h"
#include "window_fixture.h"

namespace {

using ui_test::ShownTextBox;

// Short names for the modifiers keep each key row of editing_data short; they combine with | for
// Ctrl+Shift strokes.
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// One key stroke in a row. The modifiers default to none, so {Qt::Key_Left} is a plain Left.
struct Step {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What a row's user does: types a text (if any), then strikes the keys in
// order.
QTestEventList Typed(const QString& text, std::initializer_list<Step> steps = {}) {
  QTestEventList events;
  // The typed text is queued before the keys, so in a row the keys act on text typed as a single
  // run. An empty text adds nothing, which lets Keys reuse this function.
  if (!text.isEmpty()) events.addKeyClicks(text);
  for (const Step& step : steps) events.addKeyClick(step.key, step.modifiers);
  return events;
}

QTestEventList Keys(std::initializer_list<Step> steps) {
  return Typed(QString(), steps);
}

// Types each character as a key press carrying it, as a keyboard layout
// for any script would.
void TypeText(QWidget& widget, const QString& text) {
  for (const QChar c : text) {
    // The key code is Key_unknown and the character travels only in the event's text, so the box
    // must insert from the text and not from the key. Each QChar is one UTF-16 unit; the texts
    // typed here are all single-unit characters. sendEvent delivers the press straight to the
    // widget, and no release is sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &press);
  }
}

// Counts the paints of a widget and the area they covered.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Records the area of each paint in the order the paints arrive.
    if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
    // Returning false lets every paint go on, so recording does not change what the box draws.
    return false;
  }
  std::vector<QRect> rects;
};

}  // namespace

// Every slot makes its own box or window, so no text, selection or history carries from one test
// to the next.
class TextBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row: the box's text and selection (anchor, caret), the keys, and
  // the text and selection they leave.
  void editing_data() {
    // Positions are UTF-16 offsets. The anchor is the fixed end of a selection and the caret is
    // the moving end; equal values mean no selection.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedAnchor");
    QTest::addColumn<int>("expectedCaret");
    // Four units: a, the two halves of a surrogate pair, then b.
    const QString emoji = QString::fromUtf16(u"a\U0001F600b");
    // Three units: e with a combining acute accent, which make one character, then x.
    const QString accent = QString::fromUtf16(u"e\u0301x");
    QTest::newRow("typing inserts at the caret") << "ac" << 1 << 1 << Typed("b") << "abc" << 2 << 2;
    // From 4, the first Left steps over b to 3 and the second steps over both halves of the pair
    // to 1.
    QTest::newRow("Left steps over a surrogate pair")
        << emoji << 4 << 4 << Keys({{Qt::Key_Left}, {Qt::Key_Left}}) << emoji << 1 << 1;
    // From 0, one Right passes e and its mark together and stops at 2.
    QTest::newRow("Right steps over a base and its mark")
        << accent << 0 << 0 << Keys({{Qt::Key_Right}}) << accent << 2 << 2;
    // At 2, Backspace removes only the mark at 1, while Right and Delete treat e and its mark as
    // one character.
    QTest::newRow("Backspace takes one code point off")
        << accent << 2 << 2 << Keys({{Qt::Key_Backspace}}) << "ex" << 1 << 1;
    // At 3, Backspace removes both halves (units 1 and 2), leaving "ab" with the caret at 1.
    QTest::newRow("Backspace takes a whole surrogate pair")
        << emoji << 3 << 3 << Keys({{Qt::Key_Backspace}}) << "ab" << 1 << 1;
    // Delete at 0 removes e and its mark, two units, leaving "x".
    QTest::newRow("Delete takes the next character")
        << accent << 0 << 0 << Keys({{Qt::Key_Delete}}) << "x" << 0 << 0;
    // Two Shift+Right select 0..2; the X key types a lowercase x over the selection, giving "xc"
    // with the caret at 1.
    QTest::newRow("Shift+Right selects, typing replaces")
        << "abc" << 0 << 0 << Keys({{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_X}})
        << "xc" << 1 << 1;
    // With the anchor at 1 and the caret at 3, Left collapses the selection to 1 instead of
    // stepping from 3 to 2.
    QTest::newRow("Left collapses a selection to its start")
        << "abcd" << 1 << 3 << Keys({{Qt::Key_Left}}) << "abcd" << 1 << 1;
    // The move skips the space and stops at 6, the start of "world".
    QTest::newRow("Ctrl+Right goes to the next word")
        << "hello world" << 0 << 0 << Keys({{Qt::Key_Right, kCtrl}}) << "hello world" << 6 << 6;
    // The anchor stays at 11 while the caret goes to 6, so "world" is selected.
    QTest::newRow("Ctrl+Shift+Left selects the word before")
        << "hello world" << 11 << 11 << Keys({{Qt::Key_Left, kCtrl | kShift}}) << "hello world"
        << 11 << 6;
    // Removes 6..11 and keeps the space, leaving "hello " with the caret at 6.
    QTest::newRow("Ctrl+Backspace deletes the word before")
        << "hello world" << 11 << 11 << Keys({{Qt::Key_Backspace, kCtrl}}) << "hello " << 6 << 6;
    // Column 1 on "abc" maps to column 1 of "def", which starts at 4, so the caret lands on 5.
    QTest::newRow("Down and Up keep the column")
        << "abc\ndef\ng" << 1 << 1 << Keys({{Qt::Key_Down}}) << "abc\ndef\ng" << 5 << 5;
    // The caret stays at 5 and does not jump to the end of the text at 7.
    QTest::newRow("Down on the last line stays, as in Qt's boxes")
        << "abc\ndef" << 5 << 5 << Keys({{Qt::Key_Down}}) << "abc\ndef" << 5 << 5;
    // Ctrl+End puts the caret at 5, the text's size. Ctrl+Shift+Home then keeps the anchor there
    // and moves the caret to 0.
    QTest::newRow("Ctrl+End and Ctrl+Shift+Home")
        << "ab\ncd" << 0 << 0 << Keys({{Qt::Key_End, kCtrl}, {Qt::Key_Home, kCtrl | kShift}})
        << "ab\ncd" << 5 << 0;
    // The second paragraph "cd" starts at 3, so End from 4 stops at 5.
    QTest::newRow("Home and End of a paragraph")
        << "ab\ncd" << 4 << 4 << Keys({{Qt::Key_End}}) << "ab\ncd" << 5 << 5;
    QTest::newRow("Enter inserts a line break")
        << "ab" << 1 << 1 << Keys({{Qt::Key_Return}}) << "a\nb" << 2 << 2;
    // The three typed characters leave with a single Ctrl+Z.
    QTest::newRow("typing undoes as one step")
        << "x" << 1 << 1 << Typed("abc", {{Qt::Key_Z, kCtrl}}) << "x" << 1 << 1;
    QTest::newRow("Ctrl+Y redoes")
        << "x" << 1 << 1 << Typed("ab", {{Qt::Key_Z, kCtrl}, {Qt::Key_Y, kCtrl}}) << "xab" << 3
        << 3;
    QTest::newRow("Ctrl+Shift+Z redoes")
        << "x" << 1 << 1 << Typed("ab", {{Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrl | kShift}}) << "xab"
        << 3 << 3;
    // Delete removes "bc" (1..3). Undo puts it back with a caret at 3 and no selection, not the
    // 1..3 selection there was before.
    QTest::newRow("undo brings deleted text back with the caret after it, as in Qt's boxes")
        << "abcd" << 1 << 3 << Keys({{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}}) << "abcd" << 3 << 3;
    // Typing "ab", Left to 1, then c gives "acb". Ctrl+Z removes only the c, because the caret
    // move ended the first typing step.
    QTest::newRow("a caret move ends the typing step")
        << "" << 0 << 0 << Typed("ab", {{Qt::Key_Left}, {Qt::Key_C}, {Qt::Key_Z, kCtrl}}) << "ab"
        << 1 << 1;
    QTest::newRow("Ctrl+A then Delete empties")
        << "ab\ncd" << 2 << 2 << Keys({{Qt::Key_A, kCtrl}, {Qt::Key_Delete}}) << "" << 0 << 0;
    // Ctrl+C goes through the system clipboard. Ctrl+End collapses the selection to 2, and pasting
    // there gives "abab" with the caret at 4.
    QTest::newRow("copy and paste")
        << "ab" << 0 << 0
        << Keys({{Qt::Key_A, kCtrl}, {Qt::Key_C, kCtrl}, {Qt::Key_End, kCtrl}, {Qt::Key_V, kCtrl}})
        << "abab" << 4 << 4;
    // Ctrl+X cuts "a", leaving "bc". End goes to 2, and pasting gives "bca".
    QTest::newRow("cut and paste")
        << "abc" << 0 << 1 << Keys({{Qt::Key_X, kCtrl}, {Qt::Key_End}, {Qt::Key_V, kCtrl}}) << "bca"
        << 3 << 3;
  }
  void editing() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedAnchor);
    QFETCH(int, expectedCaret);
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->SetPlainText(text);
    // The text is set first so that the selection offsets refer to it.
    box->SetSelection(anchor, caret);
    // Events go straight to the box, not through the window system.
    keys.simulate(box.get());
    QVERIFY2(box->PlainText() == expectedText, qPrintable(box->PlainText()));
    // Anchor and caret are checked together, and both are printed on failure.
    QVERIFY2(box->AnchorPosition() == expectedAnchor && box->CaretPosition() == expectedCaret,
             qPrintable(QStringLiteral("anchor %1, caret %2")
                            .arg(box->AnchorPosition())
                            .arg(box->CaretPosition())));
  }

  // End on a line that wrapped inside a word goes to the line's end, which
  // is where the next line starts, as in Qt's boxes; Page Down moves the
  // view a page.
  void wrappedLinesAndPages() {
    // 5000 Q's with no space, at 200 by 100 pixels, make one paragraph broken into many lines at
    // arbitrary points.
    const auto box = ShownTextBox(QTextOption::WrapAnywhere, {200, 100});
    const QString text(5000, u'Q');
    box->SetPlainText(text);
    const std::vector<qsizetype> starts = box->LineStarts(0);
    // More than 20 lines are needed so that one Page Down cannot reach the end of the text.
    QVERIFY(starts.size() > 20);
    QTest::keyClick(box.get(), Qt::Key_End);
    // From 0, End stops at the wrap point, starts[1].
    QCOMPARE(box->CaretPosition(), starts[1]);
    QTest::keyClick(box.get(), Qt::Key_Right);
    QTest::keyClick(box.get(), Qt::Key_Home);
    // Right moves onto the second line at starts[1]+1, and Home brings the caret back to
    // starts[1]. So starts[1] is both the end of the first line and the start of the second.
    QCOMPARE(box->CaretPosition(), starts[1]);

    box->SetSelection(0, 0);
    QTest::keyClick(box.get(), Qt::Key_PageDown);
    const qsizetype top = box->FirstVisiblePosition();
    QVERIFY(top > 0);
    // After a page down the view's top must be a line start, not a point in the middle of a line.
    QVERIFY(std::find(starts.begin(), starts.end(), top) != starts.end());
    QVERIFY(box->CaretPosition() >= top);
    // The caret stays inside the visible box after the page move.
    QVERIFY(box->rect().contains(box->CaretRect()));
    QTest::keyClick(box.get(), Qt::Key_PageUp);
    QCOMPARE(box->FirstVisiblePosition(), 0);
    QCOMPARE(box->CaretPosition(), 0);

    // The view follows the caret to the end and back.
    QTest::keyClick(box.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(box->CaretPosition(), text.size());
    // The caret's line is the bottom one.
    const QRect caret = box->CaretRect();
    QVERIFY(box->contentsRect().contains(caret));
    // There is not room for a full further line below the caret, so the caret sits on the last
    // visible line.
    QVERIFY(caret.bottom() + caret.height() > box->contentsRect().bottom() - 4);
    QVERIFY(std::find(starts.begin(), starts.end(), box->FirstVisiblePosition()) != starts.end());
    QTest::keyClick(box.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(box->FirstVisiblePosition(), 0);
  }

  // Edits in long paragraphs keep every line where it belongs: after each
  // one the box shows the lines a fresh box shows for the same text.
  void editsKeepLinesRight() {
    // The same checks run for word-boundary wrapping and for wrapping anywhere.
    for (const auto wrap : {QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere}) {
      const auto box = ShownTextBox(wrap, {250, 100});
      QString text;
      // 3000 pieces of Latin, CJK and a fullwidth comma build a long first paragraph; i % 97
      // varies the word lengths.
      for (int i = 0; i < 3000; ++i) text += QStringLiteral("word%1 中文，").arg(i % 97);
      // A second paragraph follows a line break so that the line check also covers a paragraph
      // after the edited one.
      box->SetPlainText(text + QStringLiteral("\n第二段"));
      // A fixed seed makes any failing edit repeat on every run.
      QRandomGenerator random(7);
      for (int edit = 0; edit < 30; ++edit) {
        // The returned lines are dropped; only the call itself matters before the edit.
        box->LineStarts(0);
        const auto at = static_cast<qsizetype>(random.bounded(static_cast<int>(box->TextSize())));
        // Edits 2, 5, 8 and so on delete a selection of 0 to 39 units, cut short at the end of the
        // text; the others insert text at a point.
        if (edit % 3 == 2) {
          box->SetSelection(at, std::min(box->TextSize(), at + random.bounded(40)));
          QTest::keyClick(box.get(), Qt::Key_Delete);
        } else {
          box->SetSelection(at, at);
          // "长 x" has a space, so it adds a word-wrap point; "ab" does not.
          TypeText(*box, edit % 2 ? QStringLiteral("ab") : QStringLiteral("长 x"));
        }
        // The fresh box has the same wrap mode and size but lays the text out from scratch, so it
        // is the reference.
        ui::TextBox fresh(wrap);
        fresh.resize(box->size());
        fresh.SetPlainText(box->PlainText());
        for (qsizetype paragraph = 0; paragraph < 2; ++paragraph) {
          const std::vector<qsizetype> edited = box->LineStarts(paragraph);
          const std::vector<qsizetype> whole = fresh.LineStarts(paragraph);
          std::size_t line = 0;
          while (line < edited.size() && line < whole.size() && edited[line] == whole[line]) ++line;
          // The check passes only if both lists match in full. The message gives the edit, its
          // position, the first line that differs and the two starts there, with -1 where a list
          // ran out.
          QVERIFY2(line == edited.size() && line == whole.size(),
                   qPrintable(QStringLiteral("edit %1 at %2, line %3: %4 against %5")
                                  .arg(edit)
                                  .arg(at)
                                  .arg(line)
                                  .arg(line < edited.size() ? edited[line] : -1)
                                  .arg(line < whole.size() ? whole[line] : -1)));
        }
      }
    }
  }

  void mouse() {
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->SetPlainText(QStringLiteral("first line\nsecond words here"));
    const QRect first = box->CharacterRect(0);
    const QRect sixth = box->CharacterRect(6);  // the l of line
    // The point is 1 pixel right of the l's left edge, in its left half, so the caret goes before
    // it at 6.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, sixth.topLeft() + QPoint(1, 2));
    QCOMPARE(box->CaretPosition(), 6);
    QVERIFY(!box->HasSelection());
    // "first line\n" takes 11 units, so 13 is the c of "second". A double-click selects the whole
    // word without the space after it.
    QTest::mouseDClick(box.get(), Qt::LeftButton, {}, box->CharacterRect(13).center());
    QCOMPARE(box->SelectedText(), QStringLiteral("second"));
    // The drag runs from the left edge of character 0 to the left edge of character 5 (the space),
    // selecting 0..5.
    QTest::mousePress(box.get(), Qt::LeftButton, {}, first.topLeft() + QPoint(0, 2));
    QTest::mouseMove(box.get(), box->CharacterRect(5).topLeft() + QPoint(0, 2));
    QTest::mouseRelease(box.get(), Qt::LeftButton, {},
                        box->CharacterRect(5).topLeft() + QPoint(0, 2));
    QCOMPARE(box->SelectedText(), QStringLiteral("first"));
  }

  void inputMethod() {
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->SetPlainText(QStringLiteral("你好"));
    box->SetSelection(1, 1);
    // A three-letter preedit with its cursor at offset 3, its end; length 1 makes that cursor
    // visible.
    QInputMethodEvent preedit(QStringLiteral("shi"),
                              {{QInputMethodEvent::Cursor, 3, 1, QVariant()}});
    QApplication::sendEvent(box.get(), &preedit);
    QCOMPARE(box->PlainText(), QStringLiteral("你好"));  // preedit is shown, not inserted
    const QRect withPreedit = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY(withPreedit.isValid());

    // A commit with no preedit string replaces the preedit and inserts "世" at 1, so the caret
    // moves to 2.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("世"));
    QApplication::sendEvent(box.get(), &commit);
    QCOMPARE(box->PlainText(), QStringLiteral("你世好"));
    QCOMPARE(box->CaretPosition(), 2);
    QCOMPARE(box->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("你世好"));
    QCOMPARE(box->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    QVERIFY(box->inputMethodQuery(Qt::ImEnabled).toBool());
    QVERIFY(box->testAttribute(Qt::WA_InputMethodEnabled));
    box->SetSelection(0, 1);
    QCOMPARE(box->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("你"));
    QCOMPARE(box->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 0);
    // Typing through the input method undoes like typing.
    QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->PlainText(), QStringLiteral("你好"));
  }

  void accessibleText() {
    const auto window = ui_test::ShowWindow();
    ui::TextBox* box = window->编辑框1;
    // Eight units: two CJK characters, a space and five letters.
    box->SetPlainText(QStringLiteral("你好 world"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("文本"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window->编辑框2)->text(QAccessible::Name),
             QStringLiteral("加密文本"));
    QVERIFY(accessible->state().editable);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->characterCount(), 8);
    QCOMPARE(text->text(0, 2), QStringLiteral("你好"));
    // Sets selection 0 to offsets 3..8, which is "world".
    text->setSelection(0, 3, 8);
    QCOMPARE(box->SelectedText(), QStringLiteral("world"));
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(std::make_pair(start, end), std::make_pair(3, 8));
    // The caret sits at the selection's end, 8.
    QCOMPARE(text->cursorPosition(), 8);
    text->setCursorPosition(1);
    QCOMPARE(box->CaretPosition(), 1);
    QVERIFY(text->characterRect(0).isValid());
    // offsetAtPoint takes screen coordinates, hence mapToGlobal; the centre of character 1 maps
    // back to 1.
    QCOMPARE(text->offsetAtPoint(box->mapToGlobal(box->CharacterRect(1).center())), 1);
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    QVERIFY(editable != nullptr);
    // Inserting the comma at 2 gives nine units, with " world" at 3..9.
    editable->insertText(2, QStringLiteral("，"));
    // Replacing 3..9 swaps " world" for "世界".
    editable->replaceText(3, 9, QStringLiteral("世界"));
    QCOMPARE(box->PlainText(), QStringLiteral("你好，世界"));
  }

  void contextMenuInChinese() {
    ui::LoadQtChineseTranslation(*QCoreApplication::instance());
    const auto box = ShownTextBox(QTextOption::WrapAnywhere);
    box->SetPlainText(QStringLiteral("abc"));
    // A selection is made before the menu opens.
    box->SetSelection(0, 1);
    QStringList shown;
    // A zero-delay timer fires only once an event loop runs. The check below counts on the menu
    // running its own loop inside sendEvent; the lambda reads the popup, keeps each non-separator
    // label up to its tab (dropping the shortcut text), and closes the menu so sendEvent returns.
    QTimer::singleShot(0, [&shown] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) shown << action->text().section(u'\t', 0, 0);
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(),
                            box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box.get(), &event);
    // The entries are counted before the translation check, so the count is tested even when the
    // test skips.
    QCOMPARE(shown.size(), 7);
    // If the lookup returns the English source, no Chinese catalogue is loaded and only the label
    // checks are skipped.
    if (QCoreApplication::translate("QWidgetTextControl", "&Copy") == QStringLiteral("&Copy")) {
      QSKIP("Qt's Chinese translation is not installed");
    }
    QVERIFY2(shown[0].startsWith(QStringLiteral("撤")), qPrintable(shown.join(u',')));
    QVERIFY(shown[3].contains(QStringLiteral("复制")));
  }

  // Blinking repaints the caret's own rectangle and nothing else.
  void caretBlinksInItsOwnRectangle() {
    // Qt reports the full blink cycle in milliseconds; zero or a negative value means the caret
    // does not blink.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash < 2) QSKIP("the platform does not blink the caret");
    const auto box = ShownTextBox(QTextOption::WrapAnywhere);
    // A box full of text means any paint larger than the caret would show up as a different
    // rectangle.
    box->SetPlainText(QString(20000, u'x'));
    // The paints from showing the box and setting its text land before the recorder starts.
    QTest::qWait(50);
    PaintRecorder recorder(*box);
    // 1.25 cycles makes at least one blink paint likely, for example 1250 ms for a 1000 ms cycle.
    QTest::qWait(flash + flash / 4);
    QVERIFY(!recorder.rects.empty());
    for (const QRect& rect : recorder.rects) QCOMPARE(rect, box->CaretRect());
  }

  // The box takes a long text whole, edits it and gives it back unchanged.
  void longTextRoundTrip() {
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // 2 << 20 is 2,097,152 copies of one character in a single paragraph.
    const QString line(2 << 20, u'密');
    box->SetPlainText(line);
    QTest::keyClick(box.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box.get(), Qt::Key_A);
    QTest::keyClick(box.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box.get(), Qt::Key_B);
    // The two typed letters are the only change: the size grows by exactly 2.
    QCOMPARE(box->PlainText().size(), line.size() + 2);
    QVERIFY(box->PlainText().startsWith(u'b') && box->PlainText().endsWith(u'a'));
    // After Ctrl+Home and typing, the view has followed the caret back to the top.
    QVERIFY(box->rect().contains(box->CaretRect()));
  }
};

QTEST_MAIN(TextBoxTest)
#include "text_box_test.moc"

// The window's boxes in a user's hands beyond plain keys: drag and drop, the
// touchpad and the wheel, triple clicks, word-wise drags, scrolling while a
// drag rests past the edge, characters that are not letters, long clusters
// and long astral words; each checked against Qt's QPlainTextEdit where it
// shows the same thing.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <climits>

#include "text_box_pair.h"
#include "window_fixture.h"

namespace {

using ui_test::BoxPair;
using ui_test::ShownTextBox;

QString Repeated(const QString& text, int times) {
  QString all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Mouse events with times the test keeps: the clicks of one gesture close
// together, as a user makes them.
class Mouse {
 public:
  void Send(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    clock_ += 20;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target.mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(clock_);
    QApplication::sendEvent(&target, &event);
  }
  void DoubleClick(QWidget& target, QPoint at) {
    Send(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Send(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  }

 private:
  quint64 clock_ = 5000000;
};

// Where the mouse points at a text position in the box, and in the edit.
QPoint BoxPoint(ui::TextBox& box, qsizetype position) {
  const QRect rect = box.CharacterRect(position);
  return {rect.left() + 1, rect.center().y()};
}
QPoint EditPoint(QPlainTextEdit& edit, qsizetype position) {
  QTextCursor cursor(edit.document());
  cursor.setPosition(static_cast<int>(position));
  const QRect rect = edit.cursorRect(cursor);
  return {rect.left() + 1, rect.center().y()};
}

// The drag events a drop from another program sends, at a point.
void DropText(QWidget& target, QPoint at, const QString& text, Qt::DropActions actions,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMimeData data;
  data.setText(text);
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(&target, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(&target, &move);
  QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(&target, &drop);
}

// The index of the line that starts at position in a one-paragraph text.
int LineIndex(ui::TextBox& box, qsizetype position) {
  const std::vector<qsizetype> starts = box.LineStarts(0);
  const auto found = std::find(starts.begin(), starts.end(), position);
  return found == starts.end() ? -1 : static_cast<int>(found - starts.begin());
}

void Wheel(QWidget& target, QPoint pixels, QPoint angle) {
  const QPointF at = target.rect().center();
  QWheelEvent wheel(at, target.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&target, &wheel);
}

}  // namespace

class TextBoxInputTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- drag and drop ----------------------------------------------------------

  // Text dropped from another program goes in where it is dropped, as in
  // Qt's box.
  void dropFromOutside_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("modifiers");
    const QString text = QStringLiteral("first line\nsecond line of words\nthird");
    QTest::newRow("into the second line") << text << 0 << 0 << 18 << "外来text" << 0;
    QTest::newRow("at the start") << text << 5 << 5 << 0 << "x" << 0;
    QTest::newRow("with a selection elsewhere") << text << 0 << 5 << 25 << "new" << 0;
    QTest::newRow("over the selection") << text << 11 << 17 << 14 << "mid" << 0;
    QTest::newRow("with Ctrl, a copy") << text << 0 << 0 << 6 << "copy" << int(Qt::ControlModifier);
    QTest::newRow("line breaks of every kind")
        << text << 0 << 0 << 3 << "a\r\nb\rc\u2028d\u2029e" << 0;
  }
  void dropFromOutside() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(int, target);
    QFETCH(QString, dropped);
    QFETCH(int, modifiers);
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(text);
    pair.SetSelection(anchor, caret);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    DropText(pair.box, BoxPoint(pair.box, target), dropped, Qt::CopyAction | Qt::MoveAction, mods);
    DropText(*pair.edit.viewport(), EditPoint(pair.edit, target), ui_test::AsTheBoxHoldsIt(dropped),
             Qt::CopyAction | Qt::MoveAction, mods);
    QCOMPARE(pair.box.PlainText(), ui_test::EditText(pair.edit));
    QVERIFY(pair.box.PlainText().contains(ui_test::AsTheBoxHoldsIt(dropped)));
    QCOMPARE(pair.box.AnchorPosition(), pair.edit.textCursor().anchor());
    QCOMPARE(pair.box.CaretPosition(), pair.edit.textCursor().position());
    // The drop is one undo step.
    QTest::keyClick(&pair.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(pair.box.PlainText(), text);
  }

  // Both of the window's boxes take text dropped on them.
  void windowBoxesTakeDrops() {
    const auto window = ui_test::ShowWindow();
    for (ui::TextBox* box : {window->编辑框1, window->编辑框2}) {
      box->SetPlainText(QStringLiteral("dropped here"));
      QVERIFY2(box->acceptDrops(), qPrintable(box->objectName() + " refuses every drop"));
      DropText(*box, BoxPoint(*box, 8), QStringLiteral("in "), Qt::CopyAction);
      QCOMPARE(box->PlainText(), QStringLiteral("dropped in here"));
    }
  }

  // Something that is not text is refused, and nothing changes.
  void dropOfNoTextIsRefused() {
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    box->SetPlainText(QStringLiteral("unchanged"));
    QMimeData data;
    data.setData(QStringLiteral("application/octet-stream"), QByteArray("\x01\x02", 2));
    const QPoint at = BoxPoint(*box, 3);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.get(), &drop);
    QCOMPARE(box->PlainText(), QStringLiteral("unchanged"));
  }

  // Dragging the selection out starts a drag with its text; whatever the
  // platform does with it, the box neither hangs nor loses text it kept.
  void dragOutOfTheSelection() {
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    box->SetPlainText(QStringLiteral("drag these words away"));
    box->SetSelection(5, 16);
    Mouse mouse;
    const QPoint from = BoxPoint(*box, 8);
    // A platform that runs the drag waits for the button to come up.
    QTimer::singleShot(200, box.get(), [&] {
      QTest::mouseRelease(box->windowHandle(), Qt::LeftButton, {}, box->mapTo(box->window(), from));
    });
    mouse.Send(*box, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse.Send(*box, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 5, 0),
               Qt::LeftButton);
    mouse.Send(*box, QEvent::MouseButtonRelease, from, Qt::NoButton);
    QTest::qWait(300);
    const QString after = box->PlainText();
    QVERIFY2(
        after == QStringLiteral("drag these words away") || after == QStringLiteral("drag away"),
        qPrintable(after));
    QVERIFY(!ui_test::HasLoneSurrogate(after));
  }

  // ---- wheel and touchpad -----------------------------------------------------

  void touchpadScrolls_data() {
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("angle");  // each event's angle delta
    QTest::addColumn<bool>("withPixels");
    QTest::addColumn<int>("notches");  // what they add up to
    QTest::newRow("eight eighths of a notch down") << 8 << -15 << false << 1;
    QTest::newRow("eight eighths with pixel deltas, as a touchpad sends") << 8 << -15 << true << 1;
    QTest::newRow("sixteen eighths") << 16 << -15 << false << 2;
    QTest::newRow("four quarters of a notch") << 4 << -30 << false << 1;
    QTest::newRow("one notch") << 1 << -120 << false << 1;
  }
  // Small turns add up: eight events of an eighth of a notch scroll as far
  // as one notch, wheelScrollLines lines.
  void touchpadScrolls() {
    QFETCH(int, events);
    QFETCH(int, angle);
    QFETCH(bool, withPixels);
    QFETCH(int, notches);
    const auto window = ui_test::ShowWindow();
    ui::TextBox& box = *window->编辑框1;
    box.SetPlainText(Repeated(QStringLiteral("一行文字，"), 2000));
    const int lineHeight = box.CaretRect().height();
    QVERIFY(lineHeight > 0);
    const int lines = QApplication::wheelScrollLines();
    // The pixel deltas add up to the same number of lines.
    const int pixelsInAll = -angle * events * lines * lineHeight / 120;
    int pixelsSent = 0;
    for (int i = 1; i <= events; ++i) {
      const int pixels = withPixels ? pixelsInAll * i / events - pixelsSent : 0;
      pixelsSent += pixels;
      Wheel(box, QPoint(0, -pixels), QPoint(0, angle));
    }
    QCOMPARE(LineIndex(box, box.FirstVisiblePosition()), notches * lines);
    // And back up the same way.
    pixelsSent = 0;
    for (int i = 1; i <= events; ++i) {
      const int pixels = withPixels ? pixelsInAll * i / events - pixelsSent : 0;
      pixelsSent += pixels;
      Wheel(box, QPoint(0, pixels), QPoint(0, -angle));
    }
    QCOMPARE(box.FirstVisiblePosition(), 0);
  }

  // Deltas no wheel sends scroll at most a page each way, as Qt's scroll
  // bars do, with no arithmetic overflow (the sanitizer build checks).
  void hugeDeltas() {
    const auto window = ui_test::ShowWindow();
    ui::TextBox& box = *window->编辑框2;
    box.SetPlainText(Repeated(QStringLiteral("0123456789"), 3000));
    const std::vector<qsizetype> starts = box.LineStarts(0);
    for (const QPoint delta : {QPoint(0, INT_MIN), QPoint(0, INT_MAX), QPoint(INT_MAX, INT_MIN),
                               QPoint(0, -2000000000), QPoint(INT_MIN, INT_MIN),
                               QPoint(0, 2000000000), QPoint(INT_MIN, 0), QPoint(INT_MAX, 0)}) {
      const qsizetype before = box.FirstVisiblePosition();
      Wheel(box, delta, delta);
      const qsizetype top = box.FirstVisiblePosition();
      QVERIFY(std::find(starts.begin(), starts.end(), top) != starts.end());
      const bool vertical = delta.y() != 0 && (delta.x() == 0 || delta.y() == INT_MIN);
      if (vertical && delta.y() < 0) QVERIFY(top > before);
      if (vertical && delta.y() > 0) QVERIFY(top < before || top == 0);
      if (!vertical) QCOMPARE(top, before);  // sideways: the lines wrap
    }
  }

  // ---- the mouse --------------------------------------------------------------

  void tripleClickSelectsTheParagraph_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    const QString text = QStringLiteral(
        "first line\nsecond paragraph that is long enough to wrap "
        "onto a second and a third shown line\nthird");
    QTest::newRow("a paragraph with its line break") << text << 14;
    QTest::newRow("on a wrapped line of it") << text << 70;
    QTest::newRow("the first paragraph") << text << 3;
    QTest::newRow("the last paragraph, no line break after it") << text << text.size() - 2;
    QTest::newRow("Chinese") << QStringLiteral("第一段\n今天的天气很好，我们去公园散步。\n末") << 6;
  }
  // As in Qt's box: the paragraph and its line break.
  void tripleClickSelectsTheParagraph() {
    QFETCH(QString, text);
    QFETCH(int, at);
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(text);
    Mouse mouse;
    for (QWidget* target : {static_cast<QWidget*>(&pair.box), pair.edit.viewport()}) {
      const QPoint point = target == &pair.box ? BoxPoint(pair.box, at) : EditPoint(pair.edit, at);
      mouse.DoubleClick(*target, point);
      mouse.Send(*target, QEvent::MouseButtonRelease, point, Qt::NoButton);
      mouse.Send(*target, QEvent::MouseButtonPress, point, Qt::LeftButton);
      mouse.Send(*target, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
    QCOMPARE(pair.box.SelectedText(),
             pair.edit.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    QCOMPARE(pair.box.AnchorPosition(), pair.edit.textCursor().anchor());
    QCOMPARE(pair.box.CaretPosition(), pair.edit.textCursor().position());
  }

  // A click at a wrapped line's end, as in Qt's box: over the right half of
  // its last character the caret goes to the line's end, which is where the
  // next line starts; past the line's text it stays before that character.
  void clickAtAWrappedLinesEnd_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("beyond");  // pixels right of the last character's middle
    QTest::addColumn<bool>("lineEnd");
    const int anywhere = static_cast<int>(QTextOption::WrapAnywhere);
    QTest::newRow("right half of the last character") << anywhere << 3 << true;
    QTest::newRow("past the line's text") << anywhere << 40 << false;
  }
  void clickAtAWrappedLinesEnd() {
    QFETCH(int, mode);
    QFETCH(int, beyond);
    QFETCH(bool, lineEnd);
    BoxPair pair(static_cast<QTextOption::WrapMode>(mode), {300, 160});
    pair.SetText(Repeated(QStringLiteral("今天的天气很好，我们去公园散步。"), 4));
    const std::vector<qsizetype> starts = pair.box.LineStarts(0);
    QVERIFY(starts.size() > 2);
    const qsizetype last = starts[1] - 1;
    const QRect box = pair.box.CharacterRect(last);
    QTextCursor cursor(pair.edit.document());
    cursor.setPosition(static_cast<int>(last));
    const QRect edit = pair.edit.cursorRect(cursor);
    Mouse mouse;
    for (auto [target, point] :
         {std::pair<QWidget*, QPoint>{&pair.box, {box.center().x() + beyond, box.center().y()}},
          {pair.edit.viewport(), {edit.left() + box.width() / 2 + beyond, edit.center().y()}}}) {
      mouse.Send(*target, QEvent::MouseButtonPress, point, Qt::LeftButton);
      mouse.Send(*target, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
    QCOMPARE(pair.box.CaretPosition(), pair.edit.textCursor().position());
    QCOMPARE(pair.box.CaretPosition(), lineEnd ? starts[1] : last);
  }

  void doubleClickDragExtendsByWords_data() {
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("selected");
    // "alpha beta gamma delta": beta 6-10, gamma 11-16, delta 17-22.
    QTest::newRow("forward into a word") << 7 << 19 << "beta gamma delta";
    QTest::newRow("backward into a word") << 8 << 2 << "alpha beta";
    QTest::newRow("within the word") << 7 << 9 << "beta";
    // Past the end of the word under the mouse, Qt's box leaves the
    // selection as it was; so does the box.
    QTest::newRow("forward onto a space") << 7 << 16 << "beta";
    // Right at a word's start the mouse is nearer that start than its end.
    QTest::newRow("forward onto a word's start") << 7 << 11 << "beta ";
  }
  void doubleClickDragExtendsByWords() {
    QFETCH(int, at);
    QFETCH(int, to);
    QFETCH(QString, selected);
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    box->SetPlainText(QStringLiteral("alpha beta gamma delta"));
    Mouse mouse;
    const QPoint point = BoxPoint(*box, at);
    mouse.DoubleClick(*box, point);
    QCOMPARE(box->SelectedText(), QStringLiteral("beta"));
    mouse.Send(*box, QEvent::MouseMove, BoxPoint(*box, to), Qt::LeftButton);
    mouse.Send(*box, QEvent::MouseButtonRelease, BoxPoint(*box, to), Qt::NoButton);
    QCOMPARE(box->SelectedText(), selected);
  }

  // A double click on a word that runs on below the view, and a drag over
  // it, leave the view where it was, as in Qt's box: the point under the
  // mouse keeps meaning the same place.
  void doubleClickKeepsTheView() {
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    box->SetPlainText(Repeated(QStringLiteral("word "), 200) + Repeated(QStringLiteral("x"), 2000));
    box->SetSelection(1000, 1000);  // the long word starts on the last line shown
    const qsizetype top = box->FirstVisiblePosition();
    const QPoint start = BoxPoint(*box, 1000);
    QVERIFY(box->rect().contains(start));
    Mouse mouse;
    mouse.DoubleClick(*box, start);
    QCOMPARE(box->AnchorPosition(), 1000);
    QCOMPARE(box->CaretPosition(), 3000);
    QCOMPARE(box->FirstVisiblePosition(), top);
    mouse.Send(*box, QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
    mouse.Send(*box, QEvent::MouseButtonRelease, start + QPoint(20, 0), Qt::NoButton);
    QCOMPARE(box->FirstVisiblePosition(), top);
  }

  // While a drag rests below the box, the view keeps scrolling and the
  // selection with it.
  void dragPastTheEdgeKeepsScrolling() {
    const auto window = ui_test::ShowWindow();
    ui::TextBox& box = *window->编辑框1;
    box.SetPlainText(Repeated(QStringLiteral("word "), 4000));
    Mouse mouse;
    const QPoint from = BoxPoint(box, 2);
    mouse.Send(box, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const QPoint below(from.x() + 40, box.height() + 15);
    mouse.Send(box, QEvent::MouseMove, below, Qt::LeftButton);
    const int afterMove = LineIndex(box, box.FirstVisiblePosition());
    QTest::qWait(600);  // the mouse rests there
    const int afterRest = LineIndex(box, box.FirstVisiblePosition());
    mouse.Send(box, QEvent::MouseButtonRelease, below, Qt::NoButton);
    QVERIFY2(afterRest > afterMove + 1,
             qPrintable(QStringLiteral("top line %1 after the move, %2 after resting")
                            .arg(afterMove)
                            .arg(afterRest)));
    QCOMPARE(box.AnchorPosition(), 2);
    QVERIFY(box.CaretPosition() > box.FirstVisiblePosition());
    // Released, nothing scrolls on.
    const qsizetype top = box.FirstVisiblePosition();
    QTest::qWait(300);
    QCOMPARE(box.FirstVisiblePosition(), top);
  }

  // ---- characters ---------------------------------------------------------------

  void formatAndPrivateUseCharactersType_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ZWNJ as a Persian layout sends it, Shift+Space")
        << int(Qt::Key_Space) << int(Qt::ShiftModifier) << "\u200C";
    QTest::newRow("ZWNJ") << int(Qt::Key_unknown) << 0 << "\u200C";
    QTest::newRow("ZWJ") << int(Qt::Key_unknown) << 0 << "\u200D";
    QTest::newRow("LRM") << int(Qt::Key_unknown) << 0 << "\u200E";
    QTest::newRow("RLM") << int(Qt::Key_unknown) << 0 << "\u200F";
    QTest::newRow("soft hyphen") << int(Qt::Key_unknown) << 0 << "\u00AD";
    QTest::newRow("private use") << int(Qt::Key_unknown) << 0 << "\uE000";
    QTest::newRow("private use, last of the BMP") << int(Qt::Key_unknown) << 0 << "\uF8FF";
    QTest::newRow("private use, plane 15")
        << int(Qt::Key_unknown) << 0 << QString::fromUtf16(u"\U000F0000");
  }
  void formatAndPrivateUseCharactersType() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    const auto window = ui_test::ShowWindow();
    QPlainTextEdit edit;
    for (QWidget* target : {static_cast<QWidget*>(window->编辑框1), static_cast<QWidget*>(&edit)}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
      QApplication::sendEvent(target, &press);
    }
    QCOMPARE(edit.toPlainText(), typed);  // what Qt's box does with it
    QCOMPARE(window->编辑框1->PlainText(), typed);
    QCOMPARE(window->编辑框1->CaretPosition(), typed.size());
  }

  void rightToLeftTextIsShown_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Hebrew") << QStringLiteral("שלום עולם");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا بالعالم");
    QTest::newRow("after an RLM") << QStringLiteral("\u200Fabc");
    QTest::newRow("a Latin paragraph whose wrapped line starts in Hebrew")
        << Repeated(QStringLiteral("Latin text שלום עולם "), 12);
  }
  // Every character of right-to-left text is drawn inside the box, and so
  // is the caret.
  void rightToLeftTextIsShown() {
    QFETCH(QString, text);
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    box->SetPlainText(text);
    const QRect inside = box->contentsRect();
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QRect rect = box->CharacterRect(i);
      if (rect.isNull()) continue;  // below the view
      QVERIFY2(
          inside.contains(rect.topLeft()),
          qPrintable(QStringLiteral("character %1 at %2,%3").arg(i).arg(rect.x()).arg(rect.y())));
    }
    for (const qsizetype at : {qsizetype(0), qsizetype(2), text.size()}) {
      box->SetSelection(at, at);
      QVERIFY2(
          inside.contains(box->CaretRect()),
          qPrintable(QStringLiteral("caret at %1 drawn at %2").arg(at).arg(box->CaretRect().x())));
    }
  }

  // A paste is an undo step of its own, even right after typing.
  void pasteAfterTypingUndoesAlone() {
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    for (QWidget* target : {static_cast<QWidget*>(&pair.box), static_cast<QWidget*>(&pair.edit)}) {
      QTest::keyClicks(target, QStringLiteral("abc"));
      QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    }
    QCOMPARE(pair.edit.toPlainText(), QStringLiteral("abc"));
    QCOMPARE(pair.box.PlainText(), QStringLiteral("abc"));
    QTest::keyClick(&pair.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(pair.box.PlainText(), QString());
  }

  void clusterOfAHundredMarks_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<int>("expectedAnchor");
    // "x" + "a" and 100 marks + "b": the cluster is 1-102.
    const QString after = QStringLiteral("x") + QStringLiteral("a") + QString(100, QChar(0x0301));
    QTest::newRow("Right steps over it") << 1 << int(Qt::Key_Right) << 0 << QString() << 102 << 102;
    QTest::newRow("Shift+Right selects it whole")
        << 1 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QString() << 102 << 1;
    QTest::newRow("Left steps back over it")
        << 102 << int(Qt::Key_Left) << 0 << QString() << 1 << 1;
    QTest::newRow("Delete takes it whole")
        << 1 << int(Qt::Key_Delete) << 0 << QStringLiteral("xb") << 1 << 1;
    QTest::newRow("Backspace takes one mark")
        << 102 << int(Qt::Key_Backspace) << 0
        << QStringLiteral("xa") + QString(99, QChar(0x0301)) + QStringLiteral("b") << 101 << 101;
  }
  void clusterOfAHundredMarks() {
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, expectedCaret);
    QFETCH(int, expectedAnchor);
    const QString cluster =
        QStringLiteral("xa") + QString(100, QChar(0x0301)) + QStringLiteral("b");
    const auto box = ShownTextBox(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    box->SetPlainText(cluster);
    box->SetSelection(caret, caret);
    QTest::keyClick(box.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box->PlainText(), text.isEmpty() ? cluster : text);
    QCOMPARE(box->CaretPosition(), expectedCaret);
    QCOMPARE(box->AnchorPosition(), expectedAnchor);
  }

  void astralWordLongerThanAWindow_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // "x " + 700 mathematical letters (1,400 units) + " y".
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Right from its start") << 2 << int(Qt::Key_Right) << ctrl;
    QTest::newRow("Ctrl+Right from inside") << 602 << int(Qt::Key_Right) << ctrl;
    QTest::newRow("Ctrl+Shift+Right from its start") << 2 << int(Qt::Key_Right) << ctrlShift;
    QTest::newRow("Ctrl+Left from its end") << 1402 << int(Qt::Key_Left) << ctrl;
    QTest::newRow("Ctrl+Left from inside") << 1200 << int(Qt::Key_Left) << ctrl;
    QTest::newRow("Ctrl+Delete from its start") << 2 << int(Qt::Key_Delete) << ctrl;
    QTest::newRow("Ctrl+Delete from inside") << 602 << int(Qt::Key_Delete) << ctrl;
    QTest::newRow("Ctrl+Backspace from its end") << 1402 << int(Qt::Key_Backspace) << ctrl;
    QTest::newRow("Ctrl+Backspace from inside") << 1200 << int(Qt::Key_Backspace) << ctrl;
  }
  // Word moves and word deletes in a word longer than any window the box
  // looks through never leave half a character, and go where Qt's box goes.
  void astralWordLongerThanAWindow() {
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString text = QStringLiteral("x ") + Repeated(QString::fromUtf16(u"\U0001D400"), 700) +
                         QStringLiteral(" y");
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(text);
    pair.SetSelection(caret, caret);
    QTest::keyClick(&pair.box, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(&pair.edit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    const QString boxText = pair.box.PlainText();
    QVERIFY(!ui_test::HasLoneSurrogate(boxText));
    QVERIFY(!ui_test::SplitsSurrogatePair(boxText, pair.box.CaretPosition()));
    QVERIFY(!ui_test::SplitsSurrogatePair(boxText, pair.box.AnchorPosition()));
    QCOMPARE(boxText.size(), ui_test::EditText(pair.edit).size());
    QCOMPARE(boxText, ui_test::EditText(pair.edit));
    QCOMPARE(pair.box.CaretPosition(), pair.edit.textCursor().position());
    QCOMPARE(pair.box.AnchorPosition(), pair.edit.textCursor().anchor());
  }
};

QTEST_MAIN(TextBoxInputTest)
#include "text_box_input_test.moc"

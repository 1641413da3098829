// The box as a screen reader reads it: every call of the accessible text
// interfaces answered as Qt's own QPlainTextEdit answers it, beside it with
// the same text wrapped at the same width, for offsets before, inside and
// past the text; edits through the interface never split a character; and
// the events a screen reader follows the caret, the selection and the text
// by are those Qt's box sends.
//
// A call that never returns is caught by a watchdog thread, which names the
// call and ends the test; Qt's box is asked first, so a hang is the box's.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "text_box_pair.h"

namespace {

using ui_test::BoxPair;

// Ends the test when one call takes longer than a screen reader would ever
// wait, naming the call.
class Watchdog {
 public:
  // The watching thread starts in the constructor. thread_ is declared after stop_, started_,
  // mutex_ and call_, so all of them are initialised before Watch first reads them.
  Watchdog() : thread_([this] { Watch(); }) {}
  // Setting stop_ ends the loop at its next wake, at most about 50 ms later, and join waits for
  // that before the members are destroyed.
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  // The running thread holds this pointer, so the object must not be copied.
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // call_ is written under the mutex because the watching thread reads it when it reports.
  // started_ is set only after the new name is in place, so a report always names the call being
  // timed.
  void Start(const QString& call) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      call_ = call.toStdString();
    }
    started_ = Now();
  }
  // Zero means no call is being timed; Watch ignores the clock while started_ holds zero.
  void Done() { started_ = 0; }

 private:
  // Uses milliseconds on the steady clock, which does not jump when the wall clock is changed, so
  // elapsed times cannot go negative or leap.
  static long long Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Wakes every 50 ms and fails once a timed call has run for more than 10000 ms; the message
  // shows 10000 / 1000 = 10 s. std::_Exit ends the process at once with status 3, without
  // destructors or atexit handlers, because the test thread is stuck inside the call and cannot be
  // unwound.
  void Watch() {
    constexpr long long kLimitMs = 10000;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const long long started = started_;
      if (started != 0 && Now() - started > kLimitMs) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(stderr, "FAIL: this call did not return within %lld s: %s\n", kLimitMs / 1000,
                     call_.c_str());
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

  // stop_ and started_ are read by the watching thread without the mutex, so both are atomic.
  std::atomic<bool> stop_{false};
  std::atomic<long long> started_{0};
  std::mutex mutex_;
  std::string call_;
  std::thread thread_;
};

// Created in initTestCase and deleted in cleanupTestCase. Timed and the scroll and edit tests
// dereference it between those two calls.
Watchdog* watchdog = nullptr;

// Qt's box warns of every offset outside its text; those warnings are the
// point of these calls, not news.
QtMessageHandler previousHandler = nullptr;
// Drops any message that mentions "out of range" and passes every other one to the handler that
// was installed before, so other warnings still appear.
void QuietOutOfRange(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("out of range"))) return;
  previousHandler(type, context, message);
}

// Builds readable call names for failure messages; "?" covers any value outside the listed ones.
const char* BoundaryName(QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::CharBoundary:
      return "Char";
    case QAccessible::WordBoundary:
      return "Word";
    case QAccessible::SentenceBoundary:
      return "Sentence";
    case QAccessible::ParagraphBoundary:
      return "Paragraph";
    case QAccessible::LineBoundary:
      return "Line";
    case QAccessible::NoBoundary:
      return "No";
  }
  return "?";
}

QString Shown(const QString& text) {
  QString shown;
  for (const QChar c : text) {
    shown += c.unicode() >= 0x20 && c.unicode() < 0x7f
                 ? QString(c)
                 : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
  }
  return shown.size() > 80 ? shown.left(80) + QStringLiteral("...") : shown;
}

// Returns null when the widget has no accessible interface or that interface has no text
// interface; the callers check for null before use.
QAccessibleTextInterface* TextOf(QWidget& widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  return accessible ? accessible->textInterface() : nullptr;
}
QAccessibleEditableTextInterface* EditableOf(QWidget& widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  return accessible ? accessible->editableTextInterface() : nullptr;
}

// Every reading call, its answer as one string.
using Call = std::function<QString(QAccessibleTextInterface&)>;

// The watchdog times exactly this one call under the name `what`, so a hang reports which box and
// which arguments were involved.
QString Timed(const QString& what, QAccessibleTextInterface& text, const Call& call) {
  watchdog->Start(what);
  QString answer = call(text);
  watchdog->Done();
  return answer;
}

// Lists the offsets a reading call is tried at: two before the text, every offset from 0 to size
// inclusive, then size + 1, size + 7 and INT_MAX. For size 3 that is -5, -1, 0, 1, 2, 3, 4, 10,
// INT_MAX, size + 6 offsets in all.
std::vector<int> Offsets(int size) {
  std::vector<int> offsets{-5, -1};
  for (int i = 0; i <= size; ++i) offsets.push_back(i);
  for (const int past : {size + 1, size + 7, INT_MAX}) offsets.push_back(past);
  return offsets;
}

// Returns each sample text by name. A name not matched here, "empty" among them, gives an empty
// string. `repeated` joins n copies of a string.
QString Texts(const char* name) {
  auto repeated = [](const QString& s, int n) {
    QString all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
  };
  const QString which = QString::fromLatin1(name);
  if (which == "multi-line") return QStringLiteral("first line\nsecond line here\n\nlast");
  if (which == "wrapped Latin") {
    return repeated(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 5) +
           QStringLiteral("\nend");
  }
  if (which == "wrapped Chinese")
    return repeated(QStringLiteral("今天的天气很好，我们去公园散步。"), 6);
  // Mixes Chinese, ASCII, a line break and code points above U+FFFF, each two UTF-16 units, some
  // of them joined by U+200D. Offsets therefore land inside surrogate pairs and inside characters
  // made of several code points.
  if (which == "emoji and flags") {
    return QString::fromUtf16(
        u"你好，世界 emoji 😀 end\nflags \U0001F1E8\U0001F1F3\U0001F1FA"
        u"\U0001F1F8 and \U0001F468\u200D\U0001F469\u200D\U0001F467 ok");
  }
  if (which == "words next to line breaks") {
    return QStringLiteral("alpha\nbeta gamma\n delta\n\nepsilon \n");
  }
  if (which == "sentences") return QStringLiteral("One. Two three? Four!\nFive six. Seven");
  if (which == "marks") return QStringLiteral("e\u0301\u0301 x a") + QString(20, QChar(0x0323));
  return {};
}

// There are eight names. Each gives a caret row and, unless its text is empty, a selection row in
// readsAsQtsBox_data, so there are 15 rows for each wrap mode and 30 in all.
const char* const kTextNames[] = {"multi-line",
                                  "wrapped Latin",
                                  "wrapped Chinese",
                                  "emoji and flags",
                                  "words next to line breaks",
                                  "sentences",
                                  "marks",
                                  "empty"};

// Records the accessibility events of one widget.
struct EventLog {
  // The widget whose events this log keeps; RecordEvent skips events from any other object.
  QObject* watched = nullptr;
  QStringList selections;  // each as "start-end", smaller first
  QStringList changes;     // text inserted, removed or replaced, as said
  // Caret positions in the order their events came. Only the last one, and whether all of them
  // equal the current caret, are checked.
  QList<int> carets;
  // The same changes applied to the text as it was before them.
  struct Change {
    int position;
    qsizetype removed;
    QString inserted;
  };
  // Apply replays these onto the text as it was before the key, to see whether the events describe
  // the text the widget ends with.
  std::vector<Change> applied;
};

// The text the events say the box now holds.
QString Apply(QString text, const std::vector<EventLog::Change>& changes) {
  // Changes are applied in order, each to the result of the ones before; for example, "abc" with
  // {1, 1, "xy"} gives "axyc". A position outside the current text returns a marker that can never
  // equal the box's text, so the mismatch is reported.
  for (const EventLog::Change& change : changes) {
    if (change.position < 0 || change.position > text.size())
      return QStringLiteral("<out of range>");
    text.replace(change.position, change.removed, change.inserted);
  }
  return ui_test::AsTheBoxHoldsIt(text);
}
// Slot 0 holds the box's log and slot 1 the log of Qt's box. Both are set only while one key is
// being sent, so events at any other time are dropped.
EventLog* currentLog[2] = {nullptr, nullptr};

// Installed as the accessibility update handler, it receives every event from every widget and
// files each one into the log whose watched object sent it. Each cast follows the event type
// checked in its case.
void RecordEvent(QAccessibleEvent* event) {
  for (EventLog* log : currentLog) {
    if (log == nullptr || event->object() != log->watched) continue;
    switch (event->type()) {
      case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        const int a = selection->selectionStart();
        const int b = selection->selectionEnd();
        // Stored smaller end first, so the same selection made forwards or backwards reads alike:
        // start 7 and end 2 give "2-7".
        log->selections << QStringLiteral("%1-%2").arg(std::min(a, b)).arg(std::max(a, b));
        break;
      }
      case QAccessible::TextCaretMoved:
        log->carets << static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
      case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        log->changes << QStringLiteral("inserted at %1: %2")
                            .arg(inserted->changePosition())
                            .arg(Shown(inserted->textInserted()));
        // An insertion removes nothing, so removed is 0.
        log->applied.push_back({inserted->changePosition(), 0, inserted->textInserted()});
        break;
      }
      case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        // Qt's box tells the length of what went, not the text.
        log->changes << QStringLiteral("removed at %1: %2 units")
                            .arg(removed->changePosition())
                            .arg(removed->textRemoved().size());
        // The removed length is kept in applied so Apply can cut that many units at the position.
        log->applied.push_back({removed->changePosition(), removed->textRemoved().size(), {}});
        break;
      }
      case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        log->changes << QStringLiteral("replaced at %1: %2 units by %3")
                            .arg(updated->changePosition())
                            .arg(updated->textRemoved().size())
                            .arg(Shown(updated->textInserted()));
        log->applied.push_back(
            {updated->changePosition(), updated->textRemoved().size(), updated->textInserted()});
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

class TextBoxAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // One watchdog thread serves every test function. The message handler is swapped in for the
    // whole run and restored in cleanupTestCase.
    watchdog = new Watchdog;
    previousHandler = qInstallMessageHandler(QuietOutOfRange);
  }
  void cleanupTestCase() {
    qInstallMessageHandler(previousHandler);
    delete watchdog;
    watchdog = nullptr;
  }

  void readsAsQtsBox_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    // The wrap mode is stored as an int column. Rows for WrapAnywhere carry 编辑框2's name in their
    // label, and the other rows carry 编辑框1's.
    for (const auto mode : {QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere}) {
      const char* box = mode == QTextOption::WrapAnywhere ? "编辑框2" : "编辑框1";
      for (const char* name : kTextNames) {
        const QString text = Texts(name);
        // The caret goes at half the text's length, moved on by one unit if that would fall
        // between a surrogate pair's halves. The caret row anchors at the caret itself; the
        // selection row anchors at 1, so its selection runs from 1 to the middle.
        const int middle = static_cast<int>(text.size() / 2);
        const int caret = ui_test::SplitsSurrogatePair(text, middle) ? middle + 1 : middle;
        QTest::addRow("%s: %s, caret in the middle", box, name)
            << static_cast<int>(mode) << text << caret << caret;
        if (!text.isEmpty()) {
          QTest::addRow("%s: %s, a selection", box, name)
              << static_cast<int>(mode) << text << 1 << caret;
        }
      }
    }
  }
  // Every reading call, at every offset and boundary, equal to Qt's box.
  // Where Qt's answer is itself odd, the box answers the same: an offset
  // outside the text stands for the caret, and before the first line or
  // word textBeforeOffset gives that first one again.
  void readsAsQtsBox() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    BoxPair pair(static_cast<QTextOption::WrapMode>(mode), {300, 160});
    pair.SetText(text);
    pair.SetSelection(anchor, caret);
    QAccessibleTextInterface* box = TextOf(pair.box);
    QAccessibleTextInterface* edit = TextOf(pair.edit);
    QVERIFY(box != nullptr && edit != nullptr);
    // Answers about lines could differ just because the two boxes wrap differently, so the
    // wrapping is checked first and reported on its own.
    QVERIFY2(pair.SameLines(0), "the two wrap differently");
    // Checks Qt's box directly against the text, so the reference itself is known to hold the text
    // before it is used.
    QCOMPARE(edit->characterCount(), text.size());  // Qt's box answers at all

    QStringList parted;
    // Each call is put to Qt's box first and then to the box, and the answers are compared as
    // strings. Only the first 40 differences are kept, so one fault repeated at every offset still
    // gives a readable failure message.
    auto compare = [&](const QString& what, const Call& call) {
      const QString qt = Timed(QStringLiteral("Qt's box: ") + what, *edit, call);
      const QString ours = Timed(QStringLiteral("the box: ") + what, *box, call);
      if (qt != ours && parted.size() < 40) {
        parted << QStringLiteral("%1: box %2, Qt %3").arg(what, ours, qt);
      }
    };
    compare("characterCount",
            [](QAccessibleTextInterface& t) { return QString::number(t.characterCount()); });
    compare("cursorPosition",
            [](QAccessibleTextInterface& t) { return QString::number(t.cursorPosition()); });
    compare("selection", [](QAccessibleTextInterface& t) {
      // -2 is put in first, so an out-parameter left unwritten shows as -2 in the answer rather
      // than as whatever was in memory.
      int start = -2;
      int end = -2;
      t.selection(0, &start, &end);
      return QStringLiteral("%1 [%2, %3]").arg(t.selectionCount()).arg(start).arg(end);
    });
    const int size = static_cast<int>(text.size());
    const std::vector<int> offsets = Offsets(size);
    for (const int start : offsets) {
      // Adds n but stops at INT_MAX, so there is no signed overflow when start is INT_MAX. For
      // size 3 and start 10, past(5) gives 15.
      const auto past = [start](int n) { return start > INT_MAX - n ? INT_MAX : start + n; };
      // The ends tried for each start are the start itself, one and five past it, the end of the
      // text, -1 and INT_MAX. These cover empty, reversed and out-of-range ranges, 6 × (size + 6)
      // text calls in all.
      for (const int end : {start, past(1), past(5), size, -1, INT_MAX}) {
        compare(QStringLiteral("text(%1, %2)").arg(start).arg(end),
                [start, end](QAccessibleTextInterface& t) { return Shown(t.text(start, end)); });
      }
    }
    const QAccessible::TextBoundaryType types[] = {
        QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    // Every boundary type is tried at every offset through three calls, 6 × (size + 6) × 3
    // comparisons per row.
    for (const auto type : types) {
      for (const int offset : offsets) {
        const QString where = QStringLiteral("(%1, %2)").arg(offset).arg(BoundaryName(type));
        compare(QStringLiteral("textAtOffset") + where, [=](QAccessibleTextInterface& t) {
          int start = -2;
          int end = -2;
          const QString found = t.textAtOffset(offset, type, &start, &end);
          return QStringLiteral("\"%1\" [%2, %3]").arg(Shown(found)).arg(start).arg(end);
        });
        compare(QStringLiteral("textBeforeOffset") + where, [=](QAccessibleTextInterface& t) {
          int start = -2;
          int end = -2;
          const QString found = t.textBeforeOffset(offset, type, &start, &end);
          return QStringLiteral("\"%1\" [%2, %3]").arg(Shown(found)).arg(start).arg(end);
        });
        compare(QStringLiteral("textAfterOffset") + where, [=](QAccessibleTextInterface& t) {
          int start = -2;
          int end = -2;
          const QString found = t.textAfterOffset(offset, type, &start, &end);
          return QStringLiteral("\"%1\" [%2, %3]").arg(Shown(found)).arg(start).arg(end);
        });
      }
    }
    // Reading moves nothing.
    QCOMPARE(pair.box.AnchorPosition(), anchor);
    QCOMPARE(pair.box.CaretPosition(), caret);
    // Differences are gathered and reported together, so one run shows every call that differed,
    // up to 40 of them.
    QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));
  }

  // A screen reader scrolls to any stretch it likes; the box stays whole.
  void scrollToSubstringTakesAnyOffsets() {
    // Only the box is asked here, and nothing is compared with Qt's box. The check is only that
    // each range returns and leaves a valid scroll position.
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(Texts("wrapped Latin") + QStringLiteral("\n") + Texts("emoji and flags"));
    QAccessibleTextInterface* box = TextOf(pair.box);
    QVERIFY(box != nullptr);
    const int size = static_cast<int>(pair.box.TextSize());
    // The ranges include reversed pairs, INT_MIN and INT_MAX ends, and ranges wholly before or
    // after the text.
    const std::pair<int, int> ranges[] = {{-5, -1},     {-1, 3},        {-100, INT_MAX},
                                          {INT_MIN, 0}, {0, INT_MAX},   {size + 1, size + 7},
                                          {size, size}, {size - 3, -2}, {INT_MAX, INT_MIN}};
    for (const auto& [start, end] : ranges) {
      watchdog->Start(QStringLiteral("scrollToSubstring(%1, %2)").arg(start).arg(end));
      box->scrollToSubstring(start, end);
      watchdog->Done();
      // After each scroll, the first visible position must still be an offset within the text,
      // from 0 to size.
      QVERIFY(pair.box.FirstVisiblePosition() >= 0 && pair.box.FirstVisiblePosition() <= size);
    }
    QCOMPARE(pair.box.PlainText(), ui_test::AsTheBoxHoldsIt(pair.box.PlainText()));
  }

  void editsAsQtsBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("insert");
    // "a😀b 𝐀𝐀 c": the emoji at 1-2, the math letters at 5-6 and 7-8.
    const QString astral = QString::fromUtf16(u"a\U0001F600b \U0001D400\U0001D400 c");
    const QString plain = QStringLiteral("hello world\nsecond line");
    // text refers to plain or astral, which outlive the loop that reads the rows.
    struct Row {
      const char* name;
      const QString& text;
      int anchor;
      int caret;
      const char* call;
      int start;
      int end;
      const char* insert;
    };
    // There are 26 rows. Calls that take no end or no text get 0 or "" in those places.
    const Row rows[] = {
        {"setSelection inside the text", plain, 0, 0, "setSelection", 2, 7, ""},
        {"setSelection backwards", plain, 0, 0, "setSelection", 7, 2, ""},
        {"setSelection before the text", plain, 3, 3, "setSelection", -5, 4, ""},
        {"setSelection past the text", plain, 3, 3, "setSelection", 4, 1000, ""},
        {"setSelection at INT_MAX", plain, 3, 5, "setSelection", INT_MAX, INT_MAX, ""},
        {"setSelection into a surrogate pair", astral, 0, 0, "setSelection", 0, 2, ""},
        {"setSelection from inside a pair", astral, 0, 0, "setSelection", 6, 9, ""},
        {"addSelection past the text", plain, 3, 3, "addSelection", -1, 1000, ""},
        {"removeSelection", plain, 1, 5, "removeSelection", 0, 0, ""},
        {"setCursorPosition inside", plain, 1, 5, "setCursorPosition", 8, 0, ""},
        {"setCursorPosition before the text", plain, 1, 5, "setCursorPosition", -1, 0, ""},
        {"setCursorPosition past the text", plain, 1, 5, "setCursorPosition", 1000, 0, ""},
        {"setCursorPosition inside a pair", astral, 0, 0, "setCursorPosition", 2, 0, ""},
        {"deleteText inside", plain, 3, 3, "deleteText", 5, 11, ""},
        {"deleteText with offsets outside and a selection", plain, 2, 6, "deleteText", -5, -1, ""},
        {"deleteText past the text", plain, 3, 3, "deleteText", 4, 1000, ""},
        {"deleteText from inside a pair", astral, 0, 0, "deleteText", 2, 4, ""},
        {"deleteText to inside a pair", astral, 9, 9, "deleteText", 4, 6, ""},
        {"insertText inside", plain, 3, 3, "insertText", 5, 0, ","},
        {"insertText before the text", plain, 3, 3, "insertText", -1, 0, "x"},
        {"insertText past the text", plain, 3, 3, "insertText", 1000, 0, "x"},
        {"insertText inside a pair", astral, 0, 0, "insertText", 2, 0, "x"},
        {"insertText of line breaks", plain, 3, 3, "insertText", 5, 0, "a\r\nb\u2028c"},
        {"replaceText inside", plain, 3, 3, "replaceText", 0, 5, "goodbye"},
        {"replaceText outside", plain, 3, 3, "replaceText", -3, 1000, "x"},
        {"replaceText across a pair's halves", astral, 0, 0, "replaceText", 2, 6, "y"},
    };
    for (const Row& row : rows) {
      QTest::newRow(row.name) << row.text << row.anchor << row.caret << QString(row.call)
                              << row.start << row.end << QString::fromUtf8(row.insert);
    }
  }
  // Each edit as Qt's box makes it, except that where Qt's box would split
  // a surrogate pair, the box keeps every character whole.
  void editsAsQtsBox() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, call);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, insert);
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(text);
    pair.SetSelection(anchor, caret);
    // Qt's box goes first, then the box, each from the same text and selection; only the call
    // named in the row is made.
    for (QWidget* widget : {static_cast<QWidget*>(&pair.edit), static_cast<QWidget*>(&pair.box)}) {
      QAccessibleTextInterface* reader = TextOf(*widget);
      QAccessibleEditableTextInterface* editor = EditableOf(*widget);
      QVERIFY(reader != nullptr && editor != nullptr);
      watchdog->Start(QStringLiteral("%1(%2, %3) on %4")
                          .arg(call)
                          .arg(start)
                          .arg(end)
                          .arg(widget == &pair.box ? "the box" : "Qt's box"));
      // Exactly one of these names matches. start, end and insert are passed as each call takes
      // them.
      if (call == "setSelection") reader->setSelection(0, start, end);
      if (call == "addSelection") reader->addSelection(start, end);
      if (call == "removeSelection") reader->removeSelection(0);
      if (call == "setCursorPosition") reader->setCursorPosition(start);
      if (call == "deleteText") editor->deleteText(start, end);
      if (call == "insertText") editor->insertText(start, insert);
      if (call == "replaceText") editor->replaceText(start, end, insert);
      watchdog->Done();
    }
    const QString boxText = pair.box.PlainText();
    // Qt's box's text goes through the same AsTheBoxHoldsIt used elsewhere for the box, so the two
    // are compared in one form.
    const QString editText = ui_test::AsTheBoxHoldsIt(ui_test::EditText(pair.edit));
    const qsizetype editCaret = pair.edit.textCursor().position();
    const qsizetype editAnchor = pair.edit.textCursor().anchor();
    // The box never holds half a character, nor puts the caret or the
    // selection's ends inside one.
    QVERIFY2(!ui_test::HasLoneSurrogate(boxText), qPrintable(Shown(boxText)));
    QVERIFY(!ui_test::SplitsSurrogatePair(boxText, pair.box.CaretPosition()));
    QVERIFY(!ui_test::SplitsSurrogatePair(boxText, pair.box.AnchorPosition()));
    // When Qt's box leaves a lone surrogate, or a caret or anchor inside a pair, its result cannot
    // serve as a reference, and only the whole-character checks above apply to the box.
    const bool qtSplits = ui_test::HasLoneSurrogate(editText) ||
                          ui_test::SplitsSurrogatePair(editText, editCaret) ||
                          ui_test::SplitsSurrogatePair(editText, editAnchor);
    if (qtSplits) return;  // Qt's box split a character; the box is only held whole
    // Compared through Shown, so a mismatch prints escaped units.
    QCOMPARE(Shown(boxText), Shown(editText));
    QCOMPARE(pair.box.AnchorPosition(), editAnchor);
    QCOMPARE(pair.box.CaretPosition(), editCaret);
  }

  void eventsAsQtsBox_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<QList<int>>("keys");  // key | modifiers, one a press
    // The modifiers are ints so they can be OR-ed into key values; for example, Qt::Key_Left |
    // shift is one Shift+Left press.
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    // Starting carets in "hello world\nsecond line": 8 lies between "hello wo" and "rld", 5 is
    // before the space, 2 comes after "he" and 0 is the start.
    QTest::newRow("Shift+Left three times")
        << 8 << QList<int>{Qt::Key_Left | shift, Qt::Key_Left | shift, Qt::Key_Left | shift};
    QTest::newRow("Shift+Right then Left")
        << 8 << QList<int>{Qt::Key_Right | shift, Qt::Key_Right | shift, Qt::Key_Left};
    QTest::newRow("Ctrl+Shift+Right, Shift+End, Shift+Home")
        << 2 << QList<int>{Qt::Key_Right | ctrl | shift, Qt::Key_End | shift, Qt::Key_Home | shift};
    QTest::newRow("Left, Right, Down, Ctrl+End")
        << 8 << QList<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_End | ctrl};
    QTest::newRow("typing") << 5 << QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_Space};
    QTest::newRow("Backspace and Delete")
        << 5 << QList<int>{Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Backspace | ctrl};
    QTest::newRow("typing over a selection")
        << 5 << QList<int>{Qt::Key_Left | shift, Qt::Key_Left | shift, Qt::Key_X};
    QTest::newRow("cut and paste")
        << 5 << QList<int>{Qt::Key_Left | shift, Qt::Key_X | ctrl, Qt::Key_End, Qt::Key_V | ctrl};
    QTest::newRow("paste over a selection") << 0
                                            << QList<int>{Qt::Key_Right | shift, Qt::Key_C | ctrl,
                                                          Qt::Key_Right | shift, Qt::Key_V | ctrl};
    QTest::newRow("Enter, then undo and redo")
        << 5 << QList<int>{Qt::Key_Return, Qt::Key_Z | ctrl, Qt::Key_Z | ctrl | shift};
    QTest::newRow("select all") << 5 << QList<int>{Qt::Key_A | ctrl};
  }
  // With a screen reader listening, each key sends the events Qt's box
  // sends: the selection as it changes (one event per Shift+arrow), and
  // what text came and went, where.
  void eventsAsQtsBox() {
    QFETCH(int, caret);
    QFETCH(QList<int>, keys);
    // Widgets send these events only while the platform's accessibility is
    // on: a screen reader's bus under X. ctest runs this function there as
    // ui.text_box_accessibility_events; offscreen it has nothing to hear.
    QAccessible::setActive(true);
    // When that variable is set, accessibility may take a moment to come on, so the test waits up
    // to 5 s for it.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
      QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 5000);
    }
    if (!QAccessible::isActive())
      QSKIP("no accessibility on this platform: see the test's comment");
    BoxPair pair(QTextOption::WrapAtWordBoundaryOrAnywhere, {300, 160});
    pair.SetText(QStringLiteral("hello world\nsecond line"));
    pair.SetSelection(caret, caret);
    // The previous update handler is kept and put back after the last key.
    const auto previous = QAccessible::installUpdateHandler(RecordEvent);
    // The interfaces exist before the events, as with a screen reader.
    QVERIFY(TextOf(pair.box) != nullptr && TextOf(pair.edit) != nullptr);
    EventLog boxLog;
    EventLog editLog;
    boxLog.watched = &pair.box;
    editLog.watched = &pair.edit;
    QStringList parted;
    int qtEvents = 0;
    // Each key goes to the box and then to Qt's box with the same modifiers. The logs are live
    // only during those two clicks, are compared after each key and are then emptied.
    for (const int key : keys) {
      currentLog[0] = &boxLog;
      currentLog[1] = &editLog;
      // Masking the modifier bits splits a value such as Qt::Key_Left | Qt::ShiftModifier back
      // into Qt::Key_Left and ShiftModifier.
      const auto k = static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask);
      const auto modifiers = Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask);
      const QString before = pair.box.PlainText();
      QTest::keyClick(&pair.box, k, modifiers);
      QTest::keyClick(&pair.edit, k, modifiers);
      currentLog[0] = currentLog[1] = nullptr;
      const QString name = QKeySequence(key).toString();
      // The selection as Qt's box tells it, event for event.
      if (boxLog.selections != editLog.selections) {
        parted << QStringLiteral("%1: selection events box [%2], Qt [%3]")
                      .arg(name, boxLog.selections.join(u' '), editLog.selections.join(u' '));
      }
      // Text events when Qt's box sends them, and saying what changed:
      // Qt's box may tell a whole paragraph as replaced where the box tells
      // only the characters that changed.
      const QString told = Apply(before, boxLog.applied);
      if (boxLog.applied.empty() != editLog.applied.empty() || told != pair.box.PlainText()) {
        parted << QStringLiteral("%1: text events box [%2], Qt [%3]")
                      .arg(name, boxLog.changes.join(QStringLiteral("; ")),
                           editLog.changes.join(QStringLiteral("; ")));
      }
      // The caret where Qt's box says it moved; where Qt's box says nothing
      // the box may tell the caret again where it stands.
      const int boxCaret = boxLog.carets.isEmpty() ? -1 : boxLog.carets.back();
      const int editCaret = editLog.carets.isEmpty() ? -1 : editLog.carets.back();
      // If Qt's box sent a caret event, the box's last one must match it. If Qt's box sent none,
      // the box may send any number of caret events, but each must give the caret's current
      // position. -1 stands for no event.
      const bool caretRight =
          editCaret >= 0 ? boxCaret == editCaret
                         : std::all_of(boxLog.carets.begin(), boxLog.carets.end(),
                                       [&](int c) { return c == pair.box.CaretPosition(); });
      if (!caretRight) {
        parted << QStringLiteral("%1: last caret event box %2, Qt %3")
                      .arg(name)
                      .arg(boxCaret)
                      .arg(editCaret);
      }
      // Counted over all keys. A total of zero means nothing was listening, and it fails instead
      // of passing a run that checked nothing.
      qtEvents += static_cast<int>(editLog.selections.size() + editLog.changes.size() +
                                   editLog.carets.size());
      // Each log is reset with its watched widget kept, ready for the next key.
      boxLog = EventLog{&pair.box, {}, {}, {}, {}};
      editLog = EventLog{&pair.edit, {}, {}, {}, {}};
    }
    QAccessible::installUpdateHandler(previous);
    QVERIFY2(qtEvents > 0, "Qt's box sent no events: nothing is listening");
    // After the whole key sequence, both boxes must hold the same text.
    QCOMPARE(pair.box.PlainText(), ui_test::EditText(pair.edit));
    QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));
  }
};

QTEST_MAIN(TextBoxAccessibilityTest)
#include "text_box_accessibility_test.moc"

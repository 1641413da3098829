// The box's text and history without a widget: which edits undo together.
#include "ui/text_box/text_document.h"

#include <QTest>

namespace {

using Step = ui::TextDocument::Step;

// The arguments of one Replace call: the range start..end is replaced by text, and step decides
// whether the edit joins the previous undo step.
struct Edit {
  qsizetype start;
  qsizetype end;
  QString text;
  Step step;
};

class TextDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  // After the edits, each undo gives the next text of `afterUndos`, and as
  // many redos give the edited text back.
  void undoSteps_data() {
    QTest::addColumn<QList<Edit>>("edits");
    QTest::addColumn<QStringList>("afterUndos");
    // Short names keep the rows readable.
    const Step typing = Step::kTyping;
    const Step erasing = Step::kErasing;
    const Step own = Step::kOwn;
    // Two typing inserts merge, so one undo empties the document.
    QTest::newRow("typing is one step")
        << QList<Edit>{{0, 0, "a", typing}, {1, 1, "b", typing}} << QStringList{""};
    // After "axyzb", the undos give "axyz", then "a", then "": the paste splits the typing into
    // two steps.
    QTest::newRow("a paste after typing is a step of its own")
        << QList<Edit>{{0, 0, "a", typing}, {1, 1, "xyz", own}, {4, 4, "b", typing}}
        << QStringList{"axyz", "a", ""};
    QTest::newRow("a new line parts the typing")
        << QList<Edit>{{0, 0, "a", typing}, {1, 1, "\n", own}, {2, 2, "b", typing}}
        << QStringList{"a\n", "a", ""};
    // The two erasing edits remove c then b; one undo brings both back.
    QTest::newRow("Backspaces undo together")
        << QList<Edit>{{0, 0, "abc", own}, {2, 3, "", erasing}, {1, 2, "", erasing}}
        << QStringList{"abc", ""};
    QTest::newRow("Deletes undo together")
        << QList<Edit>{{0, 0, "abc", own}, {0, 1, "", erasing}, {0, 1, "", erasing}}
        << QStringList{"abc", ""};
    QTest::newRow("typing after erasing is another step")
        << QList<Edit>{{0, 0, "ab", own}, {1, 2, "", erasing}, {1, 1, "c", typing}}
        << QStringList{"a", "ab", ""};
    // Deleting "ab" leaves "cd"; inserting "ab" at 2 gives "cdab". Because the insert joins the
    // deletion, one undo restores "abcd".
    QTest::newRow("a move undoes as one step")
        << QList<Edit>{{0, 0, "abcd", own}, {0, 2, "", own}, {2, 2, "ab", Step::kJoinsPrevious}}
        << QStringList{"abcd", ""};
  }
  void undoSteps() {
    QFETCH(QList<Edit>, edits);
    QFETCH(QStringList, afterUndos);
    ui::TextDocument document;
    // Edits apply in row order, each on the text the last one left.
    for (const Edit& edit : edits) document.Replace(edit.start, edit.end, edit.text, edit.step);
    const QString edited = document.Store().Text();
    for (const QString& expected : afterUndos) {
      QVERIFY(document.IsUndoAvailable());
      document.Undo();
      QCOMPARE(document.Store().Text(), expected);
    }
    QVERIFY(!document.IsUndoAvailable());
    // Redo runs as many times as there were undos.
    for (qsizetype i = 0; i < afterUndos.size(); ++i) document.Redo();
    QCOMPARE(document.Store().Text(), edited);
    QVERIFY(!document.IsRedoAvailable());
  }

  // An undo and a redo put the caret after the text they put back.
  void caretAfterUndoAndRedo() {
    ui::TextDocument document;
    document.SetText(QStringLiteral("hello"));
    // Replaces "ell" (1..4) with "EY".
    document.Replace(1, 4, QStringLiteral("EY"), Step::kTyping);
    const ui::TextDocument::Replay undone = document.Undo();
    // Undo puts "ell" back at 1..4, leaving the caret at 4.
    QCOMPARE(undone.caret, 4);
    const ui::TextDocument::Replay redone = document.Redo();
    // Redo puts "EY" back at 1..3, leaving the caret at 3.
    QCOMPARE(redone.caret, 3);
    QCOMPARE(document.Store().Text(), QStringLiteral("hEYo"));
  }
};

}  // namespace

// No application object is made; the document needs no widgets.
QTEST_APPLESS_MAIN(TextDocumentTest)
#include "text_document_test.moc"

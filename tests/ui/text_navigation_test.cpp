// The box's caret stops, worked out from stretches of a paragraph, held to
// Qt's answers for the whole paragraph: character boundaries from the
// boundary finder, word moves from a layout's cursor positions. Texts mix
// clusters far longer than the first stretch, runs of flags, joined emoji,
// Hangul jamo, astral words and plain text.
#include "ui/text_box/text_navigation.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <vector>

#include "ui/text_box/text_store.h"

namespace {

// Pieces that random paragraphs are made of.
QString Piece(QRandomGenerator& random) {
  switch (random.bounded(12)) {
    case 0:  // a base with many marks: one character longer than any window
      return u'e' + QString(1 + random.bounded(300), QChar(0x0301));
    case 1: {  // a run of regional indicators: flags pair from the run's start
      QString flags;
      for (int i = 1 + random.bounded(9); i > 0; --i) {
        flags += QString::fromUcs4(U"\U0001F1E8\U0001F1F3\U0001F1FA", 1 + random.bounded(3));
      }
      return flags;
    }
    case 2:
      return QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");  // a family
    case 3:
      return QString::fromUtf16(u"\U0001F44D\U0001F3FD");  // a thumb with a skin tone
    case 4:
      return QString::fromUtf16(u"\u1100\u1161\u11A8");  // Hangul jamo making one syllable
    case 5: {  // an astral word longer than the word window
      QString word;
      for (int i = 200 + random.bounded(700); i > 0; --i)
        word += QString::fromUcs4(U"\U00010400", 1);
      return word;
    }
    case 6:
      return QStringLiteral(" ");
    case 7:
      return QStringLiteral("\u4eca\u5929\uff0c\u5929\u6c14");
    case 8:
      return QStringLiteral("a.b,c--(x)");
    case 9:
      return QString::fromUtf16(u" \u0301x\u200c\u200d");  // a mark after a space, joiners
    case 10:
      return QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627");
    default:
      return QStringLiteral("word ");
  }
}

QString RandomParagraph(QRandomGenerator& random, int pieces) {
  QString text;
  for (int i = 0; i < pieces; ++i) text += Piece(random);
  return text;
}

class TextNavigationTest : public QObject {
  Q_OBJECT

 private slots:
  void characterStopsAreThoseOfTheWholeParagraph() {
    QRandomGenerator random(20261213);
    for (int round = 0; round < 40; ++round) {
      const QString paragraph = RandomParagraph(random, 12);
      ui::TextStore store;
      store.SetText(QStringLiteral("x\n") + paragraph + QStringLiteral("\ny"));
      const qsizetype base = 2;
      QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, paragraph);
      std::vector<qsizetype> boundaries;
      for (qsizetype b = 0; b >= 0; b = whole.toNextBoundary()) boundaries.push_back(b);
      for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const qsizetype at = boundaries[i];
        const QString where = QStringLiteral("round %1, offset %2").arg(round).arg(at);
        QVERIFY2(ui::IsCharacterBoundary(store, base + at), qPrintable(where));
        if (i + 1 < boundaries.size()) {
          QVERIFY2(ui::NextCharacter(store, base + at) == base + boundaries[i + 1],
                   qPrintable(where));
        }
        if (i > 0) {
          QVERIFY2(ui::PreviousCharacter(store, base + at) == base + boundaries[i - 1],
                   qPrintable(where));
        }
      }
      // Inside a character: not a boundary, and the moves leave it whole.
      for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        for (qsizetype at = boundaries[i] + 1; at < boundaries[i + 1]; at += 7) {
          QVERIFY(!ui::IsCharacterBoundary(store, base + at));
          QCOMPARE(ui::NextCharacter(store, base + at), base + boundaries[i + 1]);
          QCOMPARE(ui::PreviousCharacter(store, base + at), base + boundaries[i]);
        }
      }
    }
  }

  // Word moves stop where Qt's own boxes stop them, moved on to the end of
  // a character where Qt would stop inside one (after a space before a mark).
  void wordMovesAreQtsWithinCharacters() {
    QRandomGenerator random(7);
    for (int round = 0; round < 40; ++round) {
      const QString paragraph = RandomParagraph(random, 10);
      ui::TextStore store;
      store.SetText(paragraph);
      QTextLayout layout(paragraph);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      for (qsizetype at = 0; at <= paragraph.size(); at += 1 + random.bounded(9)) {
        if (!ui::IsCharacterBoundary(store, at)) continue;
        qsizetype next = layout.nextCursorPosition(static_cast<int>(at), QTextLayout::SkipWords);
        if (!ui::IsCharacterBoundary(store, next)) next = ui::NextCharacter(store, next);
        qsizetype previous =
            layout.previousCursorPosition(static_cast<int>(at), QTextLayout::SkipWords);
        if (!ui::IsCharacterBoundary(store, previous)) {
          previous = ui::PreviousCharacter(store, previous);
        }
        const QString where = QStringLiteral("round %1, offset %2").arg(round).arg(at);
        QVERIFY2(ui::NextWord(store, at) == next, qPrintable(where));
        QVERIFY2(ui::PreviousWord(store, at) == previous, qPrintable(where));
      }
    }
  }

  void movesByTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("wordStops");
    QTest::newRow("an emoji stops a word move, as a word does")
        << QString::fromUtf16(u"\u4f60\u597d\uff0c\u4e16\u754c emoji \U0001F600 end")
        << QList<qsizetype>{6, 12, 15, 18};
    QTest::newRow("separators are words of their own")
        << QStringLiteral("a.b, c") << QList<qsizetype>{1, 2, 3, 5, 6};
    QTest::newRow("a move crosses a line break")
        << QStringLiteral("ab\ncd") << QList<qsizetype>{2, 3, 5};
  }
  void movesByTable() {
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, wordStops);
    ui::TextStore store;
    store.SetText(text);
    QList<qsizetype> stops;
    for (qsizetype at = 0; at < store.Size();) stops << (at = ui::NextWord(store, at));
    QCOMPARE(stops, wordStops);
  }

  // Positions from outside never split a surrogate pair; the ends of the
  // text are safe to ask about.
  void edgesAndPairs() {
    ui::TextStore store;
    store.SetText(QString::fromUtf16(u"a\U0001F600b"));
    QCOMPARE(ui::CodePointStart(store, 2), 1);
    QCOMPARE(ui::CodePointStart(store, -5), 0);
    QCOMPARE(ui::CodePointStart(store, 99), 4);
    QCOMPARE(ui::NextCharacter(store, 4), 4);
    QCOMPARE(ui::PreviousCharacter(store, 0), 0);
    QCOMPARE(ui::PreviousCodePoint(store, 3), 1);
    QCOMPARE(ui::WordAt(store, 4), std::make_pair(qsizetype(0), qsizetype(4)));
    ui::TextStore empty;
    QCOMPARE(ui::NextWord(empty, 0), 0);
    QCOMPARE(ui::SentenceAt(empty, 0), std::make_pair(qsizetype(0), qsizetype(0)));
  }
};

}  // namespace

QTEST_MAIN(TextNavigationTest)
#include "text_navigation_test.moc"

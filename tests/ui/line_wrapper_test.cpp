// The box's lines against QTextLayout's for the same paragraph, font, width
// and wrap mode, over random texts of every kind the boxes see.
#include "ui/text_box/line_wrapper.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>
#include <functional>
#include <vector>

#include "ui/text_box/text_box.h"

namespace {

using Generator = std::function<QString(QRandomGenerator&, int)>;

// Returns one character drawn at random from from, as a one-character string so that callers can
// append it directly.
QString Pick(QRandomGenerator& random, const QString& from) {
  return from[random.bounded(static_cast<int>(from.size()))];
}

// Only ASCII letters, so a word offers no break opportunity inside it; breaks come from the spaces
// and punctuation the callers add.
QString Word(QRandomGenerator& random, int length) {
  static const QString letters =
      QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  QString word;
  for (int i = 0; i < length; ++i) word += Pick(random, letters);
  return word;
}

// Words of 1 to 12 letters, one in five followed by a punctuation mark or digit, one gap in eight
// made of three spaces. The loop stops only once size is reached, so the text can run past size by
// up to 15 characters.
QString Ascii(QRandomGenerator& random, int size) {
  static const QString punctuation = QStringLiteral(".,;:!?-()'\"/0123456789");
  QString text;
  while (text.size() < size) {
    text += Word(random, 1 + random.bounded(12));
    if (random.bounded(5) == 0) text += Pick(random, punctuation);
    text += random.bounded(8) == 0 ? QStringLiteral("   ") : QStringLiteral(" ");
  }
  return text;
}

// One character in six is Chinese punctuation; the rest are ideographs from U+4E00 to U+9FA4. Each
// step adds exactly one UTF-16 unit, so the result has exactly size characters.
QString Chinese(QRandomGenerator& random, int size) {
  static const QString punctuation = QStringLiteral("，。！？、：；“”（）《》—");
  QString text;
  while (text.size() < size) {
    text += random.bounded(6) == 0 ? Pick(random, punctuation)
                                   : QString(QChar(0x4e00 + random.bounded(0x51a5)));
  }
  return text;
}

// Chinese runs of 1 to 20 and ASCII runs of about 1 to 30 alternate at random, so changes of
// script fall at varied places in the paragraph.
QString Mixed(QRandomGenerator& random, int size) {
  QString text;
  while (text.size() < size) {
    text += random.bounded(2) ? Chinese(random, 1 + random.bounded(20))
                              : Ascii(random, 1 + random.bounded(30));
  }
  return text;
}

// Zero to two marks from U+0300 to U+032F follow each word, so a line start that lands between a
// mark and its base letter shows up as a mismatch.
QString CombiningMarks(QRandomGenerator& random, int size) {
  QString text;
  while (text.size() < size) {
    text += Word(random, 1 + random.bounded(8));
    for (int marks = random.bounded(3); marks > 0; --marks) {
      text += QChar(0x0300 + random.bounded(0x30));
    }
    text += u' ';
  }
  return text;
}

// Each emoji from U+1F600 to U+1F63F takes two UTF-16 units, so a line start placed inside one of
// them would differ from Qt's. Sometimes a joiner follows, and sometimes a short mixed run, which
// may be empty.
QString Emoji(QRandomGenerator& random, int size) {
  QString text;
  while (text.size() < size) {
    const char32_t emoji = 0x1f600 + random.bounded(0x40);
    text += QString::fromUcs4(&emoji, 1);
    if (random.bounded(4) == 0) text += QChar(0x200d);  // joiner
    if (random.bounded(3) == 0) text += Mixed(random, random.bounded(10));
  }
  return text;
}

// One word in three may be up to 600 letters long, wider than many of the test widths, so lines
// must also break inside words.
QString LongWords(QRandomGenerator& random, int size) {
  QString text;
  while (text.size() < size) {
    text += Word(random, 1 + random.bounded(random.bounded(3) == 0 ? 600 : 10));
    text += u' ';
  }
  return text;
}

// No spaces at all: in word mode the whole paragraph is one word that has to be broken anywhere.
QString Base64(QRandomGenerator& random, int size) {
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  QString text;
  while (text.size() < size) text += Pick(random, alphabet);
  return text;
}

// The reference line starts: each line takes the full width, and the loop ends once createLine
// returns an invalid line. An empty paragraph yields no lines, so 0 is pushed to match a wrapper
// list that starts at {0}.
std::vector<qsizetype> QtLineStarts(const QString& paragraph, const QFont& font, qreal width,
                                    QTextOption::WrapMode mode) {
  QTextLayout layout(paragraph, font);
  QTextOption option;
  option.setWrapMode(mode);
  layout.setTextOption(option);
  std::vector<qsizetype> starts;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    starts.push_back(line.textStart());
  }
  layout.endLayout();
  if (starts.empty()) starts.push_back(0);
  return starts;
}

// PreferNoShaping, the same strategy that boxShowsTheSameLines checks the box's own font for.
QFont BoxFont() {
  QFont font = QApplication::font();
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// The starts around the first place where two lists differ.
QString Describe(const std::vector<qsizetype>& starts, const std::vector<qsizetype>& other) {
  // Index of the first entry where the lists differ; the starts from two before it to two after it
  // are listed. For example, with first = 5 the entries at indices 3 to 7 are shown.
  std::size_t first = 0;
  while (first < starts.size() && first < other.size() && starts[first] == other[first]) ++first;
  QStringList parts{QStringLiteral("line %1 of %2:").arg(first).arg(starts.size())};
  for (std::size_t i = first > 2 ? first - 2 : 0; i < std::min(starts.size(), first + 3); ++i) {
    parts << QString::number(starts[i]);
  }
  return parts.join(u' ');
}

}  // namespace

class LineWrapperTest : public QObject {
  Q_OBJECT

 private slots:
  // Seven kinds times two modes make 14 rows. A kind is an index into the generators array in
  // matchesQtLayout, so the order of the names here must match that array.
  void matchesQtLayout_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    const char* kinds[] = {"ascii", "chinese",    "mixed", "combining marks",
                           "emoji", "long words", "base64"};
    for (int kind = 0; kind < 7; ++kind) {
      for (int mode :
           {int(QTextOption::WrapAtWordBoundaryOrAnywhere), int(QTextOption::WrapAnywhere)}) {
        QTest::addRow("%s, %s", kinds[kind],
                      mode == QTextOption::WrapAnywhere ? "anywhere" : "words")
            << kind << mode;
      }
    }
  }
  void matchesQtLayout() {
    QFETCH(int, kind);
    QFETCH(int, mode);
    const Generator generators[] = {Ascii, Chinese,   Mixed, CombiningMarks,
                                    Emoji, LongWords, Base64};
    const auto wrap = static_cast<QTextOption::WrapMode>(mode);
    // Each row has its own fixed seed, so a failure repeats exactly on the next run.
    QRandomGenerator random(1234 + kind * 17 + mode);
    const QFont font = BoxFont();
    // One wrapper serves all 60 rounds; only its width changes between them.
    ui::LineWrapper wrapper(font, wrap);
    for (int round = 0; round < 60; ++round) {
      // Mostly short paragraphs, some long enough to cross the wrapper's
      // windows, none past the length where Qt cuts a paragraph into items
      // and breaks lines at the cut.
      const int size = round % 4 == 3 ? 3000 + random.bounded(1000) : 1 + random.bounded(1500);
      const QString paragraph = generators[kind](random, size);
      const int width = 8 + random.bounded(900);
      wrapper.SetWidth(width);
      std::vector<qsizetype> ours{0};
      // Asked for in steps, as the box asks while it paints.
      while (!wrapper.Extend(paragraph, ours, ours.back() + random.bounded(400))) {
      }
      const std::vector<qsizetype> qt = QtLineStarts(paragraph, font, width, wrap);
      // The warning prints up to 120 characters starting from the line before the first
      // difference. The QCOMPARE that follows always fails here: either the two list lengths
      // differ, or the differing entry is printed.
      if (ours != qt) {
        std::size_t at = 0;
        while (at < ours.size() && at < qt.size() && ours[at] == qt[at]) ++at;
        const qsizetype from = ours[at > 0 ? at - 1 : 0];
        qWarning("width %d, %lld characters, from %lld: [%s]", width,
                 static_cast<long long>(paragraph.size()), static_cast<long long>(from),
                 qPrintable(paragraph.mid(from, 120)));
        QCOMPARE(Describe(ours, qt), Describe(qt, ours));
      }
    }
  }

  // The box shows the lines the wrapper finds, at its own width and font.
  void boxShowsTheSameLines() {
    // Fixed seed; the box width ranges from 300 to 699.
    QRandomGenerator random(99);
    for (const auto wrap : {QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere}) {
      ui::TextBox box(wrap);
      box.resize(300 + random.bounded(400), 200);
      const QString first = Mixed(random, 3000);
      const QString second = LongWords(random, 3000);
      // Two paragraphs are joined by a newline; LineStarts takes a paragraph index, 0 or 1.
      box.SetPlainText(first + u'\n' + second);
      const std::vector<qsizetype> shownFirst = box.LineStarts(0);
      const std::vector<qsizetype> shownSecond = box.LineStarts(1);
      // The reference is laid out at the box's own LineWidth and TextFont, not at the width the
      // box was resized to.
      QCOMPARE(shownFirst, QtLineStarts(first, box.TextFont(), box.LineWidth(), wrap));
      QCOMPARE(shownSecond, QtLineStarts(second, box.TextFont(), box.LineWidth(), wrap));
      QCOMPARE(box.TextFont().styleStrategy() & QFont::PreferNoShaping, QFont::PreferNoShaping);
    }
  }
};

// QTEST_MAIN provides the application object that BoxFont and the TextBox widget need.
QTEST_MAIN(LineWrapperTest)
#include "line_wrapper_test.moc"

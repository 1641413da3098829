// Box text and the cipher's GB18030 bytes, both ways.
#include "ui/window/code_page_bridge.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "bench/plain_text_edit_text.h"
#include "textcodec/tool_text.h"
#include "ui/window/code_page_bridge_boxes.h"
#include "ui/window/utf8_string.h"

using cipher::Text;

namespace {

// GB18030 bytes of a UTF-8 literal, for readable expectations.
Text Gb(const char* utf8) {
  return ui::BoxTextToBytes(QString::fromUtf8(utf8));
}

// Builds a QString straight from UTF-16 code units with the view's own length, so rows can hold
// embedded NULs, lone surrogates and private-use characters exactly as written.
QString FromUtf16(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

class CodePageBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row added here runs through boxTextToBytes once, with QFETCH reading that row's two
  // columns.
  void boxTextToBytes_data() {
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("key 1") << QByteArray("key 1");
    QTest::newRow("code page 936 characters")
        << QStringLiteral("你好，世界！") << QByteArray::fromHex("c4e3bac3a3accac0bde7a3a1");
    QTest::newRow("emoji needs four bytes")
        << QStringLiteral("😀") << QByteArray::fromHex("9439fc36");
    // These bytes are the same ones the private-use row of bytesToBoxText decodes into other
    // characters, so for these two characters text to bytes to text does not come back unchanged.
    QTest::newRow("private-use characters as code page 936 writes them")
        << FromUtf16(u"拼音\uE7C7与部首\uE815见于字典。")
        << QByteArray::fromHex("c6b4d2f4a8bcd3ebb2bfcad7fe50bcfbd3dad7d6b5e4a1a3");
    // Every break form, LF, lone CR, CR LF and U+2028 or U+2029, is written as CR LF, and a CR LF
    // pair counts as one break, not two.
    QTest::newRow("LF") << QStringLiteral("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("CR LF stays one break") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("paragraph and line separators")
        << FromUtf16(u"a\u2029b\u2028c") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("trailing break") << QStringLiteral("a\n\n") << QByteArray("a\r\n\r\n");
    QTest::newRow("no-break space is kept")
        << FromUtf16(u"a\u00a0b") << QByteArray::fromHex("618130843262");
    // A NUL is dropped from box text rather than encoded.
    QTest::newRow("NUL never reaches a Text")
        << FromUtf16(std::u16string_view(u"a\0b", 3)) << QByteArray("ab");
    // Both surrogate rows expect the same four-byte sequence in the surrogate's place, whether it
    // ends the text or sits inside.
    QTest::newRow("unpaired high surrogate at the end")
        << FromUtf16(std::u16string_view(u"ab\xD800", 3)) << QByteArray::fromHex("61628431a437");
    QTest::newRow("unpaired low surrogate inside")
        << FromUtf16(std::u16string_view(u"a\xDC00z", 3)) << QByteArray::fromHex("618431a4377a");
  }
  void boxTextToBytes() {
    QFETCH(QString, boxText);
    QFETCH(QByteArray, bytes);
    // The result is turned into a QByteArray so that a failed comparison prints the bytes in the
    // same form as the expectation.
    QCOMPARE(QByteArray::fromStdString(ui::BoxTextToBytes(boxText)), bytes);
  }

  void bytesToBoxText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("Chinese") << QByteArray::fromHex("c4e3bac3") << QStringLiteral("你好");
    QTest::newRow("emoji") << QByteArray::fromHex("9439fc36") << QStringLiteral("😀");
    QTest::newRow("code page 936's private-use bytes as their standard twins")
        << QByteArray::fromHex("c6b4d2f4a8bcd3ebb2bfcad7fe50bcfbd3dad7d6b5e4a1a3")
        << FromUtf16(u"拼音\u1E3F与部首\u2E81见于字典。");
    // Decoding undoes the break rule, so each CR LF becomes a single LF.
    QTest::newRow("CR LF is a line break") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    // An invalid or cut-off sequence becomes U+FFFD and decoding goes on at the next byte; in the
    // last row the 0x30 after the cut sequence still shows as '0'.
    QTest::newRow("invalid byte") << QByteArray::fromHex("ff41") << FromUtf16(u"\uFFFDA");
    QTest::newRow("lead byte left alone at the end")
        << QByteArray::fromHex("41c4") << FromUtf16(u"A\uFFFD");
    QTest::newRow("unfinished four-byte sequence at the end")
        << QByteArray::fromHex("418130") << FromUtf16(u"A\uFFFD0");
  }
  void bytesToBoxText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, boxText);
    QCOMPARE(ui::BytesToBoxText(bytes.toStdString()), boxText);
  }

  // What a wrong key gives: every byte value, in every order, shows as some
  // text and never crashes.
  void anyBytesShowAsText() {
    Text all;
    // All nonzero bytes in ascending order, then 255, 252 and so on down to 3, so high bytes also
    // meet other neighbours; zero stays out, as no Text holds a NUL.
    for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
    for (int i = 255; i > 0; i -= 3) all += static_cast<char>(i);
    const QString shown = ui::BytesToBoxText(all);
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    // Plain control bytes at the start come through as themselves, so the unreadable parts cost
    // only their own characters.
    QVERIFY(shown.startsWith(QStringLiteral("\x01\x02")));
  }

  // Qt's own box, as the benchmarks' baseline rows use it.
  void multiLineBoxReadsAndWritesCrLf() {
    QPlainTextEdit box;
    baseline::WriteBoxText(box, Gb("第一行\r\n第二行\r\n"));
    // Two lines plus the empty block after the final break.
    QCOMPARE(box.document()->blockCount(), 3);
    const Text read = baseline::ReadBoxText(box);
    QCOMPARE(ui::BytesToBoxText(read), QStringLiteral("第一行\n第二行\n"));
    QVERIFY(read.find("\r\n") != Text::npos);
    // The first LF found after the first CR LF is the last byte, so reading adds no break between
    // the lines.
    QCOMPARE(read.find('\n', read.find("\r\n") + 2), read.size() - 1);

    // A no-break space stays one; the box's plain text would make it a space.
    box.setPlainText(QString::fromUtf16(u"a\u00a0b"));
    QCOMPARE(QByteArray::fromStdString(baseline::ReadBoxText(box)),
             QByteArray::fromHex("618130843262"));

    // Writing an empty Text clears the box, and it reads back empty.
    baseline::WriteBoxText(box, {});
    QCOMPARE(baseline::ReadBoxText(box), Text());
  }

  // Wrapping shows a long text on many lines but reads back unchanged.
  void wrappingAddsNothing() {
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // WrapAnywhere lets a line without spaces wrap; showing and repainting give the layout a
    // width, so lineCount above one proves wrapping took place before the read.
    box.setWordWrapMode(QTextOption::WrapAnywhere);
    box.resize(200, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const Text longLine(5000, 'Q');
    baseline::WriteBoxText(box, longLine);
    box.repaint();
    QVERIFY(box.document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(baseline::ReadBoxText(box), longLine);
  }

  void keyBoxReadsItsText() {
    QLineEdit box;
    box.setText(QStringLiteral("密钥 key"));
    QCOMPARE(QByteArray::fromStdString(ui::ReadBoxText(box)),
             QByteArray::fromHex("c3dcd4bf206b6579"));
  }

  // ASCII text (every ciphertext) takes a shorter way; it must give what the
  // way through UTF-8 and the code page gives, line breaks and NULs included,
  // also when a character past ASCII comes late.
  void asciiTakesTheShortWayToTheSameResult() {
    // The fixed seed makes the 300 rounds the same on every run.
    QRandomGenerator random(5);
    const char pieces[] = {'a', 'Z', '=', '\r', '\n', '\0', ' '};
    for (int round = 0; round < 300; ++round) {
      std::string ascii;
      for (int n = random.bounded(40); n > 0; --n) ascii += pieces[random.bounded(7)];
      // Every third round puts something past ASCII and a CR after the ASCII part, so the short
      // way has to hand over partway through.
      const bool late = round % 3 == 0;
      const QString text = ui::FromUtf8(late ? ascii + "中\r" : ascii);
      // The reference result goes through UTF-8 and the tool's code page converter.
      QCOMPARE(ui::BoxTextToBytes(text), *textcodec::Utf8ToToolBytes(text.toUtf8().toStdString()));
      const std::string bytes = late ? ascii + "\xC4\xE3\x80\r" : ascii;
      QCOMPARE(ui::BytesToBoxText(bytes), ui::FromUtf8(textcodec::ToolBytesToUtf8(bytes)));
    }
  }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(CodePageBridgeTest)
#include "code_page_bridge_test.moc"

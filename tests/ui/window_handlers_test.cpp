// The five buttons, through the window, with the boxes they show.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cipher/text_cipher.h"
#include "ui/text_box/text_box.h"
#include "ui/window/usage_text.h"
#include "window_fixture.h"

using ui::FromUtf8;
using ui_test::BoxRecorder;
using ui_test::Click;
using ui_test::ShowWindow;

// Each test shows a fresh window and drives its buttons with clicks that go through the window
// system, as a user's would.
class WindowHandlersTest : public QObject {
  Q_OBJECT

 private slots:
  void knownAnswers_data() {
    QTest::addColumn<QString>("plaintext");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ciphertext");
    // Fixed ciphertexts for fixed inputs; any change to the cipher or its text encoding shows up
    // as a mismatch here.
    QTest::newRow("two characters") << "你好"
                                    << "密钥"
                                    << "+AUR+g==";
    QTest::newRow("two lines") << "你好，世界！\n第二行"
                               << "密钥 key"
                               << "6CkuXlpVj55RINKFhtHe5907hKE=";
  }
  void knownAnswers() {
    QFETCH(QString, plaintext);
    QFETCH(QString, key);
    QFETCH(QString, ciphertext);
    const auto window = ShowWindow();
    window->编辑框1->SetPlainText(plaintext);
    window->编辑框3->setText(key);
    Click(*window->按钮1);
    QCOMPARE(window->编辑框2->PlainText(), ciphertext);
    // Encrypting leaves the plaintext and key boxes as they were.
    QCOMPARE(window->编辑框1->PlainText(), plaintext);  // kept
    QCOMPARE(window->编辑框3->text(), key);

    // The plaintext box is overwritten first, so the comparison below passes only if decryption
    // wrote it.
    window->编辑框1->SetPlainText(QStringLiteral("将被替换"));
    Click(*window->按钮2);
    QCOMPARE(window->编辑框1->PlainText(), plaintext);
    QCOMPARE(window->编辑框2->PlainText(), ciphertext);
  }

  void roundTrips_data() {
    QTest::addColumn<QString>("plaintext");
    QTest::newRow("Chinese") << "加密/解密密钥不能为空";
    // The round trip must keep characters that a legacy Chinese code page cannot hold.
    QTest::newRow("emoji outside code page 936") << "锁🔒 and 😀";
    QTest::newRow("line breaks, also a trailing one") << "第一行\n\n第三行\n";
    QTest::newRow("byte count not a multiple of 3") << "ab";
  }
  void roundTrips() {
    QFETCH(QString, plaintext);
    const auto window = ShowWindow();
    window->编辑框1->SetPlainText(plaintext);
    // A key of only a space counts as present and shows no missing-key box.
    window->编辑框3->setText(QStringLiteral(" "));  // one space is a key
    Click(*window->按钮1);
    const QString ciphertext = window->编辑框2->PlainText();
    QVERIFY(!ciphertext.isEmpty());
    // The ciphertext is a single line even when the plaintext has line breaks.
    QVERIFY(!ciphertext.contains(u'\n'));
    // Clearing the plaintext box first means the final comparison passes only if decryption
    // refilled it.
    Click(*window->按钮3);
    QCOMPARE(window->编辑框1->PlainText(), QString());
    Click(*window->按钮2);
    QCOMPARE(window->编辑框1->PlainText(), plaintext);
  }

  void emptyPlaintextEmptiesCiphertextBox() {
    const auto window = ShowWindow();
    window->编辑框2->SetPlainText(QStringLiteral("旧的密文"));
    window->编辑框3->setText(QStringLiteral("密钥"));
    Click(*window->按钮1);
    // Encrypting empty text clears an old ciphertext instead of leaving it in place.
    QCOMPARE(window->编辑框2->PlainText(), QString());
  }

  void wrongKeyShowsSomethingAndNothingBreaks() {
    const auto window = ShowWindow();
    window->编辑框2->SetPlainText(QStringLiteral("6CkuXlpVj55RINKFhtHe5907hKE="));
    window->编辑框3->setText(QStringLiteral("不对的钥匙"));
    Click(*window->按钮2);
    // The test only requires that the original text does not come back and that nothing fails.
    QVERIFY(window->编辑框1->PlainText() != QStringLiteral("你好，世界！\n第二行"));
  }

  void keyMissingFromBothButtons() {
    // The same missing-key checks run for both buttons, each on a fresh window.
    for (QString button : {"按钮1", "按钮2"}) {
      const auto window = ShowWindow();
      window->编辑框1->SetPlainText(QStringLiteral("明文"));
      window->编辑框2->SetPlainText(QStringLiteral("+AUR+g=="));
      // With no callback, the recorder answers each box at once with its first button.
      BoxRecorder recorder;
      Click(*window->findChild<QPushButton*>(button));
      QCOMPARE(recorder.boxes.size(), std::size_t{1});
      const ui_test::ShownBox& box = recorder.boxes.front();
      QCOMPARE(box.title, FromUtf8(cipher::kKeyMissingTitle));
      QCOMPARE(box.title, QStringLiteral("加密/解密密钥不能为空！"));
      QCOMPARE(box.text, QStringLiteral("没有输入密钥，不能进行加密/解密操作！"));
      QCOMPARE(box.icon, QMessageBox::Critical);
      QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
      QVERIFY(!box.hasOwner);
      // The box has no parent and is application modal, so it blocks every window.
      QCOMPARE(box.modality, Qt::ApplicationModal);
      QCOMPARE(window->编辑框1->PlainText(), QStringLiteral("明文"));
      QCOMPARE(window->编辑框2->PlainText(), QStringLiteral("+AUR+g=="));
      // Neither text box changes, and the key box stays empty.
      QCOMPARE(window->编辑框3->text(), QString());
    }
  }

  void clearButtonsEmptyOneBoxEach() {
    const auto window = ShowWindow();
    window->编辑框1->SetPlainText(QStringLiteral("文本"));
    window->编辑框2->SetPlainText(QStringLiteral("密文"));
    window->编辑框3->setText(QStringLiteral("钥"));
    // Button 3 clears only the first box; button 4 clears only the second. The key box stays
    // untouched by both.
    Click(*window->按钮3);
    QCOMPARE(window->编辑框1->PlainText(), QString());
    QCOMPARE(window->编辑框2->PlainText(), QStringLiteral("密文"));
    Click(*window->按钮3);  // on an empty box: nothing changes
    QCOMPARE(window->编辑框1->PlainText(), QString());
    Click(*window->按钮4);
    QCOMPARE(window->编辑框2->PlainText(), QString());
    QCOMPARE(window->编辑框3->text(), QStringLiteral("钥"));
  }

  // While the help box is up, clicks and keys do not reach the window.
  void helpBoxBlocksTheWindow() {
    const auto window = ShowWindow();
    window->编辑框1->SetPlainText(QStringLiteral("文本"));
    window->编辑框3->setText(QStringLiteral("钥"));
    bool blocked = false;
    // The callback runs inside the help box's modal loop. Its clicks and keys go through the
    // window system, so the modal box should hold them back.
    BoxRecorder recorder([&](QMessageBox& box) {
      QCOMPARE(QApplication::activeModalWidget(), &box);
      Click(*window->按钮3);
      Click(*window->按钮1);
      ui_test::PressKey(*window, Qt::Key_Escape);
      ui_test::Type(*window, "x");
      // The window counts as blocked only if no clear ran, no ciphertext appeared and Escape did
      // not close the window.
      blocked = window->编辑框1->PlainText() == QStringLiteral("文本") &&
                window->编辑框2->PlainText().isEmpty() && !window->IsGone();
    });
    Click(*window->按钮5);
    QVERIFY(blocked);
    QCOMPARE(recorder.boxes.size(), std::size_t{1});
    const ui_test::ShownBox& box = recorder.boxes.front();
    QCOMPARE(box.title, QStringLiteral("使用方法"));
    QString usage = FromUtf8(ui::UsageText);
    // The stored usage text may have CRLF pairs; it is compared with them turned into LF.
    usage.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(box.text, usage);
    QVERIFY(box.text.endsWith(QStringLiteral("\n\n-------------------By-Tarnevok")));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
    QVERIFY(!box.hasOwner);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // After the box the window takes input again.
    Click(*window->按钮3);
    QCOMPARE(window->编辑框1->PlainText(), QString());
  }

  void buffersHoldTheLastOperation() {
    const auto window = ShowWindow();
    window->编辑框1->SetPlainText(QStringLiteral("ABC"));
    window->编辑框3->setText(QStringLiteral("k"));
    Click(*window->按钮1);
    // The three-byte input leaves three cipher bytes in the shared buffer.
    QCOMPARE(cipher::lastCipherBytes.size(), std::size_t{3});
    // A different ciphertext is set directly, so the decode buffer must reflect this decryption
    // and not the encryption before it.
    window->编辑框2->SetPlainText(QStringLiteral("QUJD"));
    Click(*window->按钮2);
    QCOMPARE(cipher::lastDecodedBytes, (cipher::ByteBuffer{0x41, 0x42, 0x43}));
  }
};

// Makes the application object that the windows need.
QTEST_MAIN(WindowHandlersTest)
#include "window_handlers_test.moc"

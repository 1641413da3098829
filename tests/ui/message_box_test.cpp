// The program's message boxes can be reported from: Ctrl+C copies the whole
// box as a block of text, and the text can be selected with the mouse.
#include "ui/window/message_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

const QString kWholeBox = QStringLiteral(
    "---------------------------\n"
    "错误\n"
    "---------------------------\n"
    "运行时出错!\n"
    "\n"
    "错误信息：分配 16 字节内存失败!\n"
    "---------------------------\n"
    "确定   \n"
    "---------------------------\n");

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+C copies the whole box wherever the focus is in it (the button, or
  // the text clicked without selecting anything); with part of the text
  // selected, that part.
  void ctrlCCopiesTheWholeBox() {
    QString withButtonFocused;
    QString withTextFocused;
    QString withSelection;
    Qt::TextInteractionFlags flags;
    int heartbeats = 0;
    ui::SetMessageBoxWatcher([&](QMessageBox& box) {
      auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      QVERIFY(label != nullptr);
      flags = label->textInteractionFlags();
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
      withButtonFocused = QGuiApplication::clipboard()->text();

      label->setFocus();
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
      withTextFocused = QGuiApplication::clipboard()->text();

      label->setSelection(0, 5);
      QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
      withSelection = QGuiApplication::clipboard()->text();
      box.buttons().front()->click();
    });
    ui::ShowMessageBox(QStringLiteral("运行时出错!\r\n\r\n错误信息：分配 16 字节内存失败!"),
                       QStringLiteral("错误"), ui::MessageIcon::Error, [&] { ++heartbeats; });
    ui::SetMessageBoxWatcher({});

    QCOMPARE(heartbeats, 1);  // once up; the box was answered within the second
    QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
    QCOMPARE(withButtonFocused, kWholeBox);
    QCOMPARE(withTextFocused, kWholeBox);
    QCOMPARE(withSelection, QStringLiteral("运行时出错"));
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"

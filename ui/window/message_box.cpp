#include "ui/window/message_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace ui {
namespace {

MessageBoxWatcher& Watcher() {
  static MessageBoxWatcher watcher;
  return watcher;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Error:
      break;
  }
  return QMessageBox::Critical;  // the stop sign
}

// A box whose whole content a user can paste into a report: Ctrl+C copies
// title, text and buttons between dashed rules, unless part of the text is
// selected, which is then copied alone.
class ReportableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

  void WatchLabel() {
    label_ = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label_ != nullptr) label_->installEventFilter(this);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      CopyWholeBox();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

  // The label takes Ctrl+C itself once clicked, and copies nothing when
  // nothing is selected.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && !label_->hasSelectedText()) {
      CopyWholeBox();
      return true;
    }
    return QMessageBox::eventFilter(watched, event);
  }

 private:
  void CopyWholeBox() const {
    const QString rule = QStringLiteral("---------------------------\n");
    QString copied = rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule;
    for (const QAbstractButton* button : buttons())
      copied += button->text() + QStringLiteral("   ");
    copied += u'\n' + rule;
    QGuiApplication::clipboard()->setText(copied);
  }

  QLabel* label_ = nullptr;
};

}  // namespace

void SetMessageBoxWatcher(MessageBoxWatcher watcher) {
  Watcher() = std::move(watcher);
}

void ShowMessageBox(const QString& text, const QString& title, MessageIcon icon,
                    const std::function<void()>& heartbeat) {
  QString shownText = text;
  shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

  ReportableMessageBox box(ToQtIcon(icon), title, shownText, QMessageBox::Ok);  // no owner
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.WatchLabel();
  // Qt's Chinese translation says the same; spelt out so the box reads right
  // even where the translation files are missing.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));

  QTimer beat;
  if (heartbeat) {
    QObject::connect(&beat, &QTimer::timeout, &box, heartbeat);
    beat.start(1000);
    QTimer::singleShot(0, &box, heartbeat);
  }
  if (Watcher()) {
    const MessageBoxWatcher watcher = Watcher();  // a watcher may replace itself
    QTimer::singleShot(0, &box, [&box, watcher] { watcher(box); });
  }
  box.exec();
}

}  // namespace ui

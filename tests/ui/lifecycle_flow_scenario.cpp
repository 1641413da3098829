// A user's whole session, for the test that fails each of its requests for
// storage in turn: start-up, a paste of a few hundred KiB, a key typed,
// 加密, typing, 解密, Help and close. Each phase is announced with the
// number of requests made before it, and each text that the window shows is
// told by its digest, so that a run can be held to one in which nothing
// failed.
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include "failing_requests.h"
#include "lifecycle_helper.h"
#include "ui/text_box/text_box.h"
#include "window_fixture.h"

namespace lifecycle {
namespace {

void Phase(const char* name) {
  Say(QStringLiteral("phase %1 at request %2").arg(QLatin1String(name)).arg(RequestsCounted()));
}

void Shows(const char* box, const QString& text) {
  Say(QStringLiteral("%1: %2 characters, sha1 %3")
          .arg(QLatin1String(box))
          .arg(text.size())
          .arg(QString::fromLatin1(
              QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex())));
}

}  // namespace

void FlowScenario(ui::MainWindow& window) {
  ui_test::Later([&window] {
    Phase("paste");
    const QString line = QStringLiteral("长文本 with some Latin text, 数字 12345 and more.\n");
    QGuiApplication::clipboard()->setText(line.repeated(300 * 1024 / 50));
    window.编辑框1->setFocus();
    ui_test::PressKey(window, Qt::Key_V, Qt::ControlModifier);
    Shows("plaintext", window.编辑框1->PlainText());

    Phase("key");
    window.编辑框3->setFocus();
    ui_test::Type(window, "key");

    Phase("encrypt");
    ui_test::Click(*window.按钮1);
    Shows("ciphertext", window.编辑框2->PlainText());

    Phase("typing");
    window.编辑框1->setFocus();
    ui_test::Type(window, "typed");
    Shows("plaintext", window.编辑框1->PlainText());

    Phase("decrypt");
    ui_test::Click(*window.按钮2);
    Shows("plaintext", window.编辑框1->PlainText());

    Phase("help");
    ui_test::Click(*window.按钮5);

    Phase("close");
    window.close();
  });
}

}  // namespace lifecycle

#include "ui/process/app_start.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QWindow>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

#include "cipher/fresh_buffers.h"
#include "ui/process/event_pump.h"
#include "ui/process/exit_handlers.h"
#include "ui/process/fatal_error.h"
#include "ui/process/fatal_error_watchdog.h"
#include "ui/process/guarded_application.h"
#include "ui/process/huge_pages.h"
#include "ui/window/main_window.h"

namespace ui {
namespace {

// Qt's own messages while the application object is being made. Qt ends a
// start that fails (no display, a platform plugin that is missing or cannot
// load) with a fatal message, an abort and a core dump; the watch turns that
// into one clear line on stderr and exit code 255, and passes the other
// messages on once the application object exists.
struct HeldMessage {
  QtMsgType type;
  QString text;
};

QList<HeldMessage>* heldMessages = nullptr;
QtMessageHandler previousHandler = nullptr;
// Qt's own threads (a platform plugin's event reader) may speak while the
// application object is being made.
std::mutex heldMessagesLock;

// Qt's platform plugins say so when they find no display to connect to.
bool SaysNoDisplay(const HeldMessage& message) {
  return message.text.contains(QStringLiteral("could not connect to display"),
                               Qt::CaseInsensitive) ||
         message.text.contains(QStringLiteral("Failed to create wl_display"));
}

// Without a display the program says so in its own words. Any other cause
// is Qt's to name: its warnings before the fatal message (which say what
// went wrong, "Could not find the Qt platform plugin …"), then the fatal
// message itself, on one line.
std::string StartupFailureLine(const QString& fatalText) {
  bool noDisplay = false;
  QStringList said;
  for (const HeldMessage& message : *heldMessages) {
    noDisplay = noDisplay || SaysNoDisplay(message);
    if (message.type != QtDebugMsg && message.type != QtInfoMsg) said << message.text;
  }
  if (noDisplay) {
    return "textcrypt: 无法打开窗口：没有可用的图形显示 (cannot open a display; is DISPLAY set?)\n";
  }
  said << fatalText;
  const QString oneLine = said.join(QStringLiteral("; ")).simplified();
  return "textcrypt: 无法启动：" + oneLine.toStdString() + "\n";
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard<std::mutex> hold(heldMessagesLock);
  if (type == QtFatalMsg) {
    const std::string line = StartupFailureLine(text);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(-1);  // no abort, so no core dump
  }
  (void)context;
  if (heldMessages != nullptr) {
    heldMessages->append({type, text});
  } else {
    qt_message_output(type, context, text);  // the watch has just ended
  }
}

void BeginQtStartupWatch() {
  heldMessages = new QList<HeldMessage>;
  previousHandler = qInstallMessageHandler(HoldMessage);
}

void EndQtStartupWatch() {
  qInstallMessageHandler(previousHandler);
  QList<HeldMessage>* held = nullptr;
  {
    const std::lock_guard<std::mutex> hold(heldMessagesLock);
    held = heldMessages;
    heldMessages = nullptr;
  }
  if (held == nullptr) return;
  const QMessageLogContext noContext;
  for (const HeldMessage& message : *held) {
    qt_message_output(message.type, noContext, message.text);
  }
  delete held;
}

MainWindow* CreateAndShowWindow(const StartupHooks& hooks) {
  MainWindow* window = hooks.createWindow ? hooks.createWindow() : new MainWindow;
  if (window == nullptr) return nullptr;
  window->SetDeleteWhenClosed(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window->move(MainWindow::CentredFramePosition(screen->geometry()));
  }
  window->showNormal();
  window->activateWindow();
  if (window->windowHandle() == nullptr || window->windowHandle()->handle() == nullptr) {
    delete window;
    return nullptr;
  }
  return window;
}

}  // namespace

int RunTextcrypt(int& argc, char** argv, const StartupHooks& hooks) {
  ReserveMemoryForFatalError();
  StartFatalErrorWatchdog();
  // An exception that nothing caught would abort with a core dump; it ends
  // in the fatal error box instead.
  std::set_terminate(ReportCurrentException);

  // The program reads no command line: Qt gets the program's name only, so
  // options such as -style or -geometry change nothing, while Qt's
  // environment variables (QT_QPA_PLATFORM and the like) still apply.
  char fallbackName[] = "textcrypt";
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  int qtArgc = 1;
  BeginQtStartupWatch();
  GuardedApplication application(qtArgc, qtArgv);
  EndQtStartupWatch();
  // Until the application object is torn down, a fatal error can show its box.
  struct BoxPossibleWhileApplicationLives {
    BoxPossibleWhileApplicationLives() { SetFatalErrorBoxPossible(true); }
    ~BoxPossibleWhileApplicationLives() { SetFatalErrorBoxPossible(false); }
  } boxPossible;
  // The program ends when its window is closed, through the quit request.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/textcrypt.png")));
  // Wayland compositors find the menu entry and its icon by this id (set in
  // ui/CMakeLists.txt, and by packaging/ to its application id), since they
  // take no icon from the window.
  QGuiApplication::setDesktopFileName(QStringLiteral(TEXTCRYPT_DESKTOP_FILE_NAME));
  LoadQtChineseTranslation(application);

  RegisterExitHandler(ReleaseLastBuffers);
  cipher::SetFreshBufferHook(PreferHugePages);

  const QPointer<MainWindow> window = CreateAndShowWindow(hooks);
  if (window == nullptr) ReportFatalError("载入启动窗口失败");
  if (hooks.afterShown) hooks.afterShown(*window);

  eventLoopStarted = true;
  int exitCode = 0;
  // A window closed before this point raised no quit request; no loop then.
  if (window != nullptr && !window->IsGone()) exitCode = RunEventLoop();

  // What is left takes moments; a platform that waits forever for itself
  // as the application object goes must not keep the process alive.
  ExpectProcessEnd(exitCode);
  delete window.data();  // normally gone already; no handler runs any more
  RunExitHandlers();
  return exitCode;
}

void LoadQtChineseTranslation(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                       QStringLiteral("_"), folder)) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace ui

// Every request for storage of a user's whole session fails in turn: the
// window is started offscreen in a child process with its Nth request
// failing (lifecycle_helper's "flow"), and every run must end either as the
// run in which nothing failed, with the same texts, or in the 错误 box that
// names a byte count, with exit code 255 and no exit handler after it; when
// even the box cannot get memory, in the one line on stderr. Never a signal,
// a hang, another message, or a wrong text shown as success.
//
// CI runs a deterministic sample spread over every phase (at least 2,000
// runs; TEXTCRYPT_SWEEP_RUNS=K for another number); TEXTCRYPT_SWEEP_RUNS=all
// runs every N from 1 to the session's count. Every tenth run makes the Nth
// request and all after it fail, so that the box itself runs short.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/process/global_allocation.h"

namespace {

constexpr int kRunMilliseconds = 60000;

struct Outcome {
  QString kind;  // "normal", "box", "line", or what went wrong
  QString detail;
};

struct Session {
  QStringList lines;  // what a run in which nothing failed says
  std::vector<std::pair<QString, unsigned long long>> phases;  // name, first request
  unsigned long long requests = 0;
};

// The counts in the phase lines vary by a request or two from run to run.
QStringList Comparable(const QString& out) {
  static const QRegularExpression count(QStringLiteral(" at request \\d+$"));
  QStringList lines;
  for (QString line : out.split(u'\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(QStringLiteral("requests counted: "))) continue;
    lines << line.remove(count);
  }
  return lines;
}

struct Finished {
  bool crashed = false;
  bool hung = false;
  int exitCode = 0;
  QString out;
  QString err;
};

Finished Run(const QString& plan) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (!plan.isEmpty()) environment.insert(QStringLiteral("TEXTCRYPT_FAIL_ALLOC"), plan);
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(LIFECYCLE_HELPER), {QStringLiteral("flow")});
  Finished finished;
  if (!process.waitForStarted(kRunMilliseconds)) {
    finished.crashed = true;
    finished.err = QStringLiteral("could not start: ") + process.errorString();
    return finished;
  }
  if (!process.waitForFinished(kRunMilliseconds)) {
    finished.hung = true;
    process.kill();
    process.waitForFinished();
  }
  finished.crashed = !finished.hung && process.exitStatus() != QProcess::NormalExit;
  finished.exitCode = process.exitCode();
  finished.out = QString::fromUtf8(process.readAllStandardOutput());
  finished.err = QString::fromUtf8(process.readAllStandardError());
  return finished;
}

Outcome Judge(const Finished& run, const QStringList& expected) {
  if (run.hung) return {QStringLiteral("hang"), run.out};
  if (run.crashed) return {QStringLiteral("signal"), run.out + run.err};
  const QStringList lines = Comparable(run.out);
  if (run.exitCode == 0) {
    if (lines == expected) return {QStringLiteral("normal"), {}};
    return {QStringLiteral("wrong text shown as success"), lines.join(u'\n')};
  }
  if (run.exitCode != 255) {
    return {QStringLiteral("exit code %1").arg(run.exitCode), lines.join(u'\n') + run.err};
  }
  static const QRegularExpression boxText(
      QStringLiteral("^box text: 运行时出错!\\|\\|错误信息：分配 \\d+ 字节内存失败!\\|位置："));
  static const QRegularExpression line(
      QStringLiteral("(^|\\n)textcrypt: (分配 \\d+ 字节内存失败!|运行时出错!\r\n\r\n错误信息：分配 "
                     "\\d+ 字节内存失败!)"));
  const qsizetype box = lines.indexOf(QStringLiteral("box title: 错误"));
  const QStringList before = box < 0 ? lines : lines.first(box);
  if (before != expected.first(std::min(before.size(), expected.size()))) {
    return {QStringLiteral("wrong text before the failure"), lines.join(u'\n')};
  }
  if (box >= 0) {
    // The box is the last thing the run says: no exit handler after it.
    if (lines.size() == box + 3 && lines[box + 1] == QStringLiteral("box icon critical: 1") &&
        boxText.match(lines[box + 2]).hasMatch()) {
      return {QStringLiteral("box"), {}};
    }
    return {QStringLiteral("another box or more after it"), lines.mid(box).join(u'\n')};
  }
  if (line.match(run.err).hasMatch()) return {QStringLiteral("line"), {}};
  return {QStringLiteral("exit 255 without the report"), run.err};
}

// The Ns to fail: every one, or an even spread over each phase that always
// includes the phase's first and last requests.
std::vector<unsigned long long> Chosen(const Session& session, long long runs) {
  std::vector<unsigned long long> chosen;
  if (runs <= 0 || static_cast<unsigned long long>(runs) >= session.requests) {
    for (unsigned long long n = 1; n <= session.requests; ++n) chosen.push_back(n);
    return chosen;
  }
  // A phase with fewer requests than its share runs them all, and leaves
  // the rest of its share to the others.
  std::vector<std::pair<unsigned long long, unsigned long long>> spans;  // first, last
  for (std::size_t p = 0; p < session.phases.size(); ++p) {
    const unsigned long long first = std::max<unsigned long long>(1, session.phases[p].second + 1);
    const unsigned long long last =
        p + 1 < session.phases.size() ? session.phases[p + 1].second : session.requests;
    if (last >= first) spans.push_back({first, last});
  }
  std::sort(spans.begin(), spans.end(),
            [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
  auto left = static_cast<unsigned long long>(runs);
  for (std::size_t p = 0; p < spans.size(); ++p) {
    const auto [first, last] = spans[p];
    const unsigned long long span = last - first + 1;
    const unsigned long long count =
        std::min(span, (left + spans.size() - p - 1) / (spans.size() - p));
    left -= count;
    for (unsigned long long i = 0; i < count; ++i) {
      chosen.push_back(first + (count == 1 ? 0 : i * (span - 1) / (count - 1)));
    }
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

QString PhaseOf(const Session& session, unsigned long long n) {
  QString name;
  for (const auto& [phase, first] : session.phases) {
    if (n > first) name = phase;
  }
  return name;
}

}  // namespace

class AllocationFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void everyRequestOfASessionFailsInTurn() {
    if (!ui::ProgramOwnsTheAllocator()) {
      QSKIP("ASan brings its own allocator, so the program has no allocation gate in this build");
    }
    // The session in which nothing fails.
    const Finished clean = Run({});
    QCOMPARE(clean.exitCode, 0);
    Session session;
    session.lines = Comparable(clean.out);
    session.phases.push_back({QStringLiteral("start-up"), 0});
    static const QRegularExpression phase(QStringLiteral("^phase (\\S+) at request (\\d+)$"));
    for (const QString& line : clean.out.split(u'\n', Qt::SkipEmptyParts)) {
      if (const auto match = phase.match(line); match.hasMatch()) {
        session.phases.push_back({match.captured(1), match.captured(2).toULongLong()});
      }
      if (line.startsWith(QStringLiteral("requests counted: "))) {
        session.requests = line.mid(18).toULongLong();
      }
    }
    QVERIFY(session.requests > 0);
    QCOMPARE(session.lines.last(), QStringLiteral("exit code 0"));

    const QByteArray wanted = qgetenv("TEXTCRYPT_SWEEP_RUNS");
    const long long runs = wanted == "all" ? 0 : wanted.isEmpty() ? 2000 : wanted.toLongLong();
    const std::vector<unsigned long long> chosen = Chosen(session, runs);

    // Two runs at a time, one for each of the machine's cores.
    std::map<QString, std::map<QString, int>> outcomes;  // phase -> kind -> runs
    QStringList faults;
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    QElapsedTimer clock;
    clock.start();
    auto work = [&] {
      for (std::size_t i = next++; i < chosen.size(); i = next++) {
        const bool all = i % 10 == 9;
        const QString plan = QString::number(chosen[i]) + (all ? QStringLiteral(",all") : "");
        const Outcome outcome = Judge(Run(plan), session.lines);
        const std::lock_guard<std::mutex> guard(lock);
        outcomes[PhaseOf(session, chosen[i])][outcome.kind + (all ? " (all after)" : "")]++;
        if (outcome.kind != "normal" && outcome.kind != "box" && outcome.kind != "line") {
          faults << QStringLiteral("TEXTCRYPT_FAIL_ALLOC=%1: %2\n%3")
                        .arg(plan, outcome.kind, outcome.detail.left(2000));
        }
      }
    };
    std::thread other(work);
    work();
    other.join();

    qInfo("%llu requests in the session; %zu runs in %.0f s", session.requests, chosen.size(),
          clock.elapsed() / 1000.0);
    for (const auto& [phaseName, first] : session.phases) {
      QStringList counts;
      for (const auto& [kind, count] : outcomes[phaseName]) {
        counts << QStringLiteral("%1 %2").arg(kind).arg(count);
      }
      qInfo("%s (from request %llu): %s", qPrintable(phaseName), first,
            qPrintable(counts.join(QStringLiteral(", "))));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QStringLiteral("\n\n"))));
  }
};

QTEST_GUILESS_MAIN(AllocationFailureTest)
#include "allocation_failure_test.moc"

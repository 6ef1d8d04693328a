/*
 * Runs tallio asynchronously through one QProcess. Output is added to output_ by collect as it
 * arrives. When the child finishes, childFinished turns output_ into lines plus a closing status
 * line and sends them through ended. When the child fails to start, childError sends ended with
 * started false.
 */
#include "runner.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace tallioconf {

QString DecodeTallioText(const QByteArray& output) {
  QStringDecoder decoder("windows-1252");
  // Without that decoder (Qt built without ICU) Latin-1 still gives every
  // letter; only the marks of 0x80-0x9F differ.
  if (!decoder.isValid()) return QString::fromLatin1(output);
  return decoder.decode(output);
}

QStringList SplitOutputLines(const QByteArray& output) {
  // Built once per process. CR LF is tried first, so it counts as one break rather than two.
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = DecodeTallioText(output).split(kLineBreak);
  // Example: "a\r\nb\n" splits into "a", "b", "", and the last empty item is dropped; empty output
  // becomes an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString ExitStatusLine(QProcess::ExitStatus status, int code) {
  if (status == QProcess::CrashExit) return QStringLiteral("tallio ended by signal %1").arg(code);
  return QStringLiteral("tallio exited with code %1").arg(code);
}

TallioRunner::TallioRunner(QObject* parent) : QObject(parent) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.setStandardInputFile(QProcess::nullDevice());
  connect(&process_, &QProcess::readyReadStandardOutput, this, &TallioRunner::collect);
  connect(&process_, &QProcess::finished, this, &TallioRunner::childFinished);
  connect(&process_, &QProcess::errorOccurred, this, &TallioRunner::childError);
}

TallioRunner::~TallioRunner() {
  // Disconnected first, so killing the child here calls no handler on a half-destroyed runner and
  // sends no ended.
  disconnect(&process_, nullptr, this, nullptr);
  if (!running()) return;
  // Waiting ensures the QProcess member is not destroyed while its child still runs.
  process_.kill();
  process_.waitForFinished();
}

bool TallioRunner::start(const QString& program, const QStringList& arguments) {
  // A second start while a child runs is refused, and output_ is left untouched.
  if (running()) return false;
  // Cleared so that one run's lines never include those of an earlier run.
  output_.clear();
  process_.start(program, arguments, QIODevice::ReadOnly);
  return true;
}

bool TallioRunner::running() const { return process_.state() != QProcess::NotRunning; }

void TallioRunner::collect() { output_ += process_.readAllStandardOutput(); }

void TallioRunner::childFinished(int code, QProcess::ExitStatus status) {
  // Reads whatever arrived after the last readyRead signal, so no output is lost before the lines
  // are built.
  collect();
  QStringList lines = SplitOutputLines(output_);
  lines += ExitStatusLine(status, code);
  // Emptied so the buffer does not keep the whole output until the next run.
  output_.clear();
  emit ended(true, lines);
}

void TallioRunner::childError(QProcess::ProcessError error) {
  // Errors of a running child (a crash, say) are reported by finished().
  if (error != QProcess::FailedToStart) return;
  output_.clear();
  emit ended(false, {});
}

}  // namespace tallioconf

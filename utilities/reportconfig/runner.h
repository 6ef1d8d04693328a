// runner - runs tallio as a child process without blocking the window.  The
// child gets no shell: the program and its arguments go to it as they are.
// Its standard input is the null device, so a child that reads it sees the
// end at once; standard output and standard error share one channel.  When
// the child has ended the whole output is split into lines, followed by one
// line that tells how it ended.
#ifndef TALLIOCONF_RUNNER_H
#define TALLIOCONF_RUNNER_H

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tallioconf {

// tallio's text as it writes it: 8-bit windows-1252 (Latin-1 letters and
// the marks of its 0x80-0x9F block, such as the euro sign).
QString DecodeTallioText(const QByteArray& output);

// The output as list lines: windows-1252, split at CR LF, LF or CR; a final
// line break gives no empty line after it.
QStringList SplitOutputLines(const QByteArray& output);

// "tallio exited with code N", or the signal that ended it.
QString ExitStatusLine(QProcess::ExitStatus status, int code);

class TallioRunner : public QObject {
  Q_OBJECT

 public:
  explicit TallioRunner(QObject* parent = nullptr);
  // A child still running is killed; its end is not reported.
  ~TallioRunner() override;

  // Starts the child; false when one is still running.
  bool start(const QString& program, const QStringList& arguments);
  bool running() const;

 signals:
  // Once per start: started is false when the child could not be started
  // (lines is then empty).
  void ended(bool started, const QStringList& lines);

 private:
  void collect();
  void childFinished(int code, QProcess::ExitStatus status);
  void childError(QProcess::ProcessError error);

  QProcess process_;
  QByteArray output_;
};

}  // namespace tallioconf

#endif

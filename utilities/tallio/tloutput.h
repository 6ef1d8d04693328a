// Where report text goes.  A write that fails (a full disk, a closed pipe)
// throws TWriteError naming the file, so the run can end with its message
// instead of reporting success over lost output.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tlmessage.h"

namespace tallio {

class TWriteError : public std::runtime_error {
 public:
  TWriteError(const std::string& file, int error);
  // "Write error on <file> (<reason>)"
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

class TTextSink {
 public:
  virtual ~TTextSink() = default;
  virtual void write(std::string_view text) = 0;
};

// Collects the text, for tests and for script output.
class TStringSink : public TTextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Writes to an open stream, named in error messages ("standard output" for
// stdout).
class TFileSink : public TTextSink {
 public:
  TFileSink(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
  void write(std::string_view text) override;
  const std::string& name() const { return name_; }

 private:
  std::FILE* file_;
  std::string name_;
};

// The name of a stream in messages: "standard output" for stdout, else the path.
std::string STREAMNAME(std::FILE* file, const std::string& path);

}  // namespace tallio

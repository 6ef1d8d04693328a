// Run-time loading of shared objects (dlopen/dlsym).
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Address of an exported symbol, or null.
  void* symbol(const char* name) const;
  // The loader's message for the last failure.
  const std::string& error() const { return error_; }
  void close();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform

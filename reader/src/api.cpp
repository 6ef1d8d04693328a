// The exported C interface of libreader.so over the one stand-in device.
#include <exception>

#include "device.h"
#include "reader.h"

namespace {

reader::Device& device() {
  static reader::Device d;  // stopped and its worker joined when the library is unloaded
  return d;
}

// No C++ exception may cross the C interface.
template <typename F>
int32_t guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception&) {
    return READER_ESOURCE;
  }
}

}  // namespace

extern "C" {

READER_API int32_t reader_enumerate(int32_t, READERENUM_T callback, const char* inifile, int32_t) {
  return guarded([&] { return device().enumerate(callback, inifile); });
}

READER_API int32_t reader_activate(READERSTATUS_T status, const char* calibfile,
                                   const char* inifile, int32_t id, int32_t) {
  return guarded([&] { return device().activate(status, calibfile, inifile, id); });
}

READER_API int32_t reader_info(TNEWREADERINFO* info) {
  return guarded([&] { return device().info(info); });
}

READER_API int32_t reader_start(READERDATA_T callback) {
  return guarded([&] { return device().start(callback); });
}

READER_API int32_t reader_getscan(void) {
  return guarded([&] { return device().getscan(); });
}

READER_API int32_t reader_stop(void) {
  return guarded([&] { return device().stop(); });
}

}  // extern "C"

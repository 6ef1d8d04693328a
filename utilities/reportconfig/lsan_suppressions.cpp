// Under LeakSanitizer: the D-Bus library that Qt's X11 platform opens keeps
// a buffer it never frees when no session bus answers.  It is not ours and
// cannot be freed from here, so it is left out of the leak report.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

/* A library with optional entry points only: not a plug-in. */
#define EXPORT __attribute__((visibility("default")))
EXPORT int PlugInConfigure(void) { return 5; }

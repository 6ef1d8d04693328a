/* A plug-in with the classic entry point and both optional ones. */
#define EXPORT __attribute__((visibility("default")))
EXPORT int ZantorVerifierPlugIn(void) { return 1; }
EXPORT int PlugInMatchID(void) { return 2; }
EXPORT int PlugInConfigure(void) { return 3; }

/* A plug-in with only the extended entry point. */
#define EXPORT __attribute__((visibility("default")))
EXPORT int ZantorVerifierPluginEx(void) { return 4; }

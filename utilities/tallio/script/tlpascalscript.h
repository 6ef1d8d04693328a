// C interface of the Pascal Script shim library (libtlpascalscript.so),
// built by fpc from tlpascalscript.lpr against the packaged engine source.
//
// The library compiles Pascal Script source text, loads the compiled code
// into a fresh executer and runs it with the report generator's four host
// routines.  No Pascal exception leaves it; floating-point control state
// (MXCSR, x87) and the SIGFPE handler are the caller's again after every
// call.  Not re-entrant: one call at a time, from the thread that loaded
// the library (the runtime's stack checking measures that thread's stack,
// so that a too deeply nested source fails with "Stack overflow").
#ifndef TALLIO_SCRIPT_TLPASCALSCRIPT_H
#define TALLIO_SCRIPT_TLPASCALSCRIPT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Receives one piece of text (not zero-terminated; valid during the call).
typedef void (*tlps_sink)(void *ctx, const char *data, size_t len);

// The host routines a running script calls.  None may throw.
struct tlps_host {
  void *ctx;
  // TLWrite (newline 0) and TLWriteln (newline 1).  Non-zero stops the run
  // with the text at `limit_text` (read at that moment) as its error.
  int (*write)(void *ctx, const char *data, size_t len, int newline);
  // TLGetTagResult: sets *value/*value_len (valid until the next call) and
  // answers 1, or answers 0 when the tag is missing.
  int (*get_tag)(void *ctx, const char *name, size_t len, const char **value, size_t *value_len);
  // TLAddTagResult; non-zero stops the run as `write` does.
  int (*add_tag)(void *ctx, const char *tag, size_t tag_len, const char *value, size_t value_len);
  // The error text used when `write` or `add_tag` asks to stop.
  const char *limit_text;
};

// Bounds of one run; a value <= 0 leaves that bound off.
struct tlps_limits {
  int64_t max_steps;     // engine instructions (per-line hook calls)
  int64_t max_millis;    // wall-clock time
  int64_t max_stack;     // bytes on the engine's value stack (call depth)
  int64_t max_memory;    // bytes the run may hold on the shim's heap
  // Time already spent on this script (compiling it): the run gets
  // max_millis less this.
  int64_t elapsed_millis;
};

// Regional settings for the engine's conversions (StrToFloat, DateToStr...).
struct tlps_format {
  char decimal_separator;
  char thousand_separator;
  char date_separator;
  char time_separator;
  const char *short_date_format;  // zero-terminated
  const char *long_date_format;
  const char *short_time_format;
  const char *long_time_format;
};

enum tlps_result {
  TLPS_OK = 0,
  TLPS_COMPILE_FAILED = 1,  // compile: messages went to the sink
  TLPS_LOAD_FAILED = 2,     // run: the compiled code did not load
  TLPS_RUN_FAILED = 3,      // run: exception text to the sink, *position set
};

// Answers whether the unit `name` is known, declaring its routines with
// tlps_declare on `compiler`.  The engine asks for "SYSTEM" at the start of
// every compilation; an unknown unit fails the compilation.
typedef int (*tlps_uses)(void *ctx, void *compiler, const char *name, size_t len);

// Declares a host routine by its declaration text, as an ordinary host
// procedure (stack_level 0) or as a stack-level function.  1 on success.
int tlps_declare(void *compiler, const char *declaration, int stack_level);

// Compiles a source text under the bounds of tlps_compile_limits.  A
// compilation that passes the heap limit fails with the message "memory
// limit of <n> bytes exceeded".  On failure every compiler message goes to
// `messages` (one call each, the engine's wording); on success the compiled
// code goes to `code` in one call.
int tlps_compile(const char *source, size_t len, tlps_uses uses, tlps_sink messages,
                 tlps_sink code, void *ctx);

// Loads compiled code into a fresh executer and runs its main body.  The
// globals that loading creates count against max_memory; a load that passes
// it fails as a run (TLPS_RUN_FAILED with the memory limit text).
int tlps_run(const char *code, size_t len, const struct tlps_host *host,
             const struct tlps_limits *limits, const struct tlps_format *format,
             tlps_sink error, void *ctx, uint32_t *position);

// The bounds later compilations keep: only max_memory is used (the
// compiler has no place to look at the time).  Null: none.
void tlps_compile_limits(const struct tlps_limits *limits);

// Asks the running script to stop (it fails with "script stopped").
void tlps_stop(void);

#ifdef __cplusplus
}
#endif

#endif

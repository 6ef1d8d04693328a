/*
 * reader.h - interface of the reader library libreader.so.
 *
 * The reader library finds the verifier readers attached to the machine,
 * opens one with its calibration, describes it (TNEWREADERINFO, declared by
 * the core's header) and streams its 8-bit A/D samples to the caller in
 * chunks: a chunk of size 0 ends a sweep, a negative size ends the stream.
 *
 * This build is a stand-in for the hardware: its readers, their description
 * and the sweeps they deliver (recorded, or synthesised from a symbol
 * description) come from the settings file passed to reader_enumerate and
 * reader_activate.  All functions use the plain C calling convention.
 */
#ifndef READER_H
#define READER_H

#include <stdint.h>

#include "gradex.h" /* TNEWREADERINFO */

#if defined(READER_BUILDING_LIBRARY)
#define READER_API __attribute__((visibility("default")))
#else
#define READER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Answers of the reader functions. */
#define READER_OK 0
#define READER_EBADARG (-1)     /* a null or out-of-range argument */
#define READER_ESETTINGS (-2)   /* the settings file is missing or malformed */
#define READER_ENOREADER (-3)   /* no reader of that id, or it gives no description */
#define READER_EBUSY (-4)       /* reader_getscan: no sweep has finished yet */
#define READER_ENOTACTIVE (-5)  /* not activated, not started, or stopped */
#define READER_ESOURCE (-6)     /* the recorded or synthesised sweeps cannot be made */
#define READER_EFAULT (-7)      /* the reader reported a failure */
#define READER_EENDED (-8)      /* the stream has ended: no more sweeps */
#define READER_ECALIBRATION (-9) /* the calibration file cannot be read */

/* Called once per reader found: its id, port name and description (null
 * when the reader gives none).  The answer is not looked at. */
typedef int32_t (*READERENUM_T)(int32_t id, const char* portname, const TNEWREADERINFO* info);
/* A status text for the user, one line. */
typedef int32_t (*READERSTATUS_T)(const char* status);
/* A chunk of samples; size 0 ends a sweep, a negative size ends the stream
 * (buf is then null). */
typedef int32_t (*READERDATA_T)(const uint8_t* buf, int32_t size);

/* Lists the readers named in `inifile`, calling `callback` once for each
 * before it returns.  Answers the number of readers, or READER_ESETTINGS. */
READER_API int32_t reader_enumerate(int32_t flags, READERENUM_T callback, const char* inifile,
                                    int32_t reserved);
/* Opens reader `id` with the calibration file; 0 when it is active. */
READER_API int32_t reader_activate(READERSTATUS_T status, const char* calibfile,
                                   const char* inifile, int32_t id, int32_t mode);
/* Fills the active reader's 301-byte description; 0 on success. */
READER_API int32_t reader_info(TNEWREADERINFO* info);
/* Starts the stream of sweeps through `callback`. */
READER_API int32_t reader_start(READERDATA_T callback);
/* 0: a sweep ended and all its chunks went through the data callback;
 * READER_EBUSY: none finished yet; anything else: failure. */
READER_API int32_t reader_getscan(void);
/* Stops the stream.  May be called before reader_start and from inside the
 * data callback. */
READER_API int32_t reader_stop(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* READER_H */

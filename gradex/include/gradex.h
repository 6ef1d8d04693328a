/*
 * gradex.h - public interface of the symgrade core library.
 *
 * The core turns reader samples into bar and space widths, decodes linear
 * symbols, grades them (traditional and ISO/IEC 15416 / ANSI parameters),
 * averages several scans into one verification and stores verifications as
 * scan files.  Callers read the records below in place through the pointers
 * the core hands out; field order and widths are part of the interface.
 *
 * This header compiles as C (C11) and as C++.
 */
#ifndef GRADEX_H
#define GRADEX_H

#include <stdint.h>

#if defined(GRADEX_BUILDING_LIBRARY)
#define GRADEX_API __attribute__((visibility("default")))
#else
#define GRADEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Constants                                                           */
/* ------------------------------------------------------------------ */

/* Enumeration constants rather than macros: several share their name with a
 * record field (POLYSCAN_T.MAXSCANS). */
enum {
  MAXSCANS = 10,       /* scans per verification (the core's own has MAXSCANS + 1 slots) */
  VERSIONLENGTH = 256, /* bytes of POLYSCAN_T.VERSION */
  ABUFSIZE = 8192,     /* profile samples / sample ring */
  CODESIZE = 100,      /* character records, codeword words, text bytes */
  MAX_CDFUNC = 2,      /* check-character methods per symbology */
  CDNOCHK = -2,        /* check method not evaluated */
  TIMERDIV = 32,
  DATASIZE_DEFAULT = 4096 /* element capacity of every scan the core creates */
};
#define BADCHAR 0xFFFFFFFFu

/* BARCODE_T.FLAGS */
#define BARCODE_FORWARDS 1 /* declared; never set by the core */
#define BARCODE_REVERSED 2
#define BARCODE_LMDARK 4
#define BARCODE_NEGATIVE 8

/* POLYSCAN_T.FLAGS */
#define POLYSCAN_FLAGS_INCOMPLETE 2

/* Decoder error codes (BARCODE_T.LLVERR / FORMERR) */
#define EPARITY (-200)
#define ENDIGIT (-199)
#define EUADDON (-195)
#define EADDLEN (-194)
#define ENOCHARS (-193)
#define EBADCHAR (-192)
#define ESTART (-191)
#define ESTOP (-190)
#define EBADSTART (-189)
#define EBADCENTRE (-188)
#define EBADSTOP (-187)
#define EADDELIM (-186)
#define EUSS (-185)
#define ESTRUCT (-184)
#define ENOCODE (-183)
#define EDECFAIL (-182)
#define ETOOSHORT (-99)
#define ESUBOPTIMALPACK (-91)

/* BARCODE_T.ERRMASK bits.  The low bits carry the decoder error code,
 * the high bits the decode checks and structure problems of grading. */
#define ERRMASK_OK 0x0u
#define ERRMASK_ETOOSHORT 0x1u
#define ERRMASK_ESUBOPTIMALPACK 0x2u
#define ERRMASK_EPARITY 0x8u
#define ERRMASK_ENDIGIT 0x10u
#define ERRMASK_EUADDON 0x20u
#define ERRMASK_EADDLEN 0x40u
#define ERRMASK_ENOCHARS 0x80u
#define ERRMASK_EBADCHAR 0x100u /* decoder: bad character in the code */
#define ERRMASK_ESTART 0x200u
#define ERRMASK_ESTOP 0x400u
#define ERRMASK_BADSTART 0x800u /* decoder: bad or incorrect start character */
#define ERRMASK_EBADCENTRE 0x1000u
#define ERRMASK_EBADSTOP 0x2000u
#define ERRMASK_EADDELIM 0x4000u
#define ERRMASK_EUSS 0x8000u
#define ERRMASK_ESTRUCT 0x10000u
#define ERRMASK_ENOCODE 0x20000u
#define ERRMASK_EDECFAIL 0x40000u
#define ERRMASK_CD 0x80000u
#define ERRMASK_BADCHAR 0x100000u /* grading: a character failed its analysis */
#define ERRMASK_FORMAT 0x200000u
#define ERRMASK_MARGIN 0x400000u
#define ERRMASK_SYMB 0x800000u
#define ERRMASK_MISMATCH 0x1000000u
#define ERRMASK_REFFAIL 0x2000000u
#define ERRMASK_NEGATIVE 0x4000000u
#define ERRMASK_WAVELENGTH 0x8000000u
#define ERRMASK_NODECODE 0x10000000u
#define ERRMASK_GLOBTHRESH 0x20000000u
#define ERRMASK_TLM 0x40000000u
#define ERRMASK_UNKNOWN 0x80000000u

/* ------------------------------------------------------------------ */
/* Enumerations (32-bit)                                               */
/* ------------------------------------------------------------------ */

typedef int32_t SYMB_E;
enum {
  NOSYMB = -1,
  EAN = 0,
  C39 = 1,
  ITF = 2,
  CBAR = 3,
  C128 = 4,
  RSS = 5,
  MSI = 6,
  C93 = 7,
  MAXSYMB = 8
};

typedef int32_t MVAL_E;
enum {
  MARGIN_OK = 0,
  MARGIN_NOCHK = 1,
  MARGIN_BAD = 2,
  MARGIN_TIMEOUT = 3,
  MARGIN_DODGY = 4,
  MARGIN_UNKNOWN = 5
};

typedef int32_t TREADERTYPE;
enum { RTUNKNOWN = 0, RTWAND = 1, RTCCD = 2, RTLASER = 3 };

typedef int32_t TMOTIVEPOWER;
enum { MPUNKNOWN = 0, MPHAND = 1, MPHANDCLOCKED = 2, MPCLOCKED = 3, MPMOTOR = 4 };

/* ------------------------------------------------------------------ */
/* Small types                                                         */
/* ------------------------------------------------------------------ */

/* A position in the core's element ring (an index 0..4095).  Meaningful
 * only inside the core while the ring still holds the decoded elements. */
typedef int32_t BP_T;

/* Codewords: a count followed by the values; at most CODESIZE - 1. */
typedef struct RAWARRAY {
  uint32_t COUNT;
  uint32_t CW[CODESIZE - 1];
} RAWARRAY, *PRAWARRAY;

/* Decoded text: a length byte followed by the characters (at most 99). */
typedef struct CODESTR {
  uint8_t LEN;
  uint8_t TEXT[CODESIZE - 1];
} CODESTR, *PCODESTR;

typedef struct CHKDIGIT_T {
  int16_t CDR;     /* check value read from the symbol */
  int16_t CDC;     /* check value calculated */
  int32_t ISASCII; /* 1: both are characters of the text; 0: codeword values */
} CHKDIGIT_T;
typedef CHKDIGIT_T CHKDIGITARRAY[MAX_CDFUNC];
typedef CHKDIGIT_T* PCHKDIGITARRAY;

typedef struct TALLY_T {
  float A;    /* summed width of the tallied elements */
  uint16_t C; /* their number */
} TALLY_T;

typedef struct ELEMS_T {
  TALLY_T NB; /* narrow bars */
  TALLY_T NS; /* narrow spaces */
  TALLY_T WB; /* wide bars */
  TALLY_T WS; /* wide spaces */
} ELEMS_T;

/* ------------------------------------------------------------------ */
/* Reader information (fixed by the reader interface: packed, 301 bytes) */
/* ------------------------------------------------------------------ */

#pragma pack(push, 1)
typedef struct TNEWREADERINFO {
  uint16_t SERIALNUMBER;
  uint16_t FIRMWAREVERS;
  uint16_t PROGCHECKSUM;
  uint16_t BOOTCHECKSUM;
  uint16_t RESOLUTION;
  uint16_t WAVELENGTH; /* nm; 0 unknown; 0xFFFF transmitted light */
  int32_t SIZEOFSAMPLE; /* nanometres per sample */
  uint16_t NUMOFSAMPLES;
  uint32_t READERTYPE;  /* TREADERTYPE */
  uint32_t MOTIVEPOWER; /* TMOTIVEPOWER */
  uint16_t CALMIN;
  uint16_t CALMAX;
  uint16_t ADMIN;
  uint16_t ADMAX;
  uint16_t GIVENZ;
  int32_t LASTCAL;
  int32_t FACTORYCALWHEN;
  char FACTORYCALUSER[257];
} TNEWREADERINFO;
#pragma pack(pop)
typedef TNEWREADERINFO* TREADERINFOPTR;

/* ------------------------------------------------------------------ */
/* Scan records                                                        */
/* ------------------------------------------------------------------ */

typedef struct BARCODE_T {
  BP_T BARCODE_START; /* ring position of the symbol's start in symbol order */
  BP_T BARCODE_END;   /* ring position of the symbol's end */
  uint16_t FLAGS;     /* BARCODE_REVERSED, BARCODE_LMDARK, BARCODE_NEGATIVE */
  int32_t LLVERR;     /* low-level validation error code */
  int32_t FORMERR;    /* text-building error code */
  uint16_t BC;        /* element count; BARS holds BC + 1 widths */
  uint16_t* BARS;     /* DATASIZE element widths, timer units */
  SYMB_E SYMB;
  PRAWARRAY RAW;
  PCODESTR COOKED;
  CHKDIGIT_T CHKDIGIT[MAX_CDFUNC];
  uint32_t ERRMASK;
  int32_t DMASK; /* detection flags of the pass that found the symbol */
  int32_t DTYPE; /* 1 << detection method number */
} BARCODE_T;

typedef uint16_t ADVAL_ARRAY[ABUFSIZE];

typedef struct ANALOGUE_T {
  int32_t ANALOGUE_START;
  int32_t ANALOGUE_COUNT;
  uint16_t* MEM; /* SIZ samples, 65280 = 100 % */
  uint32_t SIZ;
  int32_t FIRST_BAR_OFFSET;
  int32_t LAST_BAR_OFFSET;
} ANALOGUE_T;

typedef struct MARGINFO_T {
  uint16_t NOMINAL; /* required quiet zone, modules */
  float MODULES;    /* measured quiet zone, modules */
  uint16_t ACTUAL;  /* measured width, timer units */
  MVAL_E VALIDITY;
  float LEEWAY;
} MARGINFO_T;

typedef struct CHARGAIN_T {
  uint16_t COUNT;
  uint16_t SELEM;
  uint32_t PATT;
  uint16_t CMODS;
  float DKTOT;
  uint32_t C;
  float ACTDT;
  float ACTLT;
  uint16_t ACTSP;
  float G;
  float N;
  float Z;
} CHARGAIN_T;
typedef CHARGAIN_T CHARGAIN_ARRAY[CODESIZE];

typedef struct TRADSCAN_T {
  MARGINFO_T LMAR;
  MARGINFO_T RMAR;
  uint16_t CC;
  CHARGAIN_T* CGP; /* CODESIZE records */
} TRADSCAN_T;

typedef struct CHARINFO_T {
  float V;      /* decodability 0..1 */
  uint32_t C;   /* character value, BADCHAR when not decoded */
  float* RT;    /* working arrays of the analysing code */
  float* TN;
  uint16_t* TI;
  float S;
  float WB;
  float RTB;
  float RTS;
  ELEMS_T A;
  float E[2][2];
} CHARINFO_T;
typedef CHARINFO_T CHARINFO_ARRAY[CODESIZE];

typedef struct BARINFO_T {
  int32_t START;
  float WIDTH;
  uint16_t PEAK;
  uint16_t INFLECTION;
  uint16_t ERN;
  int32_t PEAKPOS;
} BARINFO_T;

typedef struct ANSISCAN_T {
  uint16_t STRU;
  uint16_t CC;
  CHARINFO_T* CIP; /* CODESIZE records */
  uint16_t BC;
  BARINFO_T* BIP; /* DATASIZE records */
} ANSISCAN_T;

typedef struct TRADINFO_T {
  float GAIN;
  float WNR;
  float Z;
  float PCS;
  float TOL;
  float NBW;
  float PCSMIN;
} TRADINFO_T;

typedef struct ANSIINFO_T {
  uint16_t RMIN;
  uint16_t RMAX;
  uint16_t SC;
  uint16_t EC;
  uint16_t TH;
  float MODULATION;
  float DEF;
  float DEC;
  float N;
  float G;
  float Z;
  float S;
} ANSIINFO_T;

typedef struct ANSIPARM_T {
  float RMIN;
  float SYMBOLCONTRAST;
  float EDGECONTRAST;
  float MODULATION;
  float DECODABILITY;
  float DEFECTS;
  float DECODE;
  float OVERALL;
} ANSIPARM_T;

typedef struct CODEINFO_T {
  SYMB_E* SYMP;
  PRAWARRAY RAW;
  PCODESTR COOKED;
  PCHKDIGITARRAY CDP; /* two records */
  TRADINFO_T* TIP;
  ANSIINFO_T* AIP;
  ANSIPARM_T* APP;
  float UNITSIZE; /* nanometres per timer unit */
  uint16_t APERTURE; /* micrometres */
} CODEINFO_T;

typedef struct SCANINFO_T {
  BARCODE_T* BCP;
  ANALOGUE_T* ANP;
  TRADSCAN_T* TSP;
  ANSISCAN_T* ASP;
  CODEINFO_T* COP;
  uint16_t ROW;
  uint16_t DATASIZE;
} SCANINFO_T;
typedef SCANINFO_T* SCANINFO_ARRAY;

typedef struct POLYSCAN_T {
  uint16_t MAXSCANS;
  uint16_t NUMSCANS;
  uint16_t SCANUPTO;
  SCANINFO_T* SIP;
  uint16_t NOUNIQUE;
  uint16_t FLAGS;
  CODEINFO_T* AVGE; /* MAXSCANS + 1 entries */
  int32_t WHEN;
  TREADERINFOPTR READER;
  char* VERSION; /* VERSIONLENGTH bytes */
} POLYSCAN_T, *PSP;

/* ------------------------------------------------------------------ */
/* Host callbacks                                                      */
/* ------------------------------------------------------------------ */

/* Return the reader description for grading, or null to drop the scan. */
typedef TREADERINFOPTR (*DECODE_T)(BARCODE_T* barcode);
/* Fill the (emptied) 256-byte version text; non-zero drops the scan. */
typedef int32_t (*ANALYSE_T)(char* version);
/* Given the averaging's mismatch bits; non-zero removes the new scan. */
typedef int32_t (*AVERAGE_T)(int32_t mismatch);
/* Given a salvaged incomplete scan; non-zero keeps it as a failed decode. */
typedef int32_t (*MISSCAN_T)(BARCODE_T* barcode);

/* ------------------------------------------------------------------ */
/* Exports                                                             */
/* ------------------------------------------------------------------ */

GRADEX_API int32_t gradex_init(const char* inifile, DECODE_T decode, ANALYSE_T analyse,
                               AVERAGE_T average, MISSCAN_T misscan);
GRADEX_API int32_t gradex_readini(const char* inifile);
GRADEX_API PSP gradex_data(void);
GRADEX_API int32_t gradex_thaw(void);
GRADEX_API int32_t gradex_clear(void);
GRADEX_API int32_t gradex_scanupto(int32_t n);
GRADEX_API int32_t gradex_delscan(int32_t index);
GRADEX_API PSP gradex_newpolyscan(int32_t slots);
GRADEX_API void gradex_freepolyscan(PSP psp);
GRADEX_API int32_t gradex_average(PSP psp);
GRADEX_API uint16_t gradex_copyscaninfo(SCANINFO_T* dest, SCANINFO_T* src);
GRADEX_API int32_t gradex_comparescaninfo(SCANINFO_T* a, SCANINFO_T* b);
GRADEX_API int32_t gradex_inch(const uint8_t* samples, int32_t count, int32_t dflags,
                               int32_t options);
GRADEX_API int32_t gradex_inwd(const uint16_t* samples, int32_t count, int32_t dflags,
                               int32_t options);
GRADEX_API const char* gradex_errmsg(int32_t code);
GRADEX_API const char* gradex_version_string(void);
GRADEX_API int32_t gradex_save(const char* path, uint32_t extralen, const void* extra);
GRADEX_API int32_t gradex_savepsp(PSP psp, const char* path, uint32_t extralen,
                                  const void* extra);
GRADEX_API int32_t gradex_load(const char* path, uint32_t* extralen, void* extra);
GRADEX_API int32_t gradex_plugins_init(const char* folder, int32_t enable);
/* Hands back pointers to the library's texts of result `index`; they stay
 * valid until the plug-in results change. */
GRADEX_API int32_t gradex_plugin_result(int32_t index, const char** name, const char** description,
                                        const char** output, int32_t* result);
GRADEX_API int32_t gradex_plugin_result_count(void);
GRADEX_API int32_t gradex_add_plugin_result(const char* name, const char* description,
                                            const char* output, int32_t result);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The reader record's layout is fixed by the reader interface. */
#ifdef __cplusplus
#define GRADEX_STATIC_ASSERT static_assert
#else
#define GRADEX_STATIC_ASSERT _Static_assert
#endif
GRADEX_STATIC_ASSERT(sizeof(TNEWREADERINFO) == 301, "TNEWREADERINFO must be 301 bytes");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, SIZEOFSAMPLE) == 12, "SIZEOFSAMPLE");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, NUMOFSAMPLES) == 16, "NUMOFSAMPLES");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, READERTYPE) == 18, "READERTYPE");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, MOTIVEPOWER) == 22, "MOTIVEPOWER");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, CALMIN) == 26, "CALMIN");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, ADMAX) == 32, "ADMAX");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, GIVENZ) == 34, "GIVENZ");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, LASTCAL) == 36, "LASTCAL");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, FACTORYCALWHEN) == 40, "FACTORYCALWHEN");
GRADEX_STATIC_ASSERT(__builtin_offsetof(TNEWREADERINFO, FACTORYCALUSER) == 44, "FACTORYCALUSER");

#endif /* GRADEX_H */

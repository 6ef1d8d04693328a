/*
 * elemval: checks GS1 Application Identifier element strings and explains the results in
 * English, French, German, Dutch or Polish.
 *
 * Plain C interface of libelemval.so.  Every record below is filled in or provided by the
 * caller; the library checks none of the caller's array or buffer sizes (see AI_Analyse).
 * The library takes no lock: its shared state (the option word, the message language and
 * the buffer behind "ID %d: undefined") must not be changed from two threads at once.
 */
#ifndef ELEMVAL_H
#define ELEMVAL_H

#include <stddef.h>
#include <stdint.h>

#if defined(ELEMVAL_BUILDING)
#define ELEMVAL_API __attribute__((visibility("default")))
#else
#define ELEMVAL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One row of the Application Identifier table (returned by AI_GetAI). */
typedef struct AI_ENTRY {
  const char* code;       /* the AI's digits, two to four characters, zero-terminated */
  uint8_t has_4th_digit;  /* 1: one more digit (decimal point, sequence...) follows the code */
  uint8_t min_len;        /* fewest data characters */
  uint8_t max_len;        /* most data characters */
  uint8_t alphanumeric;   /* 0: digits only; 1: any allowed character */
  uint32_t check_digit;   /* 1: the data end (or a fixed part ends) with a GS1 check digit */
  uint32_t title_text_id; /* text id of the AI's title (AI_GetString) */
  uint32_t info_text_id;  /* text id of a note on the AI's use; 0 when there is none */
  uint32_t companion;     /* AIs required with it: 0 none, 1 GTIN, 2 SSCC, 3 GTIN or SSCC,
                             4 GTIN and 10, 5 01 and 21, 6 02, 7 37, 8 8020, 9 414,
                             10 415, 11 8020 and 415 */
} AI_ENTRY;

/* Sub-field kinds (AI_SUBFIELD.type). */
enum {
  AI_KIND_PLAIN = 0,
  AI_KIND_NUMERIC = 1,
  AI_KIND_DECIMAL = 2,
  AI_KIND_AMOUNT = 3,
  AI_KIND_DATE = 4,
  AI_KIND_TIME = 5,
  AI_KIND_COUNTRY = 6,
  AI_KIND_CURRENCY = 7,
  AI_KIND_WINDING = 8,
  AI_KIND_SPLICES = 9
};

/* One sub-field of an element's data. */
typedef struct AI_SUBFIELD {
  uint8_t offset;         /* position of the sub-field in the data */
  uint8_t length;         /* most characters */
  uint8_t alphanumeric;   /* as in AI_ENTRY */
  uint8_t type;           /* AI_KIND_... */
  uint8_t fixed;          /* 1: the sub-field always has its full length */
  uint32_t title_text_id; /* text id of the sub-field's title */
  uint32_t value_text_id; /* country or currency name id found for the value; 0 otherwise */
} AI_SUBFIELD;

/* The result of one element (or of a run of unrecognised text, or of a stray FNC1). */
typedef struct AI_ITEM {
  int32_t ai_index;          /* AI table row; -1 for unrecognised text and a stray FNC1 */
  int32_t split_row;         /* row of the sub-field table; -1 when the AI has none */
  uint32_t flags;            /* AI_ERR_... problem bits */
  int32_t input_start;       /* input index of the first character (its "(" if any) */
  uint8_t ai_len;            /* input characters of the AI: digits, 4th digit, brackets */
  uint8_t has_value;         /* 1: value holds a decimal value */
  uint8_t data_len;          /* data characters read (saturates at 255) */
  uint8_t has_check_digit;   /* 1: the AI has a check digit */
  char check_digit_found;    /* the check digit found in the data; '0' when none */
  char check_digit_computed; /* the check digit computed; '0' when none */
  double value;              /* decimal value of an amount or measure; 0 otherwise */
  int32_t input_end;         /* input index just past the element and a consumed FNC1/GS */
  int32_t output_start;      /* text index of the element's first output character */
  int32_t output_end;        /* text index just past the element's output */
} AI_ITEM;

/* The sub-field layout of one element. */
typedef struct AI_FIELDS {
  char ai[5];             /* the AI's code with its fourth digit, zero-terminated */
  uint8_t count;          /* sub-fields described; 0 for unrecognised text */
  AI_SUBFIELD* subfields; /* five records; must be NULL in a fresh record: the library
                             then allocates them (with calloc) and reuses them in later
                             calls; it never releases them (the caller may free() them
                             once it no longer passes the record) */
} AI_FIELDS;

/* Problem bits of AI_ITEM.flags; AI_GetErrMsgID names each one. */
#define AI_ERR_UNKNOWN_AI 0x1u
#define AI_ERR_OBSOLETE_AI 0x2u /* warning */
#define AI_ERR_UNWANTED_FNC1 0x4u
#define AI_ERR_BAD_FORMAT 0x8u
#define AI_ERR_LENGTH 0x10u
#define AI_ERR_CHECK_DIGIT 0x20u
#define AI_ERR_NON_NUMERIC 0x40u
#define AI_ERR_DISALLOWED_CHAR 0x80u
#define AI_ERR_DAY 0x100u
#define AI_ERR_MONTH 0x200u
#define AI_ERR_PASSED_DATE 0x400u
#define AI_ERR_FUTURE_DATE 0x800u /* warning */
#define AI_ERR_HOUR 0x1000u
#define AI_ERR_MINUTE 0x2000u
#define AI_ERR_SECOND 0x4000u
#define AI_ERR_BRACKETS 0x8000u
#define AI_ERR_COUNTRY 0x10000u
#define AI_ERR_CURRENCY 0x20000u
#define AI_ERR_SHOULD_PRECEDE 0x40000u /* warning; also an option bit that silences it */
#define AI_ERR_SHOULD_FOLLOW 0x80000u  /* warning; also an option bit that silences it */
#define AI_ERR_WINDING 0x100000u       /* never set by parsing: see AI_GetWindDir */
#define AI_ERR_MISSING_FNC1 0x200000u
#define AI_ERR_EXCLUSIVE 0x400000u
#define AI_ERR_GS_SEPARATOR 0x1000000u /* warning */
#define AI_WARNING_BITS 0x10C0802u

/* The separators an element string may carry. */
#define AI_FNC1 0x80
#define AI_GS 0x1D

/*
 * Exports.  Text ids are resolved by AI_GetString in the current language.
 * They are listed in the order of their ordinals, 1 to 15.
 */

/* Computes the GS1 mod-10 check digit of the n digits left of *cd (skipping one FNC1 right
 * before cd) and returns it as a character in the low byte.  ORs AI_ERR_NON_NUMERIC into
 * *flags when *cd is no digit and AI_ERR_CHECK_DIGIT when it differs; flags may be NULL. */
ELEMVAL_API int32_t AI_CheckCD(const char* cd, int32_t n, uint32_t* flags);

/* 1 when the two AI codes (as the table holds them, without a fourth digit) must not appear
 * in one symbol, else 0.  The rule "242 excludes a later 01 or 02" needs 242 as ai1. */
ELEMVAL_API int32_t AI_IsMutuallyExclusive(const char* ai1, const char* ai2);

/* Does nothing; kept for callers that call it first. */
ELEMVAL_API void AI_Init(void);

/* 1 when the first two characters of ai are a prefix of AIs with a predefined length. */
ELEMVAL_API int32_t AI_IsFixLen(const char* ai);

/* Text id of the message for the lowest listed problem bit; 1509 ("No error") for 0 and
 * 1701 ("Unknown error") when no listed bit is set. */
ELEMVAL_API int32_t AI_GetErrMsgID(uint32_t flags);

/* 0: no problem; 1: warnings only (bits within AI_WARNING_BITS); 2: errors. */
ELEMVAL_API int32_t AI_GetErr(uint32_t flags);

/* Title and note text ids of an AI table row; 1113 and 0 outside 0..141. */
ELEMVAL_API int32_t AI_GetAITitleID(int32_t index);
ELEMVAL_API int32_t AI_GetAIInfoID(int32_t index);

/* The AI table row, valid for the library's lifetime; NULL outside 0..141. */
ELEMVAL_API const AI_ENTRY* AI_GetAI(int32_t index);

/* Text id of AI 8001's winding direction digit (low byte): '0' 1601, '1' 1602, '9' 1603,
 * anything else 1722. */
ELEMVAL_API int32_t AI_GetWindDir(int32_t digit);

/* AI 8001's number of splices: '0'..'8' give 0..8, anything else -1. */
ELEMVAL_API int32_t AI_GetNumOfSpl(int32_t digit);

/*
 * Parses data[pos..len) into items[count...] and fields[count...] and returns the total
 * number of items.  The normalised text (every AI in brackets, separators removed) is
 * written from out[outpos] on; out[0] is the length byte.
 *
 * Buffers: for L input characters the caller provides at least L more items and fields
 * and L + 2 x L output bytes after outpos (the text grows by at most the input it covers
 * plus two bytes per element).  The text never grows past 255 bytes (out[1..255]): writing
 * stops there.
 *
 * Positions: output_start and output_end are text indices, counted from out[1] (so a text
 * index t is the byte out[t + 1]).  The length byte is always rewritten as the length of
 * the whole text from out[1] up to the last byte written by this call, so a continuation
 * call that passes the outpos where the previous call stopped extends one text.
 *
 * Nothing is parsed when data, items, fields or out is NULL, or pos or count is negative,
 * or outpos is below 1: the result is then count (0 for a negative count).
 */
ELEMVAL_API int32_t AI_Analyse(const char* data, int32_t pos, int32_t len, AI_ITEM* items,
                               AI_FIELDS* fields, int32_t count, unsigned char* out,
                               int32_t outpos);

/* ORs options into the library-wide option word (never cleared: options given once stay in
 * force) and parses the whole zero-terminated data into a fresh output (outpos 1).
 * Option bits: AI_ERR_SHOULD_PRECEDE and AI_ERR_SHOULD_FOLLOW silence those flags. */
ELEMVAL_API int32_t AI_AnalyseStart(const char* data, AI_ITEM* items, AI_FIELDS* fields,
                                    unsigned char* out, uint32_t options);

/* Text of an id in the current language (English where the language lacks it, else
 * "ID <id>: undefined", valid until the next such call); the empty text for id 0.
 * English, French, German and Dutch texts are windows-1252, Polish windows-1250. */
ELEMVAL_API const char* AI_GetString(int32_t id);

/* Selects the message language from lang, or when it is NULL or empty from the first of the
 * environment variables LANGUAGE, LC_ALL, LC_MESSAGES, LANG that is set.  Without regard to
 * case: "FRA" or fr... French, "DEU" or de... German, "NLD" or nl... Dutch, "PLK" or pl...
 * Polish; anything else English. */
ELEMVAL_API void AI_SetLang(const char* lang);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The records' layout is part of the interface (LP64, natural alignment). */
#if defined(__LP64__)
#ifdef __cplusplus
#define ELEMVAL_STATIC_ASSERT static_assert
#else
#define ELEMVAL_STATIC_ASSERT _Static_assert
#endif
ELEMVAL_STATIC_ASSERT(sizeof(AI_ENTRY) == 32, "AI_ENTRY layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ENTRY, has_4th_digit) == 8, "AI_ENTRY layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ENTRY, check_digit) == 12, "AI_ENTRY layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ENTRY, companion) == 24, "AI_ENTRY layout");
ELEMVAL_STATIC_ASSERT(sizeof(AI_SUBFIELD) == 16, "AI_SUBFIELD layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_SUBFIELD, fixed) == 4, "AI_SUBFIELD layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_SUBFIELD, title_text_id) == 8, "AI_SUBFIELD layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_SUBFIELD, value_text_id) == 12, "AI_SUBFIELD layout");
ELEMVAL_STATIC_ASSERT(sizeof(AI_ITEM) == 48, "AI_ITEM layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ITEM, ai_len) == 16, "AI_ITEM layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ITEM, check_digit_computed) == 21, "AI_ITEM layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ITEM, value) == 24, "AI_ITEM layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ITEM, input_end) == 32, "AI_ITEM layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_ITEM, output_end) == 40, "AI_ITEM layout");
ELEMVAL_STATIC_ASSERT(sizeof(AI_FIELDS) == 16, "AI_FIELDS layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_FIELDS, count) == 5, "AI_FIELDS layout");
ELEMVAL_STATIC_ASSERT(offsetof(AI_FIELDS, subfields) == 8, "AI_FIELDS layout");
#undef ELEMVAL_STATIC_ASSERT
#endif

#endif /* ELEMVAL_H */

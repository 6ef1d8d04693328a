/* A plain C caller of libelemval.so: loads it with dlopen, resolves the fifteen exports and
 * checks a few answers through them.  Usage: elemval_dlopen_client <path of libelemval.so>
 * Exit code 0 when every answer is right. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "elemval.h"

/* EXPECT counts a failure and carries on instead of returning, so every check still runs and the
   exit code reflects them all. It needs a local `failures` in scope. */
#define EXPECT(cond)                                                     \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

/* RESOLVE declares a pointer named after the export with a _p suffix, typed by the matching _fn
   typedef, and makes main return 1 when dlsym finds nothing. It needs `library` in scope. Because
   it declares a variable, it can only be used at statement level. */
#define RESOLVE(name)                                    \
  name##_fn name##_p = (name##_fn)dlsym(library, #name); \
  if (name##_p == NULL) {                                \
    fprintf(stderr, "missing export %s\n", #name);       \
    return 1;                                            \
  }

/* Each typedef must match the export's real signature. Calls go through the cast dlsym result, so
   the compiler cannot catch a mismatch. */
typedef int32_t (*AI_CheckCD_fn)(const char*, int32_t, uint32_t*);
typedef int32_t (*AI_IsMutuallyExclusive_fn)(const char*, const char*);
typedef void (*AI_Init_fn)(void);
typedef int32_t (*AI_IsFixLen_fn)(const char*);
typedef int32_t (*AI_GetErrMsgID_fn)(uint32_t);
typedef int32_t (*AI_GetErr_fn)(uint32_t);
typedef int32_t (*AI_GetAITitleID_fn)(int32_t);
typedef int32_t (*AI_GetAIInfoID_fn)(int32_t);
typedef const AI_ENTRY* (*AI_GetAI_fn)(int32_t);
typedef int32_t (*AI_GetWindDir_fn)(int32_t);
typedef int32_t (*AI_GetNumOfSpl_fn)(int32_t);
typedef int32_t (*AI_Analyse_fn)(const char*, int32_t, int32_t, AI_ITEM*, AI_FIELDS*, int32_t,
                                 unsigned char*, int32_t);
typedef int32_t (*AI_AnalyseStart_fn)(const char*, AI_ITEM*, AI_FIELDS*, unsigned char*, uint32_t);
typedef const char* (*AI_GetString_fn)(int32_t);
typedef void (*AI_SetLang_fn)(const char*);

/* Exit code 2 means no path was given, 1 means a load or resolve failure or any wrong answer, and
   0 means every EXPECT held. */
int main(int argc, char** argv) {
  int failures = 0;
  if (argc < 2) {
    fprintf(stderr, "usage: %s <libelemval.so>\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW makes unresolved symbols in the library fail here rather than at the first call.
     RTLD_LOCAL keeps its symbols out of the global namespace. */
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  RESOLVE(AI_CheckCD)
  RESOLVE(AI_IsMutuallyExclusive)
  RESOLVE(AI_Init)
  RESOLVE(AI_IsFixLen)
  RESOLVE(AI_GetErrMsgID)
  RESOLVE(AI_GetErr)
  RESOLVE(AI_GetAITitleID)
  RESOLVE(AI_GetAIInfoID)
  RESOLVE(AI_GetAI)
  RESOLVE(AI_GetWindDir)
  RESOLVE(AI_GetNumOfSpl)
  RESOLVE(AI_Analyse)
  RESOLVE(AI_AnalyseStart)
  RESOLVE(AI_GetString)
  RESOLVE(AI_SetLang)

  AI_Init_p();
  {
    /* AI_CheckCD gets a pointer to the check digit itself (the 14th character) and the count of
       digits before it (13). It returns the computed digit as a character, and flags stay 0
       because the found digit matches. */
    const char* gtin = "09501101020917";
    uint32_t flags = 0;
    EXPECT(AI_CheckCD_p(gtin + 13, 13, &flags) == '7');
    EXPECT(flags == 0);
    /* A NULL flags pointer is accepted and the computed digit is still returned. */
    EXPECT(AI_CheckCD_p(gtin + 13, 13, NULL) == '7');
  }
  EXPECT(AI_IsMutuallyExclusive_p("01", "02") == 1);
  EXPECT(AI_IsFixLen_p("4100") == 1);
  EXPECT(AI_GetErrMsgID_p(0x30) == 1706);
  EXPECT(AI_GetErr_p(0x802) == 1);
  EXPECT(AI_GetAITitleID_p(142) == 1113);
  EXPECT(AI_GetAIInfoID_p(2) == 1206);
  /* The NULL test comes first so strcmp never receives a null pointer. */
  EXPECT(AI_GetAI_p(1) != NULL && strcmp(AI_GetAI_p(1)->code, "01") == 0);
  EXPECT(AI_GetAI_p(142) == NULL);
  EXPECT(AI_GetWindDir_p('1') == 1602);
  EXPECT(AI_GetNumOfSpl_p('8') == 8);

  {
    /* The buffers leave room for 16 items. out holds one length byte followed by up to 48 text
       bytes. */
    AI_ITEM items[16];
    AI_FIELDS fields[16];
    unsigned char out[1 + 3 * 16];
    /* The parser stores sub-field storage in these records and reuses a pointer already there, so
       they must start out null. */
    memset(fields, 0, sizeof fields);
    /* The literal is split after "\x80" because a following '2' would otherwise be read as more
       hex digits of the same escape. */
    const char data[] =
        "10ABC\x80"
        "21XYZ";
    /* The final 0 passes no options. The return value is the item count, and out[0] receives the
       text length. */
    int32_t count = AI_AnalyseStart_p(data, items, fields, out, 0);
    EXPECT(count == 2);
    EXPECT(out[0] == 14 && memcmp(out + 1, "(10)ABC(21)XYZ", 14) == 0);
    EXPECT(items[0].flags == 0 && items[1].flags == 0);
    /* A continuation call extends the same text. */
    const char more[] =
        "10ABC\x80"
        "21XYZ\x80"
        "30"
        "12";
    /* Parsing resumes at input offset 12, just past "10ABC\x80" and "21XYZ\x80", and ends at 16.
       The two items already held are passed as the count, and writing starts at 1 + 14 = 15, right
       after the existing text. */
    count = AI_Analyse_p(more, 12, 16, items, fields, count, out, 1 + out[0]);
    EXPECT(count == 3);
    /* The appended "(30)12" adds 6 bytes, so the length byte goes from 14 to 20 and the new text
       starts at out + 15. */
    EXPECT(out[0] == 20 && memcmp(out + 15, "(30)12", 6) == 0);
    /* The sub-field storage placed in each used record belongs to the caller and is released with
       free. */
    for (int i = 0; i < count; ++i) free(fields[i].subfields);
  }

  /* AI_SetLang switches the language AI_GetString answers in; here both "de_DE" and "en" are
     accepted. */
  AI_SetLang_p("de_DE");
  EXPECT(strcmp(AI_GetString_p(1509), "Kein Fehler") == 0);
  AI_SetLang_p("en");
  EXPECT(strcmp(AI_GetString_p(1509), "No error") == 0);
  /* An ID with no text still yields a string, "ID <n>: undefined", not NULL. */
  EXPECT(strcmp(AI_GetString_p(5000), "ID 5000: undefined") == 0);

  /* Nothing returned from the library is used after dlclose. */
  dlclose(library);
  if (failures == 0) printf("elemval through dlopen: all answers right\n");
  return failures == 0 ? 0 : 1;
}

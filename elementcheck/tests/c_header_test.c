/* The public header compiled as C (with its layout assertions) and the library called from
 * C; elemval_c_caller_failures() is run by the C++ test suite. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "elemval.h"

int elemval_c_caller_failures(void);

int elemval_c_caller_failures(void) {
  int failures = 0;
  AI_ITEM items[4];
  AI_FIELDS fields[4] = {{{0}, 0, NULL}, {{0}, 0, NULL}, {{0}, 0, NULL}, {{0}, 0, NULL}};
  unsigned char out[1 + 3 * 4];
  const AI_ENTRY* row = AI_GetAI(0);
  uint32_t flags = 0;

  if (row == NULL || strcmp(row->code, "00") != 0 || row->max_len != 18) ++failures;
  const char gtin[] = "09501101020917";
  if (AI_CheckCD(&gtin[13], 13, &flags) != '7' || flags != 0) ++failures;
  if (AI_AnalyseStart("0112", items, fields, out, 0) != 1) ++failures;
  if (items[0].flags != AI_ERR_LENGTH || items[0].data_len != 2) ++failures;
  if (out[0] != 6 || memcmp(out + 1, "(01)12", 6) != 0) ++failures;
  if (strcmp(AI_GetString(AI_GetErrMsgID(items[0].flags)), "Wrong data length") != 0) ++failures;
  free(fields[0].subfields);
  return failures;
}

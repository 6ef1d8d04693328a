// scanutils - printable renderings of a verification's contents for reports:
// decoded text with visible control characters and function marks, codeword
// lists per symbology, the decode-structure test, the local date-time of a
// scan and reflectance samples as fractions of the reader's A/D range.
//
// All texts are 8-bit (Windows code page 1252); marks outside ASCII are
// written as the single bytes named below.
#ifndef GRADEX_COMMON_SCANUTILS_H
#define GRADEX_COMMON_SCANUTILS_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gradex.h"

namespace scanutils {

using StringList = std::vector<std::string>;

// Names of the byte values 0 to 31.
inline constexpr std::array<std::string_view, 32> CONTROLCHARNAMES = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

inline constexpr char VISIBLEFUNC1 = '\xB9';
inline constexpr char VISIBLEFUNC2 = '\xB2';
inline constexpr char VISIBLEFUNC3 = '\xB3';
inline constexpr char VISIBLEFUNC4 = '\x83';
inline constexpr char VISIBLEBADCHAR = '\x81';
inline constexpr char CONTROLNAMEOPEN = '\xAB';   // «
inline constexpr char CONTROLNAMECLOSE = '\xBB';  // »

inline constexpr std::string_view BADCHARDESC = "BadChar";
inline constexpr std::string_view STARTDESC = "Start";
inline constexpr std::string_view STOPDESC = "Stop";

// The core library the report tools are linked against.
inline constexpr std::string_view SYMGRADENAME = "libsymgrade.so";

// Display names indexed by SYMB_E + 1 (NOSYMB to MAXSYMB).
inline constexpr std::array<std::string_view, 10> SYMBNAMES = {
    "Unknown", "EAN/UPC",     "Code 39", "ITF",     "Codabar",
    "Code 128", "GS1 Databar", "MSI Plessey", "Code 93", "Unknown"};
// Display name of a symbology; values outside NOSYMB..MAXSYMB give "Unknown".
std::string_view SYMBNAME(SYMB_E symbology);

struct TERRORDESCRIPTION {
  int32_t ERRORCODE;
  std::string_view DESCRIPTION;
};
inline constexpr std::array<TERRORDESCRIPTION, 17> ERRORDESCRIPTIONS = {{
    {-200, "Parity error"},
    {-199, "Illegal char"},
    {-195, "Unexpected addon"},
    {-194, "Addon length error"},
    {-193, "No data in code"},
    {-192, "Bad character"},
    {-191, "No start"},
    {-190, "No stop"},
    {-189, "Bad start"},
    {-188, "Bad centre guard"},
    {-187, "Bad stop"},
    {-186, "Addon delimiter error"},
    {-185, "Unexpected start/stop"},
    {-184, "Invalid EAN/UPC"},
    {-183, "Empty barcode"},
    {-182, "Decode failed"},
    {-91, "Sub-optimal packing"},
}};

// The CHKDIGIT_T value "not checked".
inline constexpr int16_t CDNOCHK = -2;

// The report's regional settings.  Callers fill them; the process locale is
// never consulted.
struct RegionalSettings {
  char decimal_separator = '.';
  char date_separator = '-';  // short date: year, month, day
  char time_separator = ':';  // long time: hours, minutes, seconds
};

bool ISSTRUCTUREOK(int32_t LLVERR, int32_t FORMERR, int32_t ERRMASK);
std::string DISPLAYC128STRING(std::string_view S, bool ESCAPEAMP);
std::string SHOWRAWHEXCHAR(uint32_t B);

void DISPLAYRAWDIM(StringList& RESULT, SYMB_E SYMBOLOGY, const RAWARRAY* RAW);
void DISPLAYRAWEANDIM(StringList& RESULT, const RAWARRAY* RAW);
void DISPLAYRAWC39DIM(StringList& RESULT, const RAWARRAY* RAW);
void DISPLAYRAWITFDIM(StringList& RESULT, const RAWARRAY* RAW);
void DISPLAYRAWCBARDIM(StringList& RESULT, const RAWARRAY* RAW);
void DISPLAYRAWC128DIM(StringList& RESULT, const RAWARRAY* RAW);
void DISPLAYRAWRSSDIM(StringList& RESULT, const RAWARRAY* RAW);
void DISPLAYRAWUNKNOWNDIM(StringList& RESULT, const RAWARRAY* RAW);

// Local date-time of a scan time (seconds since 1970-01-01 00:00 UTC), as
// days since 1899-12-30 with the time of day as fraction, using the
// machine's current time-zone offset.
double SCANDATETIME(int32_t WHEN);
// A date-time of SCANDATETIME as text: "1970-01-01 00:00:00" by default.
std::string FORMATDATETIME(double when, const RegionalSettings& settings = {});

// Sample as fraction of the reader's A/D range (ADMIN..ADMAX); 0 when the
// range is empty.
double ADVALTOREAL(uint16_t ADVAL, const TNEWREADERINFO* READER);
double ADVALTOPERCENT(uint16_t ADVAL, const TNEWREADERINFO* READER);

}  // namespace scanutils

#endif

/*
 * Parses reader.ini into a Settings value through platform::IniFile. read_settings loads the file,
 * then fills readers, description, sweeps and faults in that order, giving up at the first
 * malformed value with its message left in `error`. Each numeric key is read with the field's
 * current value passed as the fallback, so read_description's presets and the defaults in
 * settings.h act as starting values. The Reader helper holds the file and the error string shared
 * by the per-section readers.
 */
#include "settings.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/ini.h"

namespace reader {

namespace {

std::string trim(const std::string& s) {
  // Strips spaces and tabs from both ends; an all-blank string becomes empty.
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
}

// Reads one setting into `out`, checking its range; false with `error` set when malformed.
class Reader {
 public:
  Reader(const platform::IniFile& ini, std::string& error) : ini_(ini), error_(error) {}

  template <typename T>
  bool integer(const char* section, const char* key, T& out, long long lo, long long hi) {
    std::optional<long long> v = ini_.integer(section, key, static_cast<long long>(out));
    // A value that cannot be read and one out of range give the same message, naming the key and
    // section.
    if (!v || *v < lo || *v > hi) return fail(section, key);
    out = static_cast<T>(*v);
    return true;
  }
  bool number(const char* section, const char* key, double& out, double lo, double hi) {
    std::optional<double> v = ini_.number(section, key, out);
    // Written as a negated range test so that a NaN also fails.
    if (!v || !(*v >= lo && *v <= hi)) return fail(section, key);
    out = *v;
    return true;
  }
  bool flag(const char* section, const char* key, bool& out) {
    // Read as the integer 0 or 1, so a value such as 2 is malformed rather than true.
    int v = out ? 1 : 0;
    if (!integer(section, key, v, 0, 1)) return false;
    out = v == 1;
    return true;
  }
  bool fail(const char* section, const char* key) {
    error_ = std::string("bad value of ") + key + " in [" + section + "]";
    return false;
  }

 private:
  const platform::IniFile& ini_;
  std::string& error_;
};

// Expects an id, a port and an optional described flag: "0x0312, /dev/ttyUSB0" gives that port
// with described true, because the missing third field defaults to 1.
bool parse_entry(const std::string& line, ReaderEntry& e) {
  std::vector<std::string> parts;
  std::istringstream in(line);
  for (std::string p; std::getline(in, p, ',');) parts.push_back(trim(p));
  // An empty port is accepted; only the id field must be non-empty.
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty()) return false;
  std::optional<long long> id = platform::parse_integer(parts[0]);
  std::optional<long long> d = parts.size() == 3 ? platform::parse_integer(parts[2]) : 1;
  if (!id || *id < std::numeric_limits<int32_t>::min() || *id > std::numeric_limits<int32_t>::max())
    return false;
  if (!d || (*d != 0 && *d != 1)) return false;
  e.id = static_cast<int32_t>(*id);
  e.port = parts[1];
  e.described = *d == 1;
  return true;
}

bool read_readers(const platform::IniFile& ini, Settings& s, std::string& error) {
  // Keys are read as reader1, reader2 and so on, and the first missing number ends the list, so a
  // reader3 after a gap at reader2 is never read.
  for (int i = 1; ini.has("Readers", "reader" + std::to_string(i)); ++i) {
    ReaderEntry e;
    if (!parse_entry(ini.text("Readers", "reader" + std::to_string(i)), e)) {
      error = "bad reader" + std::to_string(i) + " in [Readers]";
      return false;
    }
    s.readers.push_back(e);
  }
  return true;
}

// Reads one field of the packed description, which cannot be bound to a reference.
template <typename T>
bool packed_field(Reader& r, const char* key, TNEWREADERINFO& d, size_t offset, long long lo,
                  long long hi) {
  // The field is copied out with memcpy, read with its current value as fallback and copied back,
  // since a packed field cannot be bound to the reference that integer takes.
  char* at = reinterpret_cast<char*>(&d) + offset;
  T v;
  std::memcpy(&v, at, sizeof v);
  if (!r.integer("Description", key, v, lo, hi)) return false;
  std::memcpy(at, &v, sizeof v);
  return true;
}

#define DESCRIPTION_FIELD(field, key, lo, hi)                                               \
  packed_field<decltype(TNEWREADERINFO::field)>(r, key, d, offsetof(TNEWREADERINFO, field), \
                                                lo, hi)

bool read_description(const platform::IniFile& ini, TNEWREADERINFO& d, std::string& error) {
  Reader r(ini, error);
  constexpr long long u16 = 0xFFFF, u32 = 0xFFFFFFFFll, i32lo = std::numeric_limits<int32_t>::min(),
                      i32hi = std::numeric_limits<int32_t>::max();
  // Presets that serve as fallbacks when the keys below are absent.
  d.SIZEOFSAMPLE = 33000;
  d.RESOLUTION = 1;
  d.WAVELENGTH = 660;
  d.READERTYPE = RTLASER;
  d.MOTIVEPOWER = MPMOTOR;
  d.CALMIN = 0x0100;
  d.CALMAX = 0xFE00;
  d.ADMAX = 0xFF00;
  if (!(DESCRIPTION_FIELD(SERIALNUMBER, "serial", 0, u16) &&
        DESCRIPTION_FIELD(FIRMWAREVERS, "firmware", 0, u16) &&
        DESCRIPTION_FIELD(PROGCHECKSUM, "progchecksum", 0, u16) &&
        DESCRIPTION_FIELD(BOOTCHECKSUM, "bootchecksum", 0, u16) &&
        DESCRIPTION_FIELD(RESOLUTION, "resolution", 0, u16) &&
        DESCRIPTION_FIELD(WAVELENGTH, "wavelength", 0, u16) &&
        DESCRIPTION_FIELD(SIZEOFSAMPLE, "sizeofsample", i32lo, i32hi) &&
        DESCRIPTION_FIELD(NUMOFSAMPLES, "numofsamples", 0, u16) &&
        DESCRIPTION_FIELD(READERTYPE, "readertype", 0, u32) &&
        DESCRIPTION_FIELD(MOTIVEPOWER, "motivepower", 0, u32) &&
        DESCRIPTION_FIELD(CALMIN, "calmin", 0, u16) && DESCRIPTION_FIELD(CALMAX, "calmax", 0, u16) &&
        DESCRIPTION_FIELD(ADMIN, "admin", 0, u16) && DESCRIPTION_FIELD(ADMAX, "admax", 0, u16) &&
        DESCRIPTION_FIELD(GIVENZ, "givenz", 0, u16) &&
        DESCRIPTION_FIELD(LASTCAL, "lastcal", i32lo, i32hi) &&
        DESCRIPTION_FIELD(FACTORYCALWHEN, "factorycalwhen", i32lo, i32hi)))
    return false;
  const std::string user = ini.text("Description", "factorycaluser");
  // The name plus its terminator must fit the fixed array, so a name that exactly fills it is
  // refused.
  if (user.size() >= sizeof d.FACTORYCALUSER) return r.fail("Description", "factorycaluser");
  std::memcpy(d.FACTORYCALUSER, user.c_str(), user.size() + 1);
  return true;
}

#undef DESCRIPTION_FIELD

bool read_sweeps(const platform::IniFile& ini, SweepPlan& p, std::string& error) {
  Reader r(ini, error);
  const char* s = "Sweeps";
  // The source defaults to synth; any value other than synth or recorded is malformed.
  const std::string source = ini.text(s, "source", "synth");
  if (source == "recorded") {
    p.source = SweepPlan::Source::kRecorded;
    p.file = ini.text(s, "file");
    if (p.file.empty()) return r.fail(s, "file");
  } else if (source != "synth") {
    return r.fail(s, "source");
  }
  p.symbology = ini.text(s, "symbology", p.symbology);
  p.data = ini.text(s, "data", p.data);
  // The chain stops at the first failure, whose key names the error. thread 0..2 maps onto
  // kCaller, kOnRequest and kFreeRunning, and gap_max_us is checked against the gap_min_us just
  // read, so a maximum below the minimum is malformed.
  return r.integer(s, "row", p.row, 0, 1000) && r.number(s, "ratio", p.ratio, 0, 10) &&
         r.number(s, "module_samples", p.module_samples, 1, 100) &&
         r.number(s, "light", p.light, 0, 1) && r.number(s, "dark", p.dark, 0, 1) &&
         r.number(s, "blur", p.blur, 0, 20) && r.number(s, "noise", p.noise, 0, 255) &&
         r.number(s, "quiet", p.quiet, 0, 200) && r.flag(s, "alternate", p.alternate) &&
         r.integer(s, "seed", p.seed, 0, 0xFFFFFFFFll) &&
         r.integer(s, "count", p.count, -1, 1000000) && r.integer(s, "chunk", p.chunk, 1, 65536) &&
         r.integer(s, "thread", p.delivery, 0, 2) && r.integer(s, "start_ms", p.start_ms, 0, 600000) &&
         r.integer(s, "gap_min_us", p.gap_min_us, 0, 10000000) &&
         r.integer(s, "gap_max_us", p.gap_max_us, p.gap_min_us, 10000000);
}

bool read_faults(const platform::IniFile& ini, Faults& f, std::string& error) {
  Reader r(ini, error);
  const char* s = "Faults";
  // fail_code must be negative, so an injected fault is never mistaken for READER_OK.
  if (!(r.integer(s, "busy", f.busy, 0, 1000) &&
        r.integer(s, "fail_after", f.fail_after, -1, 1000000) &&
        r.integer(s, "fail_code", f.fail_code, std::numeric_limits<int32_t>::min(), -1) &&
        r.integer(s, "undecodable_every", f.undecodable_every, 0, 1000000)))
    return false;
  // -4 means "not yet" to every caller; a fault must end the polling.
  if (f.fail_code == -4) return r.fail(s, "fail_code");
  return true;
}

}  // namespace

std::optional<Settings> read_settings(const std::string& path, std::string& error) {
  std::optional<platform::IniFile> ini = platform::IniFile::load(path);
  if (!ini) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  Settings s;
  // The sections are read in order and the first failure ends the parse, so `error` names only the
  // first bad value.
  if (!read_readers(*ini, s, error) || !read_description(*ini, s.description, error) ||
      !read_sweeps(*ini, s.sweeps, error) || !read_faults(*ini, s.faults, error))
    return std::nullopt;
  return s;
}

}  // namespace reader

// tlscriptjob - a script run on the engine, and the byte forms of its job
// and outcome (see tlscriptjob.h).
#include "tlscriptjob.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "tlhostroutines.h"
#include "tlpascalscript.h"

namespace tallio {
namespace {

// ---- byte forms: fixed-width integers and length-prefixed texts ----
//
// Each record's fields are listed once (job_fields, outcome_fields) and
// walked by the writer and by the reader alike.

class TWireOut {
 public:
  void operator()(uint64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void operator()(int64_t v) { (*this)(static_cast<uint64_t>(v)); }
  void operator()(uint32_t v) { (*this)(uint64_t{v}); }
  void operator()(char v) { (*this)(uint64_t{static_cast<unsigned char>(v)}); }
  void operator()(bool v) { (*this)(uint64_t{v ? 1u : 0u}); }
  void operator()(TScriptStatus v) { (*this)(static_cast<uint64_t>(v)); }
  void operator()(const std::string& s) {
    (*this)(uint64_t{s.size()});
    bytes_.append(s);
  }
  void operator()(const std::vector<TTagEntry>& list) {
    (*this)(uint64_t{list.size()});
    for (const auto& [key, value] : list) {
      (*this)(key);
      (*this)(value);
    }
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads what TWireOut wrote; once a field does not fit, every later one is
// left alone and ok() answers false.
class TWireIn {
 public:
  explicit TWireIn(const std::string& bytes) : bytes_(bytes) {}
  void operator()(uint64_t& v) {
    if (!ok_ || bytes_.size() - at_ < sizeof v) {
      ok_ = false;
      return;
    }
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
  }
  void operator()(int64_t& v) { v = static_cast<int64_t>(number(UINT64_MAX)); }
  void operator()(uint32_t& v) { v = static_cast<uint32_t>(number(UINT32_MAX)); }
  void operator()(char& v) { v = static_cast<char>(number(UINT8_MAX)); }
  void operator()(bool& v) { v = number(1) != 0; }
  void operator()(TScriptStatus& v) {
    v = static_cast<TScriptStatus>(number(static_cast<uint64_t>(TScriptStatus::RUN_FAILED)));
  }
  void operator()(std::string& s) {
    const uint64_t n = number(bytes_.size() - at_);
    if (!ok_) return;
    s.assign(bytes_, at_, n);
    at_ += n;
  }
  void operator()(std::vector<TTagEntry>& list) {
    // Every entry takes at least its two lengths.
    const uint64_t n = number((bytes_.size() - at_) / 16);
    if (!ok_) return;
    list.resize(n);
    for (auto& [key, value] : list) {
      (*this)(key);
      (*this)(value);
    }
  }
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == bytes_.size(); }

 private:
  // A number of at most `max` (a larger one damages the bytes).
  uint64_t number(uint64_t max) {
    uint64_t v = 0;
    (*this)(v);
    if (v > max) ok_ = false;
    return ok_ ? v : 0;
  }

  const std::string& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

template <typename Wire, typename Job>
void job_fields(Wire& w, Job& job) {
  w(job.SOURCE);
  w(job.CODE);
  w(job.EOL);
  auto& l = job.LIMITS;
  w(l.MAX_STATEMENTS);
  w(l.MAX_MILLIS);
  w(l.MAX_STACK);
  w(l.MAX_MEMORY);
  w(l.MAX_OUTPUT);
  w(l.MAX_SOURCE);
  w(l.MAX_ADDED);
  auto& f = job.FORMAT;
  w(f.DECIMAL);
  w(f.THOUSAND);
  w(f.DATE);
  w(f.TIME);
  w(f.SHORTDATE);
  w(f.LONGTIME);
  w(job.ROOM);
  w(job.REPORT_LIMIT);
  w(job.HAS_TABLE);
  w(job.TABLE_RESET);
  w(job.TAGS);
}

template <typename Wire, typename Outcome>
void outcome_fields(Wire& w, Outcome& o) {
  w(o.STATUS);
  w(o.CODE);
  w(o.OUTPUT);
  w(o.MESSAGES);
  w(o.ERROR);
  w(o.POSITION);
  w(o.OVER_ROOM);
  w(o.NOTES);
  w(o.ADDED);
}

// ---- the run's side of the host routines: no exception may cross into Pascal ----

struct TJobRun {
  TJobRun(const TScriptJob& job, TTagMirror& mirror, TScriptOutcome& out)
      : JOB(job), MIRROR(mirror), OUT(out), MIRROR_START(mirror.size()) {}
  const TScriptJob& JOB;
  TTagMirror& MIRROR;
  TScriptOutcome& OUT;
  std::size_t MIRROR_START;  // mirror entries before the run
  std::size_t ADDED_BYTES = 0;
  std::string TAGVALUE;  // the value handed to the engine by get_tag
  std::string STOPTEXT;  // the error of a run a host routine stops
};

// Sets the error of a run that a host routine stops, in the room that
// limit_text points at (copied, never moved in); answers 1 (stop).
int stop(TJobRun& run, std::string_view text) {
  run.STOPTEXT.assign(text.substr(0, run.STOPTEXT.capacity()));
  return 1;
}

// Stops the run that would pass what is left of its report.
int stop_at_room(TJobRun& run) {
  run.OUT.OVER_ROOM = true;
  return stop(run, REPORTLIMITTEXT(run.JOB.REPORT_LIMIT));
}

// Whether `more` bytes of output or tags still fit the job's room.
bool fits_room(const TJobRun& run, std::size_t more) {
  const std::size_t held = run.OUT.OUTPUT.size() + run.ADDED_BYTES;
  return held <= run.JOB.ROOM && more <= run.JOB.ROOM - held;
}

// Appends up to half of OUTCOME_TEXT_ROOM: a text the host only shows.
void append_cut(std::string& to, std::string_view text) {
  constexpr std::size_t kRoom = OUTCOME_TEXT_ROOM / 2;
  if (to.size() < kRoom) to.append(text.substr(0, kRoom - to.size()));
}

void append_sink(void* ctx, const char* data, size_t len) {
  try {
    static_cast<std::string*>(ctx)->append(data, len);
  } catch (...) {
  }
}

void cut_sink(void* ctx, const char* data, size_t len) {
  try {
    append_cut(*static_cast<std::string*>(ctx), std::string_view(data, len));
  } catch (...) {
  }
}

void message_sink(void* ctx, const char* data, size_t len) {
  try {
    auto& messages = *static_cast<std::string*>(ctx);
    append_cut(messages, " " + std::string(data, len) + "\n");
  } catch (...) {
  }
}

int uses_callback(void*, void* compiler, const char* name, size_t len) {
  try {
    return COMPILERONUSES(compiler, std::string_view(name, len)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int write_callback(void* ctx, const char* data, size_t len, int newline) {
  auto& run = *static_cast<TJobRun*>(ctx);
  try {
    const std::string& eol = run.JOB.EOL;
    const std::size_t limit = run.JOB.LIMITS.MAX_OUTPUT;
    const std::size_t added = len + (newline ? eol.size() : 0);
    if (limit > 0 && run.OUT.OUTPUT.size() + added > limit) {
      return stop(run, "output limit of " + std::to_string(limit) + " bytes exceeded");
    }
    if (!fits_room(run, added)) return stop_at_room(run);
    run.OUT.OUTPUT.append(data, len);
    if (newline) run.OUT.OUTPUT += eol;
    return 0;
  } catch (...) {
    return stop(run, "Out of memory");
  }
}

int get_tag_callback(void* ctx, const char* name, size_t len, const char** value,
                     size_t* value_len) {
  auto& run = *static_cast<TJobRun*>(ctx);
  try {
    if (!run.JOB.HAS_TABLE) return 0;
    const std::string* found = run.MIRROR.find(LOWERCASE1252(std::string_view(name, len)));
    run.TAGVALUE = found ? *found : std::string();
    *value = run.TAGVALUE.data();
    *value_len = run.TAGVALUE.size();
    return 1;
  } catch (...) {
    return 0;
  }
}

// A text shown in a failure line, cut when it is long.
std::string shown(std::string_view value) {
  constexpr std::size_t kShown = 64;
  return value.size() <= kShown ? std::string(value) : std::string(value.substr(0, kShown)) + "...";
}

// Every add costs what the host keeps or writes for it: the entry, or the
// failure line; past the run's bound the add fails and the run stops.
int add_tag_callback(void* ctx, const char* tag, size_t tag_len, const char* value,
                     size_t value_len) {
  auto& run = *static_cast<TJobRun*>(ctx);
  const std::string_view t(tag, tag_len), v(value, value_len);
  try {
    if (!run.JOB.HAS_TABLE) return 0;
    const std::size_t limit = run.JOB.LIMITS.MAX_ADDED;
    std::string key = LOWERCASE1252(t);
    const bool fresh = run.MIRROR.find(key) == nullptr;
    const std::size_t cost = fresh ? tag_len + value_len + TAG_ENTRY_COST
                                   : REFUSEDADDTEXT(t, "").size() + value_len;
    const bool over_limit = limit > 0 && run.ADDED_BYTES + cost > limit;
    if (over_limit || !fits_room(run, cost)) {
      run.OUT.NOTES += REFUSEDADDTEXT(shown(t), shown(v));
      return over_limit ? stop(run, "tag limit of " + std::to_string(limit) + " bytes exceeded")
                        : stop_at_room(run);
    }
    run.ADDED_BYTES += cost;
    if (fresh)
      run.MIRROR.add(std::move(key), std::string(v));
    else
      run.OUT.NOTES += REFUSEDADDTEXT(t, v);
    return 0;
  } catch (...) {
    try {
      run.OUT.NOTES += REFUSEDADDTEXT(shown(t), shown(v));
    } catch (...) {
    }
    return stop(run, "Out of memory");
  }
}

tlps_format engine_format(const TScriptFormat& f) {
  tlps_format e{};
  e.decimal_separator = f.DECIMAL;
  e.thousand_separator = f.THOUSAND;
  e.date_separator = f.DATE;
  e.time_separator = f.TIME;
  e.short_date_format = f.SHORTDATE.c_str();
  e.long_date_format = f.SHORTDATE.c_str();
  e.short_time_format = f.LONGTIME.c_str();
  e.long_time_format = f.LONGTIME.c_str();
  return e;
}

bool compile(const TScriptJob& job, TScriptOutcome& out) {
  tlps_limits limits{};
  limits.max_memory = job.LIMITS.MAX_MEMORY;
  tlps_compile_limits(&limits);
  std::string messages;
  struct TSinks {
    std::string* code;
    std::string* messages;
  } sinks{&out.CODE, &messages};
  const int rc = tlps_compile(
      job.SOURCE.data(), job.SOURCE.size(), uses_callback,
      [](void* ctx, const char* d, size_t n) {
        message_sink(static_cast<TSinks*>(ctx)->messages, d, n);
      },
      [](void* ctx, const char* d, size_t n) { append_sink(static_cast<TSinks*>(ctx)->code, d, n); },
      &sinks);
  if (rc == TLPS_OK && !out.CODE.empty()) return true;
  out.CODE.clear();
  out.STATUS = TScriptStatus::COMPILE_FAILED;
  out.MESSAGES = std::move(messages);
  return false;
}

// The part of the time limit kept back for the host's watchdog, so that the
// engine's own time check ends a run first when it can.
int64_t watchdog_margin(int64_t millis) { return std::min<int64_t>(100, millis / 10); }

void run(const TScriptJob& job, const std::string& code, int64_t elapsed_millis, TJobRun& r) {
  // The routines that stop a run write their error into STOPTEXT in place,
  // where limit_text points: its room is kept.
  r.STOPTEXT.reserve(256);
  const tlps_host host{&r, write_callback, get_tag_callback, add_tag_callback,
                       r.STOPTEXT.c_str()};
  const int64_t millis = job.LIMITS.MAX_MILLIS;
  const tlps_limits limits{job.LIMITS.MAX_STATEMENTS, millis, job.LIMITS.MAX_STACK,
                           job.LIMITS.MAX_MEMORY,
                           millis > 0 ? elapsed_millis + watchdog_margin(millis) : 0};
  const tlps_format format = engine_format(job.FORMAT);
  std::string error;
  uint32_t position = 0;
  switch (tlps_run(code.data(), code.size(), &host, &limits, &format, cut_sink, &error,
                   &position)) {
    case TLPS_OK:
      r.OUT.STATUS = TScriptStatus::OK;
      break;
    case TLPS_LOAD_FAILED:
      r.OUT.STATUS = TScriptStatus::LOAD_FAILED;
      break;
    default:
      r.OUT.STATUS = TScriptStatus::RUN_FAILED;
      r.OUT.ERROR = std::move(error);
      r.OUT.POSITION = position;
  }
}

// A size bound that is off counts as none.
uint64_t bound_or_none(std::size_t bound) {
  return bound > 0 ? uint64_t{bound} : std::numeric_limits<uint64_t>::max();
}

}  // namespace

uint64_t CODEBOUND(const TScriptJob& job) {
  // The compiled code is held on the engine's bounded heap.
  return job.LIMITS.MAX_MEMORY > 0 ? static_cast<uint64_t>(job.LIMITS.MAX_MEMORY)
                                   : std::numeric_limits<uint64_t>::max();
}

uint64_t OUTCOMEBOUND(const TScriptJob& job) {
  const uint64_t output = std::min<uint64_t>(bound_or_none(job.LIMITS.MAX_OUTPUT), job.ROOM);
  const uint64_t added = std::min<uint64_t>(bound_or_none(job.LIMITS.MAX_ADDED), job.ROOM);
  constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  if (output == kNone || added == kNone) return kNone;
  // Output, the added entries (their lengths within TAG_ENTRY_COST), the
  // notes of refused adds (charged as adds too), and the cut texts.
  return output + 2 * added + OUTCOME_TEXT_ROOM + 4096;
}

std::string TIMELIMITTEXT(int64_t millis) {
  return millis % 1000 == 0 ? "time limit of " + std::to_string(millis / 1000) + " s exceeded"
                            : "time limit of " + std::to_string(millis) + " ms exceeded";
}

void TTagMirror::clear() {
  entries_.clear();
  std::fill(index_.begin(), index_.end(), 0u);
}

std::size_t TTagMirror::slot(std::string_view key) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t at = std::hash<std::string_view>{}(key) & mask;
  while (index_[at] != 0 && entries_[index_[at] - 1].first != key) at = (at + 1) & mask;
  return at;
}

void TTagMirror::reindex(std::size_t buckets) {
  index_.assign(buckets, 0u);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    index_[slot(entries_[i].first)] = static_cast<uint32_t>(i + 1);
}

void TTagMirror::take(std::vector<TTagEntry>&& entries) {
  entries_.reserve(entries_.size() + entries.size());
  for (auto& [key, value] : entries) add(std::move(key), std::move(value));
}

bool TTagMirror::add(std::string key, std::string value) {
  // At most half the buckets in use: probes stay short.
  if (2 * (entries_.size() + 1) > index_.size())
    reindex(std::max<std::size_t>(64, 2 * index_.size()));
  const std::size_t at = slot(key);
  if (index_[at] != 0) return false;
  entries_.emplace_back(std::move(key), std::move(value));
  index_[at] = static_cast<uint32_t>(entries_.size());
  return true;
}

const std::string* TTagMirror::find(std::string_view key_lowercase) const {
  if (index_.empty()) return nullptr;
  const uint32_t i = index_[slot(key_lowercase)];
  return i == 0 ? nullptr : &entries_[i - 1].second;
}

TScriptOutcome RUNSCRIPTJOB(TScriptJob& job, TTagMirror& mirror,
                            const std::function<void(const std::string&)>& compiled) {
  const auto start = std::chrono::steady_clock::now();
  TScriptOutcome out;
  if (job.TABLE_RESET) mirror.clear();
  mirror.take(std::move(job.TAGS));
  if (job.CODE.empty()) {
    if (!compile(job, out)) return out;
    if (compiled) compiled(out.CODE);
  }
  const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
  TJobRun r(job, mirror, out);
  run(job, job.CODE.empty() ? out.CODE : job.CODE, elapsed, r);
  for (std::size_t i = r.MIRROR_START; i < mirror.size(); ++i) out.ADDED.push_back(mirror[i]);
  if (out.STATUS != TScriptStatus::OK) out.OUTPUT.clear();
  return out;
}

std::string ENCODEJOB(const TScriptJob& job) {
  TWireOut w;
  job_fields(w, job);
  return w.take();
}

bool DECODEJOB(const std::string& bytes, TScriptJob& job) {
  TWireIn r(bytes);
  job_fields(r, job);
  return r.done();
}

std::string ENCODEOUTCOME(const TScriptOutcome& outcome) {
  TWireOut w;
  outcome_fields(w, outcome);
  return w.take();
}

bool DECODEOUTCOME(const std::string& bytes, TScriptOutcome& outcome) {
  TWireIn r(bytes);
  outcome_fields(r, outcome);
  return r.done();
}

}  // namespace tallio

// tlscriptjob - a script run on the engine, and the byte forms of its job
// and outcome (see tlscriptjob.h).
#include "tlscriptjob.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "tlpascalscript.h"

namespace tallio {
namespace {

// ---- byte forms: fixed-width integers and length-prefixed texts ----

class TWireOut {
 public:
  void u64(uint64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
  void text(std::string_view s) {
    u64(s.size());
    bytes_.append(s);
  }
  void entries(const std::vector<TTagEntry>& list) {
    u64(list.size());
    for (const auto& [key, value] : list) {
      text(key);
      text(value);
    }
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class TWireIn {
 public:
  explicit TWireIn(const std::string& bytes) : bytes_(bytes) {}
  bool u64(uint64_t& v) {
    if (bytes_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool i64(int64_t& v) {
    uint64_t u = 0;
    if (!u64(u)) return false;
    v = static_cast<int64_t>(u);
    return true;
  }
  template <typename T>
  bool small(T& v) {
    uint64_t u = 0;
    if (!u64(u)) return false;
    v = static_cast<T>(u);
    return true;
  }
  bool text(std::string& s) {
    uint64_t n = 0;
    if (!u64(n) || n > bytes_.size() - at_) return false;
    s.assign(bytes_, at_, n);
    at_ += n;
    return true;
  }
  bool entries(std::vector<TTagEntry>& list) {
    uint64_t n = 0;
    if (!u64(n) || n > (bytes_.size() - at_) / 16) return false;
    list.resize(n);
    for (auto& [key, value] : list)
      if (!text(key) || !text(value)) return false;
    return true;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// ---- the run's side of the host routines: no exception may cross into Pascal ----

struct TRun {
  TRun(const TScriptJob& job, TTagMirror& mirror, TScriptOutcome& out)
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
int stop(TRun& run, std::string_view text) {
  run.STOPTEXT.assign(text.substr(0, run.STOPTEXT.capacity()));
  return 1;
}

void appendsink(void* ctx, const char* data, size_t len) {
  try {
    static_cast<std::string*>(ctx)->append(data, len);
  } catch (...) {
  }
}

void messagesink(void* ctx, const char* data, size_t len) {
  try {
    auto& messages = *static_cast<std::string*>(ctx);
    messages += ' ';
    messages.append(data, len);
    messages += '\n';
  } catch (...) {
  }
}

int usescallback(void*, void* compiler, const char* name, size_t len) {
  try {
    return COMPILERONUSES(compiler, std::string_view(name, len)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int writecallback(void* ctx, const char* data, size_t len, int newline) {
  auto& run = *static_cast<TRun*>(ctx);
  try {
    const std::string& eol = run.JOB.EOL;
    const std::size_t limit = run.JOB.LIMITS.MAX_OUTPUT;
    const std::size_t added = len + (newline ? eol.size() : 0);
    if (limit > 0 && run.OUT.OUTPUT.size() + added > limit) {
      return stop(run, "output limit of " + std::to_string(limit) + " bytes exceeded");
    }
    run.OUT.OUTPUT.append(data, len);
    if (newline) run.OUT.OUTPUT += eol;
    return 0;
  } catch (...) {
    return stop(run, "Out of memory");
  }
}

int gettagcallback(void* ctx, const char* name, size_t len, const char** value, size_t* value_len) {
  auto& run = *static_cast<TRun*>(ctx);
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

// A value shown in a failure line, cut when it is long.
std::string shown(std::string_view value) {
  constexpr std::size_t kShown = 64;
  return value.size() <= kShown ? std::string(value) : std::string(value.substr(0, kShown)) + "...";
}

// Every add costs what the host keeps or writes for it: the entry, or the
// failure line; past the run's bound the add fails and the run stops.
int addtagcallback(void* ctx, const char* tag, size_t tag_len, const char* value,
                   size_t value_len) {
  auto& run = *static_cast<TRun*>(ctx);
  const std::string_view t(tag, tag_len), v(value, value_len);
  try {
    if (!run.JOB.HAS_TABLE) return 0;
    const std::size_t limit = run.JOB.LIMITS.MAX_ADDED;
    std::string key = LOWERCASE1252(t);
    const bool fresh = run.MIRROR.find(key) == nullptr;
    const std::size_t cost = fresh ? tag_len + value_len : REFUSEDADDTEXT(t, "").size() + value_len;
    if (limit > 0 && run.ADDED_BYTES + cost > limit) {
      run.OUT.NOTES += REFUSEDADDTEXT(t, shown(v));
      return stop(run, "tag limit of " + std::to_string(limit) + " bytes exceeded");
    }
    run.ADDED_BYTES += cost;
    if (fresh)
      run.MIRROR.add(std::move(key), std::string(v));
    else
      run.OUT.NOTES += REFUSEDADDTEXT(t, v);
    return 0;
  } catch (...) {
    try {
      run.OUT.NOTES += REFUSEDADDTEXT(t, shown(v));
    } catch (...) {
    }
    return stop(run, "Out of memory");
  }
}

tlps_format engineformat(const TScriptFormat& f) {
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
      job.SOURCE.data(), job.SOURCE.size(), usescallback,
      [](void* ctx, const char* d, size_t n) {
        messagesink(static_cast<TSinks*>(ctx)->messages, d, n);
      },
      [](void* ctx, const char* d, size_t n) { appendsink(static_cast<TSinks*>(ctx)->code, d, n); },
      &sinks);
  if (rc == TLPS_OK && !out.CODE.empty()) return true;
  out.CODE.clear();
  out.STATUS = TScriptStatus::COMPILE_FAILED;
  out.MESSAGES = std::move(messages);
  return false;
}

// The part of the time limit kept back for the host's watchdog, so that the
// engine's own time check ends a run first when it can.
int64_t watchdogmargin(int64_t millis) { return std::min<int64_t>(100, millis / 10); }

void run(const TScriptJob& job, const std::string& code, int64_t elapsed_millis, TRun& r) {
  // The routines that stop a run write their error into STOPTEXT in place,
  // where limit_text points: its room is kept.
  r.STOPTEXT.reserve(256);
  const tlps_host host{&r, writecallback, gettagcallback, addtagcallback, r.STOPTEXT.c_str()};
  const int64_t millis = job.LIMITS.MAX_MILLIS;
  const tlps_limits limits{job.LIMITS.MAX_STATEMENTS, millis, job.LIMITS.MAX_STACK,
                           job.LIMITS.MAX_MEMORY,
                           millis > 0 ? elapsed_millis + watchdogmargin(millis) : 0};
  const tlps_format format = engineformat(job.FORMAT);
  std::string error;
  uint32_t position = 0;
  switch (
      tlps_run(code.data(), code.size(), &host, &limits, &format, appendsink, &error, &position)) {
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

}  // namespace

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
  TRun r(job, mirror, out);
  run(job, job.CODE.empty() ? out.CODE : job.CODE, elapsed, r);
  for (std::size_t i = r.MIRROR_START; i < mirror.size(); ++i) out.ADDED.push_back(mirror[i]);
  if (out.STATUS != TScriptStatus::OK) out.OUTPUT.clear();
  return out;
}

std::string ENCODEJOB(const TScriptJob& job) {
  TWireOut w;
  w.text(job.SOURCE);
  w.text(job.CODE);
  w.text(job.EOL);
  const TScriptLimits& l = job.LIMITS;
  for (const int64_t v : {l.MAX_STATEMENTS, l.MAX_MILLIS, l.MAX_STACK, l.MAX_MEMORY}) w.i64(v);
  for (const std::size_t v : {l.MAX_OUTPUT, l.MAX_SOURCE, l.MAX_ADDED}) w.u64(v);
  const TScriptFormat& f = job.FORMAT;
  w.text(std::string{f.DECIMAL, f.THOUSAND, f.DATE, f.TIME});
  w.text(f.SHORTDATE);
  w.text(f.LONGTIME);
  w.u64((job.HAS_TABLE ? 1 : 0) | (job.TABLE_RESET ? 2 : 0));
  w.entries(job.TAGS);
  return w.take();
}

bool DECODEJOB(const std::string& bytes, TScriptJob& job) {
  TWireIn r(bytes);
  TScriptLimits& l = job.LIMITS;
  std::string separators;
  uint64_t flags = 0;
  const bool ok = r.text(job.SOURCE) && r.text(job.CODE) && r.text(job.EOL) &&
                  r.i64(l.MAX_STATEMENTS) && r.i64(l.MAX_MILLIS) && r.i64(l.MAX_STACK) &&
                  r.i64(l.MAX_MEMORY) && r.small(l.MAX_OUTPUT) && r.small(l.MAX_SOURCE) &&
                  r.small(l.MAX_ADDED) && r.text(separators) && separators.size() == 4 &&
                  r.text(job.FORMAT.SHORTDATE) && r.text(job.FORMAT.LONGTIME) && r.u64(flags) &&
                  r.entries(job.TAGS) && r.done();
  if (!ok) return false;
  job.FORMAT.DECIMAL = separators[0];
  job.FORMAT.THOUSAND = separators[1];
  job.FORMAT.DATE = separators[2];
  job.FORMAT.TIME = separators[3];
  job.HAS_TABLE = (flags & 1) != 0;
  job.TABLE_RESET = (flags & 2) != 0;
  return true;
}

std::string ENCODEOUTCOME(const TScriptOutcome& o) {
  TWireOut w;
  w.u64(static_cast<uint64_t>(o.STATUS));
  w.text(o.CODE);
  w.text(o.OUTPUT);
  w.text(o.MESSAGES);
  w.text(o.ERROR);
  w.u64(o.POSITION);
  w.text(o.NOTES);
  w.entries(o.ADDED);
  return w.take();
}

bool DECODEOUTCOME(const std::string& bytes, TScriptOutcome& o) {
  TWireIn r(bytes);
  uint64_t status = 0;
  const bool ok = r.u64(status) && status <= static_cast<uint64_t>(TScriptStatus::RUN_FAILED) &&
                  r.text(o.CODE) && r.text(o.OUTPUT) && r.text(o.MESSAGES) && r.text(o.ERROR) &&
                  r.small(o.POSITION) && r.text(o.NOTES) && r.entries(o.ADDED) && r.done();
  o.STATUS = static_cast<TScriptStatus>(status);
  return ok;
}

}  // namespace tallio

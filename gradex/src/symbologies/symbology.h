// The symbology descriptor table: one descriptor per symbology with its
// name, eight operations and two check-character methods.  The finder
// drives the descriptors over the element ring; this header is the
// contract every decoder implements.
//
// Decoder contract
// ----------------
// Positions are element ring positions (element_ring.h); they wrap, so a
// decoder may add or subtract offsets freely and read through ring_pos.
// Codeword lists are 0-based here: items[0] is the first codeword ("entry
// 1"), items[count - 1] the last.  Lists hold every character read, start,
// guard and stop characters included, in symbol order; -1 (0xFFFFFFFF)
// marks a character that could not be decoded.
//
// Capacity: the finder's work codeword list holds kWorkCodewords entries
// and its work text kWorkText characters, enough for the longest read the
// element ring can hold.  Decoders write only through the push / append /
// resize / set of their BoundedBuffer, which refuse to pass the capacity
// and answer false; a decoder that gets false fails its read
// (`read` answers s) or reports its text as bad.  The finder cuts an
// accepted read to 99 codewords and 99 characters when it stores it.
//
// Operations (slot order of the descriptor):
//  0 analyse_chars(asp, aip, decode, memos) -> characters analysed.
//    Grading only: the per-character ISO/ANSI analysis of the scan's element
//    records; `decode` is the same scan's decode (null when there is none),
//    so a symbology whose analysis depends on how the scan was decoded reads
//    it there; `memos` is what the analyses keep from one scan of the
//    verification run to the next (each family its own part).  The caller
//    stores the answer in asp->CC.
//  1 init() -> 0 ready; non-zero ends the process with exit code 4.  Run by
//    every gradex_init.
//  2 exit().  Run once at process end.
//  3 test_start(p, start) -> start result.  Looks at the element at p (the
//    candidate, normally the leading quiet zone) and the elements after it;
//    changes neither the ring nor the finder.  `start` is the symbology's
//    packed START byte.  0: no start pattern; above 0: a start pattern, the
//    symbology's own value (1 read forwards / 2 swept in reverse for the
//    two-width symbologies and Code 93; bit sets for EAN/UPC and GS1
//    DataBar; 1, 2, 5 or 6 for Code 128).  The finder keeps it as the
//    symbology's START_RESULT and hands it to `read` unchanged.
//  4 read(codes, s, e, direction, struc) -> end position or s.  `codes` is
//    emptied (count 0, every word 0).  Reads forwards through the ring from
//    s towards e (the time-out or scan-end element that triggered the read;
//    never beyond it), fills `codes` in symbol order (a symbol swept in
//    reverse has its list reversed before the read returns), and answers
//    the ring position where the symbol ends, or s when nothing was read.
//    *direction holds the start result on entry; a successful read leaves
//    it at 1 (read forwards) or 2 (swept in reverse).  `struc` is the
//    packed STRUC byte.
//  5 validate(codes) -> decoder error code (0 none), stored in LLVERR by
//    grading.  `codes` is the scan's stored list (at most 99 codewords).
//  6 build_text(text, codes) -> decoder error code (0 none), stored in
//    FORMERR.  `text` is emptied; the operation appends the decoded text.
//  7 char_modules(cg, codeword) -> the character's pattern; fills COUNT,
//    SELEM and PATT of cg (and CMODS, DKTOT where the symbology does);
//    SELEM 0 means the codeword is no character.
//  9 char_margins(ring, codes, s, r, direction, margins).  Every family
//    has one (null only in a test's own descriptor: the read's margins are
//    not known).  For a read from s to r (sweep
//    order; read in `direction`, 1 forwards, 2 reversed) whose codewords
//    are `codes`, fills margins.of[i] for each character i of the list (in
//    symbol order) with the distance, in modules of the read, of that
//    character's measures from the nearest decision boundary the decoder
//    classes them by: the least over its measures.  The finder compares
//    reads by the weakest of them.
//  8 tolerate(bc, mask) -> mask.  Optional (null: none).  Grading only: the
//    decode checks' ERRMASK bits of the graded decode bc, less what the
//    symbology's own rules let pass.
//
//  FINDER: the symbology's own rules for the finder (FinderRules below);
//    null when the shared ones are all it has.
//
//  AVERAGING: the symbology's own rules for averaging a verification
//    (AveragingRules below); null when the shared ones are all it has.
//
//  GRADING: the symbology's own rules for grading a scan (GradingRules in
//    grading_rules.h); null when the shared ones are all it has.
//
// Check methods: CALC and READ get the codewords and the text; a codeword
// method (FLAGS bit 1 clear) reads only the codewords, a text method only
// the text.  The finder evaluates codeword methods on the whole work list
// and text methods on the text as it will be stored (at most 99
// characters); grading evaluates both on the stored scan.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "gradex.h"
#include "symbologies/analysis_memos.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/grading_rules.h"

namespace gradex {

// What a decoder reads: the sweep's element ring, and the decoders' memos
// of work already done on that ring (each decoder keeps its own part).
// A test makes both afresh and hands them to a decoder directly.
struct SweepInput {
  const ElementRing& ring;
  DecoderMemos& memos;
};

// The finder's work buffers, sized for the longest read the ring can hold.
inline constexpr uint32_t kWorkCodewords = kRingSize;
inline constexpr uint32_t kWorkText = 4 * kRingSize;

// A bounded buffer over storage its owner provides: the codeword list a
// read fills and the text build_text fills.
//
// The buffer remembers how far it has been filled since it was last emptied
// (`dirty`: the count only grows through push, append and resize; a read
// that shrinks it sets the count directly), so emptying zeroes only that
// part instead of the whole capacity: the finder empties its work list
// before every read attempt.  A buffer set up over storage of unknown
// contents starts with everything dirty.
template <typename T>
struct BoundedBuffer {
  uint32_t count = 0;
  uint32_t capacity = 0;
  T* items = nullptr;
  uint32_t dirty = UINT32_MAX;  // entries from here on are 0 (MAX: not known)
  // Appends one entry; false (nothing written) when the buffer is full.
  bool push(T v) {
    if (count >= capacity) return false;
    items[count++] = v;
    mark_dirty();
    return true;
  }
  // Appends n entries, or none and false when they do not all fit.
  bool append(const T* s, uint32_t n) {
    if (n > capacity - count) return false;
    for (uint32_t i = 0; i < n; ++i) items[count++] = s[i];
    mark_dirty();
    return true;
  }
  // Sets the count, zeroing entries it adds; false when n passes the capacity.
  bool resize(uint32_t n) {
    if (n > capacity) return false;
    for (uint32_t i = count; i < n; ++i) items[i] = 0;
    count = n;
    mark_dirty();
    return true;
  }
  void mark_dirty() {
    if (dirty != UINT32_MAX && count > dirty) dirty = count;
  }
  // Writes entry i (0-based) of the current count; false outside it.
  bool set(uint32_t i, T v) {
    if (i >= count) return false;
    items[i] = v;
    return true;
  }
  // Empties the buffer: count 0 and every entry 0.
  void clear() {
    const uint32_t n = dirty < capacity ? dirty : capacity;
    for (uint32_t i = 0; i < n; ++i) items[i] = 0;
    count = 0;
    dirty = 0;
  }
};

// A decoder's codeword list, and the text build_text fills.
using CodewordList = BoundedBuffer<uint32_t>;
using TextBuffer = BoundedBuffer<uint8_t>;

// Read-only view of a codeword list (work list or a scan's RAWARRAY).
struct Codewords {
  const uint32_t* words = nullptr;
  uint32_t count = 0;
  uint32_t operator[](uint32_t i) const { return words[i]; }
};
inline Codewords view(const CodewordList& l) { return {l.items, l.count}; }
inline Codewords view(const RAWARRAY& r) {
  return {r.CW, r.COUNT < CODESIZE - 1 ? r.COUNT : CODESIZE - 1};
}

// The per-character margins of a read (see char_margins above): of[i] is
// character i's distance from its nearest decision boundary, in modules.
struct CharMargins {
  uint32_t count = 0;  // 0: not known
  float of[CODESIZE - 1] = {};
  // The weakest character's margin; kUnknownMargin when none is known.
  float weakest() const;
};
// What a read whose margins are not known counts as: a character whose
// measures sit in the middle of their cells.
inline constexpr float kUnknownMargin = 0.5f;

// One check-character method.
struct CDFUNC_T {
  // Check value calculated / read; CDNOCHK from CALC when not implemented.
  // A codeword method uses `cw`, a text method (FLAGS bit 1) uses `text`.
  int32_t (*CALC)(Codewords cw, const CODESTR& text);
  int32_t (*READ)(Codewords cw, const CODESTR& text);
  int32_t FLAGS;  // bit 0 always carried; bit 1 works on the text
  const char* LABEL;
};

inline constexpr int32_t CDF_ALWAYS = 1;
inline constexpr int32_t CDF_TEXT = 2;

// Polarity of a read whose leading element is dark.
enum class DarkLead {
  kRefusableNegative,  // a negative symbol, refused when `failnegs` is set
  kNegative,           // a negative symbol whatever `failnegs` says
  kPositive,           // a dark lead the symbology's own patterns begin with
};

// Whether the light margin beside a read at q is at least `tenths` tenths
// of a module wide, the module being `sum` timer units over `count`; q
// itself framing the read's stretch of elements (a pass's start or end, a
// time-out) is margin enough.  The margin runs on away from the read (step
// -1 before it, +1 after it) over what noise split it into: elements of
// the other shade narrower than half a module, and elements of its own
// shade (an edge that noise repeated leaves two of them side by side), up
// to a frame element of its own stretch, whose width it takes too.  An element's shade comes
// from the edges around it: the one that ends it for the elements before
// the read, the one that ends the element before it for those after.
inline bool margin_holds(const ElementRing& ring, int32_t q, int32_t step, uint64_t sum,
                         uint64_t count, uint32_t tenths) {
  const auto frames = [&ring](int32_t at) {
    const uint8_t t = element_type(ring, at);
    return t == ELEM_SCAN_START || t == ELEM_SCAN_END || t == ELEM_TIMEOUT;
  };
  const auto dark = [&ring, step](int32_t at) {
    return step > 0 ? element_type(ring, at - 1) == ELEM_LIGHT : element_type(ring, at) == ELEM_DARK;
  };
  if (frames(q) || cut_by_sweep_edge(ring, q)) return true;  // an edgeless or cut zone
  if (count == 0) return false;
  constexpr int32_t kMostElements = 8;
  const uint64_t need = uint64_t{tenths} * sum;  // the margin's width times 10 count
  const bool shade = dark(q);
  uint64_t width = element_width(ring, q);
  for (int32_t k = 1; k <= kMostElements && width * count * 10 < need; ++k) {
    const int32_t at = q + step * k;
    const uint64_t w = element_width(ring, at);
    const uint8_t t = element_type(ring, at);
    // The end of the pass or sweep before, or the start of the next one.
    if (step < 0 ? t == ELEM_SCAN_END : t == ELEM_SCAN_START) break;
    const bool frame = frames(at);
    if (!frame && dark(at) != shade && w * count * 2 >= sum) break;  // a bar: the margin ends
    width += w;
    if (frame) break;
  }
  return width * count * 10 >= need;
}

struct SYMBDESC_T;

// What the finder asks of a symbology beyond the shared rules.
struct FinderRules {
  // Polarity of a read whose leading element is dark, from its codewords
  // (null: kRefusableNegative).
  DarkLead (*dark_lead)(Codewords codes);
  // A read from s to r (read in `direction`) that passed the shared checks
  // stands only when this answers true (null: always); `desc` is the
  // descriptor it was read by (its check methods).
  bool (*read_stands)(const SYMBDESC_T& desc, const ElementRing& ring, Codewords codes,
                      const CODESTR& text, int32_t s, int32_t r, int32_t direction);
  // The symbology's own patterns frame it: its reads need no quiet zone to
  // stand, and no incomplete scan is salvaged as one of it.  Its reads whose
  // text `partial` calls incomplete (one row or half of a multi-row symbol)
  // stand at once only when they span their stretch of elements.
  bool self_framed;
  bool (*partial)(const CODESTR& text);
  // Whether a read from s to r (read in `direction`) that is not
  // self-framed has the margins its symbology asks for before it (at s, in
  // sweep order) and after it (at r), and is no part of a longer symbol
  // that goes on beyond one of them; only then does it stand at once (null:
  // the finder's shared rule).
  bool (*margins_hold)(const ElementRing& ring, Codewords codes, int32_t s, int32_t r,
                       int32_t direction) = nullptr;
  // The decoder error code a read that did not stand at once carries when
  // it stands at the end for want of a better one, as the part of a symbol
  // it is (null, or 0: none beyond its own).
  int32_t (*standing_error)(const ElementRing& ring, Codewords codes, int32_t s, int32_t r,
                            int32_t direction) = nullptr;
  // Whether a read from s to r (read in `direction`) leaves the finding
  // open however well it reads, whole and clean: its check characters are
  // too weak to make it certain, or print beside it may be more of the
  // symbol that another pass reads (null: never).
  bool (*leaves_finding_open)(const ElementRing& ring, Codewords codes, int32_t s, int32_t r,
                              int32_t direction) = nullptr;
};

// The decode a verification takes: scan `winner`'s, and scan `plain`
// (-1: none) whose group counts as agreeing beside it; with plain_fails
// that scan's own decode does not pass.
struct DecodeChoice {
  int winner;
  int plain;
  bool plain_fails;
};

// What the averaging asks of a symbology beyond the shared rules, for a
// verification whose first decoded scan (`base`) is of the symbology.
// agreeing[k] is the number of scans whose decode equals scan k's (itself
// included).
struct AveragingRules {
  // The decode the verification takes (null: base's).
  DecodeChoice (*choose)(const POLYSCAN_T& v, const uint16_t* agreeing, int base);
  // Instead of choosing, joins the groups' decodes (groups[0 .. count-1],
  // one per set of equal decodes) into the overall record, sets won[g] for
  // the groups used, and answers non-zero while the joined symbol is
  // incomplete (null: choose).
  int32_t (*join)(CODEINFO_T& overall, bool* won, const CODEINFO_T* groups, int count);
  // Whether scan k, not among the agreeing ones, is a partial row of the
  // multi-row symbol that the scans next to it hold, which counts as a scan
  // not decoded (null: never).
  bool (*partial_row)(const POLYSCAN_T& v, int k);
};

// The operations' types, in slot order (described at the top of this
// header).  A family declares its operations by them (`ReadOp itf_read;`),
// so that every signature stands here once.
using AnalyseCharsOp = int32_t(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T* decode,
                               AnalysisMemos& memos);                                     // 0
using InitOp = int32_t();                                                                 // 1
using ExitOp = void();                                                                    // 2
using TestStartOp = int32_t(SweepInput in, int32_t p, int32_t start);                     // 3
using ReadOp = int32_t(SweepInput in, CodewordList& codes, int32_t s, int32_t e,
                       int32_t* direction, int32_t struc);                                // 4
using ValidateOp = int32_t(Codewords codes);                                              // 5
using BuildTextOp = int32_t(TextBuffer& text, Codewords codes);                           // 6
using CharModulesOp = uint32_t(CHARGAIN_T& cg, uint32_t codeword);                        // 7
using TolerateOp = uint32_t(const BARCODE_T& bc, uint32_t mask);                          // 8
using CharMarginsOp = void(const ElementRing& ring, Codewords codes, int32_t s, int32_t r,
                           int32_t direction, CharMargins& margins);                      // 9

// One symbology: the operations are described at the top of this header.
struct SYMBDESC_T {
  const char* NAME = nullptr;  // also the configuration section name
  AnalyseCharsOp* analyse_chars = nullptr;
  InitOp* init = nullptr;
  ExitOp* exit = nullptr;
  TestStartOp* test_start = nullptr;
  ReadOp* read = nullptr;
  ValidateOp* validate = nullptr;
  BuildTextOp* build_text = nullptr;
  CharModulesOp* char_modules = nullptr;
  CharMarginsOp* char_margins = nullptr;      // null: the margins are not known
  CDFUNC_T CD[MAX_CDFUNC] = {};
  TolerateOp* tolerate = nullptr;             // may be null
  const FinderRules* FINDER = nullptr;        // may be null
  const AveragingRules* AVERAGING = nullptr;  // may be null
  const GradingRules* GRADING = nullptr;      // may be null
};


// The operations every family has, its functions named <prefix>_<operation>,
// as designated initialisers of its descriptor.
#define GRADEX_DECODER_OPS(prefix)                                                 \
  .analyse_chars = prefix##_analyse_chars, .init = prefix##_init, .exit = prefix##_exit, \
  .test_start = prefix##_test_start, .read = prefix##_read, .validate = prefix##_validate, \
  .build_text = prefix##_build_text, .char_modules = prefix##_char_modules,              \
  .char_margins = prefix##_char_margins

// The descriptor of symbology symb from a family's operations and own rules
// (designated initialisers; a rule left out is null, the shared one): the
// name of its configuration section and its check methods are added.
SYMBDESC_T make_descriptor(int symb, SYMBDESC_T parts);

// The descriptors of the eight symbologies, indexed by SYMB_E (0..7).  The
// library's own table (library_symbologies) is built once and never
// changes; a sweep, and the grading of its scans, use the table they are
// given, so that a test's sweep can run on descriptors of its own.
struct SymbologyTable {
  SYMBDESC_T desc[kSymbologies] = {};
  const SYMBDESC_T& operator[](int symb) const { return desc[symb]; }
};

// The library's descriptors: built at first use, so that the check methods
// the descriptors take from other translation units are there whatever the
// order in which those are initialised.  It is a global because every
// sweep and every stored scan of the process is read and graded by the
// same families; it is const, so nothing can change it.
const SymbologyTable& library_symbologies();

// The library's descriptor of symbology symb (0..7).
inline const SYMBDESC_T& symbology(int symb) { return library_symbologies()[symb]; }

// The grading rules of symbology symb in `table`: its descriptor's, the
// shared ones when it has none; null for a number outside the table (no
// symbology).
inline const GradingRules* grading_rules(const SymbologyTable& table, int32_t symb) {
  if (symb < 0 || symb >= kSymbologies) return nullptr;
  const GradingRules* rules = table[symb].GRADING;
  return rules != nullptr ? rules : &kSharedGradingRules;
}

// The descriptor a symbology has when the library is loaded.
SYMBDESC_T default_symbology(int symb);

}  // namespace gradex

// Reading a text file into an empty text or merging it at the cursor line,
// and continuing a file that did not fit ("more of").
//
// The file format: a DOS file's lines end with CR LF, and only the pair
// counts (a lone CR or LF stays inside its line); a Unix file's lines end
// with LF (a CR stays a character). The first line end of the file says
// which. The bytes are code page 437, or UTF-8 that code page 437 holds,
// decoded into it (text_form.hh). The file is taken in chunks of 256 bytes
// from where the load starts; a complete chunk without a line end is part of
// a long line, unless it holds bytes no text has: then the file is refused.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "files/files.hh"
#include "files/text_form.hh"
#include "platform/dos.hh"
#include "platform/files.hh"
#include "platform/host.hh"
#include "platform/pointer.hh"
#include "platform/read_ahead.hh"
#include "platform/screen.hh"
#include "platform/text_codec.hh"
#include "screen/alerts.hh"
#include "text/buffer.hh"
#include "text/document.hh"
#include "text/program.hh"

namespace vellux {

namespace {

constexpr size_t chunk_size = 256;
constexpr size_t longest_line = 79;
// Room at the start of each block for the start of a line carried over from
// the block before; a longer start is kept aside (Load::long_line).
constexpr size_t head_room = 2 * chunk_size;
// Records of lines kept where they lie made at once.
constexpr size_t kept_batch = 1024;
// Blocks read ahead of the one being split into lines.
constexpr size_t blocks_ahead = 6;
// A block starts at a chunk's start, so that each chunk lies in one block.
static_assert((LineStore::image_bytes - head_room) % chunk_size == 0);

// The marks a reader leaves for a block: the place of each line end's LF,
// with this bit set where the line it ends needs more than a record where it
// lies (it began in the block before, is longer than 79, or Prints changes it).
constexpr uint32_t needs_work = 0x80000000;
// The note a reader leaves for a block: its first complete chunk without a
// line end holding bytes no text has (every_chunk: none), and this bit when
// the block holds a byte of 128 or more.
constexpr uint32_t every_chunk = 0x7FFFFFFF;
constexpr uint32_t high_bytes = 0x80000000;

// How the bytes of the load's file are taken.
enum class Encoding { unknown, cp437, utf8, beyond };

// The file is read straight into blocks of the line store, block i holding
// the bytes from i * (block size - head_room) on after its head room, and
// the lines that need no change are kept there as they lie; only the start
// of a line that runs past a block's end is copied, into the next block's
// head room.
struct Load {
  bool printables = false;  // the answer Prints
  bool unix_ends = false;   // lines end with LF (else CR LF)
  size_t end_length = 2;    // bytes of a line end
  Encoding encoding = Encoding::unknown;  // found out at the first byte of 128 or more
  std::string path;         // the file, for finding out its encoding
  bool unended_last = false;  // the last line stored had no line end
  int32_t limit = 0;        // the load stops when lines_used reaches it
  bool full = false;        // a line's pieces would have passed max_lines
  long long start = 0;          // file offset where the load starts
  long long pending_start = 0;  // file offset of the first byte not yet made into lines
  std::span<char> image;        // the block being split into lines
  long long image_pos = 0;      // file offset of the block's first byte after the head room
  size_t filled = 0;            // bytes of the block holding the file's (head room and carried piece included)
  size_t line_start = 0;        // where in the block the next line starts (at pending_start)
  std::span<const uint32_t> marks;  // the block's pairs (see needs_work)
  std::unique_ptr<uint32_t[]> own_marks;  // those the loader made itself, when the reader could not
  uint32_t bad_chunk = every_chunk; // the block's first complete chunk that cannot be text
  bool decode = false;              // the block's lines are UTF-8 to decode
  std::string long_line;            // the start of a line longer than the head room, from the blocks before
  size_t next_mark = 0;             // the first mark not yet looked at
  size_t last_lf = 0;               // where in the block the LF of the last pair looked at lies
  std::vector<std::string_view> kept;  // lines of the chunk that stay where they lie
  platform::FileError failure;         // why the platform stopped the load
};

// How a load ended.
struct LoadEnd {
  bool started = false;  // the text has been cleared or opened for the merge
  bool complete = false, too_large = false, cannot_load = false;
  platform::FileError failure;
};

// What the chunk loop came to.
enum class ChunksEnd { read, unpaired, failed };

bool reached(const Load& load) { return lines_used >= load.limit || load.full; }

// Where a line longer than 79 characters breaks: it keeps `keep`
// characters and the next line starts at `next`.
void break_point(std::string_view line, size_t& keep, size_t& next) {
  const size_t space = line.substr(0, longest_line).rfind(' ');
  if (space == std::string_view::npos) {
    keep = next = longest_line;  // no space: broken after 79, nothing dropped
  } else {
    keep = space;
    next = space + 1;
  }
}

// The lines wrap_long_line makes of a line.
int32_t pieces_of(std::string_view line) {
  int32_t pieces = 1;
  while (line.size() > longest_line) {
    size_t keep, next;
    break_point(line, keep, next);
    line.remove_prefix(next);
    ++pieces;
  }
  return pieces;
}

// True when Prints changes the line: a TAB or another control byte than
// LF, FF and CR. Written so that the compiler can do it in wide steps.
bool needs_filter(std::string_view line) {
  unsigned found = 0;
  for (const char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    found |= static_cast<unsigned>(u < 32) & static_cast<unsigned>(u != 10) & static_cast<unsigned>(u != 12) &
             static_cast<unsigned>(u != 13);
  }
  return found != 0;
}

// True when the bytes hold one that no text file has: NUL, or a control
// byte other than TAB, LF, FF, ESC and CR.
bool binary_byte(const char* bytes, size_t n) {
  constexpr unsigned text_controls = 1u << 9 | 1u << 10 | 1u << 12 | 1u << 13 | 1u << 27;
  unsigned found = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char u = static_cast<unsigned char>(bytes[i]);
    found |= static_cast<unsigned>(u < 32) & ~(text_controls >> (u & 31)) & 1u;
  }
  return found != 0;
}

// The first of the complete chunks first .. end - 1 (all without a line
// end) that holds a byte no text has, or every_chunk.
uint32_t first_binary_chunk(const char* bytes, size_t first, size_t end) {
  for (size_t c = first; c < end; ++c)
    if (binary_byte(bytes + c * chunk_size, chunk_size)) return static_cast<uint32_t>(c);
  return every_chunk;
}

// A block's marks (see needs_work): the pairs' LFs are found first, then
// the lines they end are checked in one pass over them.
struct PairMarker {
  bool printables, unix_ends;
  size_t end_length;
  const char* bytes;
  uint32_t* marks;
  size_t count = 0;
  uint32_t bad = every_chunk;

  void pair(size_t lf) { marks[count++] = static_cast<uint32_t>(lf); }

  void check() {
    size_t line = 0, next_chunk = 0;
    for (size_t k = 0; k < count; ++k) {
      const size_t lf = marks[k];
      const size_t chunk = lf / chunk_size;
      if (chunk > next_chunk && bad == every_chunk) bad = first_binary_chunk(bytes, next_chunk, chunk);
      next_chunk = chunk + 1;
      // A DOS line's CR may end the block before: its length then counts it.
      const size_t length = lf + 1 - line >= end_length ? lf + 1 - end_length - line : 0;
      const bool work = k == 0 || length > longest_line ||
                        (printables && needs_filter(std::string_view(bytes + line, length)));
      marks[k] = static_cast<uint32_t>(lf) | (work ? needs_work : 0);
      line = lf + 1;
    }
    if (bad == every_chunk) bad = first_binary_chunk(bytes, next_chunk, n_chunks);
  }
  size_t n_chunks = 0;  // the block's complete chunks
};

// The LFs of bytes[from, n) one at a time, and whether a byte of 128 or
// more is among them. In a DOS file an LF ends a line only after a CR;
// cr_before says whether the byte before `from` is one.
bool find_pairs_bytewise(PairMarker& m, size_t from, size_t n, bool cr_before) {
  const char* const bytes = m.bytes;
  bool high = platform::has_high_byte(bytes + from, n - from);
  for (size_t at = from; at < n;) {
    const void* found = std::memchr(bytes + at, '\n', n - at);
    if (found == nullptr) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - bytes);
    at = lf + 1;
    if (m.unix_ends || (lf > from ? bytes[lf - 1] == '\r' : cr_before)) m.pair(lf);
  }
  return high;
}

#if defined(__x86_64__)
const bool wide_steps = __builtin_cpu_supports("avx2");

// The same 64 bytes at a time: a mask of the LFs, one of the CRs before
// them, the high bits gathered on the way.
__attribute__((target("avx2"))) bool find_pairs_avx2(PairMarker& marker, size_t n, bool cr_before, size_t& done) {
  PairMarker m = marker;  // in registers: the marks written could be its words
  const char* const bytes = m.bytes;
  const __m256i lf_byte = _mm256_set1_epi8('\n'), cr_byte = _mm256_set1_epi8('\r');
  __m256i high = _mm256_setzero_si256();
  uint64_t carry = cr_before ? 1 : 0;  // a CR as the byte before
  size_t at = 0;
  for (; at + 64 <= n; at += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
    high = _mm256_or_si256(high, _mm256_or_si256(a, b));
    uint64_t lfs = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf_byte))) |
                   uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lf_byte)))} << 32;
    if (!m.unix_ends) {
      const uint64_t crs = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr_byte))) |
                           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, cr_byte)))}
                               << 32;
      lfs &= crs << 1 | carry;
      carry = crs >> 63;
    }
    // Four places written whatever the count, so that the loop's end is
    // rarely mispredicted (the list has room: every mark so far has a byte
    // of its own before `at`).
    const size_t found = static_cast<size_t>(__builtin_popcountll(lfs));
    uint32_t* const out = m.marks + m.count;
    for (int j = 0; j < 4; ++j) {
      out[j] = static_cast<uint32_t>(at + static_cast<size_t>(__builtin_ctzll(lfs | uint64_t{1} << 63)));
      lfs &= lfs - 1;
    }
    for (size_t j = 4; lfs != 0; ++j, lfs &= lfs - 1) out[j] = static_cast<uint32_t>(at + static_cast<size_t>(__builtin_ctzll(lfs)));
    m.count += found;
  }
  marker = m;
  done = at;
  return _mm256_movemask_epi8(high) != 0;
}
#endif

// A block's marks (see needs_work), and its note. Runs on the readers,
// beside the loader: it only reads the block. In a DOS file an LF ends a
// line only after a CR, and an LF at the load's very start ends none.
size_t mark_pairs(bool printables, bool unix_ends, size_t block, const char* bytes, size_t n, uint32_t* marks,
                  uint32_t& note) {
  PairMarker m{printables, unix_ends, unix_ends ? size_t{1} : size_t{2}, bytes, marks};
  const bool cr_before = block != 0 && bytes[-1] == '\r';
  bool high = false;
  size_t done = 0;
#if defined(__x86_64__)
  if (wide_steps) high = find_pairs_avx2(m, n, cr_before, done);
#endif
  if (done < n) high = find_pairs_bytewise(m, done, n, done > 0 ? bytes[done - 1] == '\r' : cr_before) || high;
  m.n_chunks = n / chunk_size;
  m.check();
  note = m.bad | (high ? high_bytes : 0);
  return m.count;
}

// The records of the lines kept so far, in one pass.
void flush_kept(Load& load) {
  if (load.kept.empty()) return;
  text_lines.append_in_place(lines_used - static_cast<int32_t>(load.kept.size()), load.kept,
                             load.unix_ends ? "\n" : "\r\n");
  load.kept.clear();
}

// The bytes of a line of a UTF-8 file decoded where they lie; their new length.
size_t decoded(const Load& load, char* bytes, size_t n) {
  return load.decode ? platform::decode_utf8_cp437(bytes, n) : n;
}

// Stores one line of the file (decoded) as line lines_used, filtered and
// broken into pieces as the load asks; false, storing nothing, when its
// pieces would not fit into the text. A line lying in the block being
// split (in_place) that Prints leaves alone stays where it lies, its pieces
// too.
bool store_line(Load& load, const char* bytes, size_t n, bool in_place) {
  std::string_view raw(bytes, n);
  const bool filter = load.printables && needs_filter(raw);
  if (!filter && in_place) {
    if (raw.size() <= longest_line) {
      text_width = std::max(text_width, static_cast<int32_t>(raw.size()));
      load.kept.push_back(raw);
      ++lines_used;
      return true;
    }
    const int32_t pieces = pieces_of(raw);
    if (lines_used + pieces - 1 > max_lines) {
      load.full = true;
      return false;
    }
    text_width = 79;
    while (raw.size() > longest_line) {
      size_t keep, next;
      break_point(raw, keep, next);
      load.kept.push_back(raw.substr(0, keep));
      raw.remove_prefix(next);
    }
    load.kept.push_back(raw);
    lines_used += pieces;
    return true;
  }
  flush_kept(load);
  std::string filtered;
  if (filter) {
    filtered = filter_printables(raw);
    raw = filtered;
  }
  if (raw.size() > longest_line) {
    if (lines_used + pieces_of(raw) - 1 > max_lines) {
      load.full = true;
      return false;
    }
    text_width = 79;
    // Piece after piece, as wrap_long_line breaks it.
    while (raw.size() > longest_line) {
      size_t keep, next;
      break_point(raw, keep, next);
      text_lines.append(lines_used++, raw.substr(0, keep));
      raw.remove_prefix(next);
    }
  } else {
    text_width = std::max(text_width, static_cast<int32_t>(raw.size()));
  }
  text_lines.append(lines_used, raw);
  ++lines_used;
  return true;
}

// Lines of a UTF-8 file from mark k on, a run at a time: the run's bytes are
// decoded where they lie (the lines after it keep their places), then each
// line is found again by its line end and stored. False when a line could
// not be stored.
bool split_decoded_run(Load& load, size_t end, size_t& k) {
  char* const block = load.image.data();
  const std::span<const uint32_t> marks = load.marks;
  const auto place = [&](size_t mark) { return head_room + (marks[mark] & ~needs_work); };
  // As many lines as may still be stored (a long line's pieces may stop it
  // sooner: then the load ends there).
  const size_t room = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(load.limit - lines_used), kept_batch));
  size_t last = k;
  while (last + 1 < marks.size() && last + 1 - k < room && place(last + 1) < end) ++last;
  const size_t from = load.line_start;
  const size_t stop = from + platform::decode_utf8_cp437(block + from, place(last) + 1 - from);
  size_t start = from;
  for (; k <= last && !reached(load); ++k) {
    size_t lf = start;
    for (;;) {
      const void* found = std::memchr(block + lf, '\n', stop - lf);
      if (found == nullptr) return false;  // never so: decoding keeps every line end
      lf = static_cast<size_t>(static_cast<const char*>(found) - block);
      if (load.unix_ends || (lf > start && block[lf - 1] == '\r')) break;
      ++lf;  // an LF inside a DOS line
    }
    load.last_lf = place(k);
    if (!store_line(load, block + start, lf + 1 - load.end_length - start, true)) return false;
    load.line_start = place(k) + 1;  // where the next line lies in the block as read
    start = lf + 1;
  }
  return true;
}

// Stores the lines of the block whose LF lies before `end`, until the limit
// is reached. Lines kept as they lie are taken a run at a time, without
// looking at their bytes: the reader did.
void split_to(Load& load, size_t end) {
  char* const block = load.image.data();
  const std::span<const uint32_t> marks = load.marks;
  const size_t end_length = load.end_length;
  size_t k = load.next_mark;
  while (k < marks.size() && !reached(load)) {
    size_t lf = head_room + (marks[k] & ~needs_work);
    if (lf >= end) break;
    if (load.decode && load.long_line.empty()) {
      if (!split_decoded_run(load, end, k)) break;
      continue;
    }
    if ((marks[k] & needs_work) != 0) {
      load.last_lf = lf;
      if (!load.long_line.empty()) {
        // The end of a line begun blocks before (a DOS line's CR may be the
        // last byte kept aside).
        std::string line = load.long_line;
        line.append(block + load.line_start, lf + 1 - load.line_start);
        line.resize(decoded(load, line.data(), line.size() - end_length));
        if (!store_line(load, line.data(), line.size(), false)) break;
        load.long_line.clear();
      } else if (!store_line(load, block + load.line_start, lf + 1 - end_length - load.line_start, true)) {
        break;
      }
      load.line_start = lf + 1;
      ++k;
      continue;
    }
    // A run of lines that need nothing but their records, made from the
    // marks alone.
    flush_kept(load);
    const size_t room = static_cast<size_t>(load.limit - lines_used);
    const size_t first = k;
    size_t start = load.line_start, n = 0;
    size_t width = static_cast<size_t>(text_width);
    for (;;) {
      width = std::max(width, lf + 1 - end_length - start);
      start = lf + 1;
      ++n;
      ++k;
      if (n == room || k == marks.size() || (marks[k] & needs_work) != 0) break;
      lf = head_room + marks[k];
      if (lf >= end) break;
    }
    text_lines.append_lines(lines_used, load.line_start, marks.subspan(first, n), head_room,
                            load.unix_ends ? "\n" : "\r\n");
    load.last_lf = start - 1;
    load.line_start = start;
    lines_used += static_cast<int32_t>(n);
    text_width = static_cast<int32_t>(width);
  }
  load.next_mark = k;
  load.pending_start = load.image_pos + static_cast<long long>(load.line_start) - static_cast<long long>(head_room) -
                       static_cast<long long>(load.long_line.size());
}

// The encoding of the load's file from `from` on; after a byte-order mark
// ASCII is UTF-8 too.
void find_encoding(Load& load, long long from, bool marked = false) {
  const platform::Utf8Scan scan = scan_file(load.path, from);
  load.encoding = scan.cp437_text() || (marked && scan.valid() && !scan.beyond_cp437()) ? Encoding::utf8
                  : scan.valid() && scan.beyond_cp437()                              ? Encoding::beyond
                                                                                     : Encoding::cp437;
}

// The block after the one being split: the line begun at the end of that
// one is copied in front of the file's bytes in it. False, with the reason in
// load.failure, when the block could not be read.
bool next_block(platform::ReadAhead& reader, size_t i, Load& load) {
  size_t got = 0;
  char* const block = reader.take(i, got, load.failure);
  if (block == nullptr) return false;
  flush_kept(load);  // their records are made in the block they lie in
  const std::span<char> old = load.image;
  size_t carried = load.filled - load.line_start;
  if (carried > head_room) {  // a long line: its start is kept aside
    load.long_line.append(old.data() + load.line_start, carried);
    carried = 0;
  }
  text_lines.close_image(load.filled);
  load.image = text_lines.open_image(block);
  load.image_pos = load.start + static_cast<long long>(i * reader.stride());
  load.line_start = head_room - carried;
  if (carried > 0) std::memcpy(load.image.data() + load.line_start, old.data() + (load.filled - carried), carried);
  load.filled = head_room + got;
  load.marks = reader.marks();
  uint32_t note = reader.note();
  if (load.marks.data() == nullptr) {  // no memory was left for the reader's marks
    load.own_marks.reset(new uint32_t[std::max<size_t>(got, 1)]);  // left uninitialised: only the marks made are touched
    const size_t count = mark_pairs(load.printables, load.unix_ends, i, load.image.data() + head_room, got,
                                    load.own_marks.get(), note);
    load.marks = std::span<const uint32_t>(load.own_marks.get(), count);
  }
  load.bad_chunk = note & ~high_bytes;
  // The first byte of 128 or more: the rest of the file says how to take it
  // (all before it was ASCII).
  if ((note & high_bytes) != 0 && load.encoding == Encoding::unknown) find_encoding(load, load.image_pos);
  load.decode = load.encoding == Encoding::utf8;
  load.next_mark = 0;
  return true;
}

// What the load may still use from `pos` on: every complete chunk ends a
// line, so the limit is reached within one chunk a line still allowed.
void allow_reading(platform::ReadAhead& reader, const Load& load, size_t block, long long pos) {
  const long long lines_left = std::max<long long>(load.limit - lines_used, 0);
  const long long needed = pos + (lines_left + 2) * static_cast<long long>(chunk_size);
  const long long blocks_needed = needed / static_cast<long long>(reader.stride()) + 1;
  reader.allow(static_cast<size_t>(std::min<long long>(blocks_needed, static_cast<long long>(block + 1 + blocks_ahead))));
}

// The chunks first .. first + count - 1 of the load, all in the block being
// split, of total: each complete one must hold a pair's LF. They are split
// a run of chunks at a time, a run ending where the percentage shown
// changes; the split stops as soon as the limit is reached.
ChunksEnd split_chunks(Load& load, long long first, long long count, long long total) {
  const long long bad = load.bad_chunk == every_chunk ? first + count : first + load.bad_chunk;
  for (long long c = first; c < first + count && !reached(load);) {
    if (c == bad) return ChunksEnd::unpaired;
    // The first chunk after which a higher percentage is shown.
    const long long change = std::max(c, (static_cast<long long>(progress_percent + 1) * total + 99) / 100 - 1);
    const long long last = std::min({change, first + count - 1, bad - 1});
    split_to(load, std::min(load.filled, head_room + static_cast<size_t>(last + 1 - first) * chunk_size));
    // Stopped at the limit: the chunk of the pair it stopped at is the last one split.
    const long long done =
        reached(load) ? first + static_cast<long long>((load.last_lf - head_room) / chunk_size) : last;
    const int32_t percent = static_cast<int32_t>((done + 1) * 100 / total);
    // A new percentage is shown, and the program may end there: every line
    // counted has its record by then.
    if (percent != progress_percent) flush_kept(load);
    progress_percent = percent;
    show_progress();
    c = last + 1;
  }
  return ChunksEnd::read;
}

// The blocks, each split into lines, then a final line without CR LF.
ChunksEnd read_chunks_into_image(platform::ReadAhead& reader, Load& load, long long size) {
  const long long total = (size + static_cast<long long>(chunk_size) - 1) / static_cast<long long>(chunk_size);
  const long long per_block = static_cast<long long>(reader.stride() / chunk_size);
  for (size_t i = 0; i < reader.count() && !reached(load); ++i) {
    const long long first = static_cast<long long>(i) * per_block;
    allow_reading(reader, load, i, first * static_cast<long long>(chunk_size));
    if (!next_block(reader, i, load)) return ChunksEnd::failed;
    const ChunksEnd end = split_chunks(load, first, std::min(per_block, total - first), total);
    if (end != ChunksEnd::read) return end;
  }
  if (!reached(load) && (load.line_start < load.filled || !load.long_line.empty())) {
    const size_t rest = load.filled - load.line_start;
    bool stored = false;
    if (load.long_line.empty()) {
      char* const last = load.image.data() + load.line_start;
      stored = store_line(load, last, decoded(load, last, rest), true);
    } else {
      std::string line = load.long_line;
      line.append(load.image.data() + load.line_start, rest);
      line.resize(decoded(load, line.data(), line.size()));
      stored = store_line(load, line.data(), line.size(), false);
      if (stored) load.long_line.clear();
    }
    if (stored) {
      load.pending_start = load.image_pos + static_cast<long long>(load.filled - head_room);
      load.unended_last = true;
    }
    flush_kept(load);
  }
  return ChunksEnd::read;
}

// The whole load; the block being filled is ended on every way out (the
// program may be ended from inside the progress window).
ChunksEnd read_chunks(platform::InputFile& file, Load& load, long long start, long long size) {
  // Its readers are stopped on the way out, by return or exception; should
  // the program end from inside the progress window, they only finish the
  // blocks of their own they are reading.
  const bool printables = load.printables;
  platform::ReadAhead reader(file, start, size, LineStore::image_bytes, head_room, platform::reader_threads(),
                             [printables, unix_ends = load.unix_ends](size_t block, const char* bytes, size_t n,
                                                                     uint32_t* marks, uint32_t& note) {
                               return mark_pairs(printables, unix_ends, block, bytes, n, marks, note);
                             });
  load.start = start;
  load.kept.reserve(kept_batch);
  try {
    const ChunksEnd end = read_chunks_into_image(reader, load, size);
    flush_kept(load);
    text_lines.close_image(load.filled);
    return end;
  } catch (...) {
    flush_kept(load);
    text_lines.close_image(load.filled);
    throw;
  }
}

// The merged lines first_new_line .. lines_used - 1 are put in front of
// the cursor line, in their order; the lines from the cursor line on move
// down by their number.
void place_merged_lines(int32_t first_new_line) {
  const int32_t count = lines_used - first_new_line;
  if (count <= 0) return;
  std::vector<std::string> merged;
  merged.reserve(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) merged.push_back(text_lines.get(first_new_line + k));
  for (int32_t i = first_new_line - 1; i >= cur_line; --i) text_lines.set(i + count, text_lines.get(i));
  for (int32_t k = 0; k < count; ++k) text_lines.set(cur_line + k, merged[static_cast<size_t>(k)]);
}

void set_pointer(bool& busy, bool want_busy) {
  if (busy == want_busy) return;
  busy = want_busy;
  platform::set_pointer_shape(busy ? platform::pointer_busy : platform::pointer_arrow);
}

// The questions before a load: clear or merge, or "more of" the file that
// did not fit, and the file to read. False when the user gave up.
bool choose_what_to_load(std::string& saved_name, std::string& saved_dir) {
  if (cmdline_length != 0) {
    cmdline_length = 0;  // the start-up load: straight to the file
    return true;
  }
  if (text_present()) {
    if (resume_offset == 0) {
      int choice = show_alert(Sound::bell, 2, "||Clear all text first or|Merge at cursor position? ", 1,
                              "_Clear|_Merge|_Abort");
      if (choice == 3) return false;
      clear_on_read = choice == 1;
    } else {
      file_name = last_loaded_name;
      file_dir = last_loaded_dir;
      int choice = show_alert(Sound::attention, 2, "||Load new file or    |more of '" + file_name + "'? ", 1,
                              "_Old|_New|_Abort");
      if (choice == 3) return false;
      if (choice == 2) resume_offset = 0;
    }
  }
  if (resume_offset != 0) {
    // "more of": the file that stopped, wherever the current name points now.
    file_name = last_loaded_name;
    file_dir = last_loaded_dir;
    return true;
  }
  const bool merging = !clear_on_read;
  saved_name = file_name;
  saved_dir = file_dir;
  if (!choose_file(title_text + " - " + (clear_on_read ? "Read" : "Merge"))) return false;
  if (!platform::path_exists(file_dir + file_name)) {
    show_alert(Sound::bell, 3, "||Read/Merge aborted or |'" + file_name + "' not found! ", 1, "_OK!");
    if (merging) {
      file_name = saved_name;
      file_dir = saved_dir;
    }
    return false;
  }
  return true;
}

// Opens the file and goes to where the load starts, before the text is
// touched, so that a file that cannot be read leaves the text as it was.
// size is what is left to read from start.
bool open_at_start(platform::InputFile& file, long long& start, long long& size, platform::FileError& error) {
  if (!platform::open_input(file_dir + file_name, file, error)) return false;
  size = file.size;
  start = 0;
  if (resume_offset == 0) return true;
  start = resume_offset - 1;
  size = size - resume_offset + 1;
  if (size < 0 || !platform::seek_input(file, start, error)) {
    error = {platform::error_input_past_end, "Input past end of file"};
    return false;
  }
  return true;
}

// The file's form from its start: its line ends (a file without one is
// read the same either way), and for a file with a byte-order mark its
// encoding at once: a mark that starts UTF-8 code page 437 holds is left out.
void find_form(Load& load, const FileStart& head, long long& start, long long& size) {
  load.unix_ends = head.ends_found && head.unix_ends;
  load.end_length = load.unix_ends ? 1 : 2;
  if (!head.bom) return;
  const long long after_mark = static_cast<long long>(utf8_bom.size());
  find_encoding(load, std::max(start, after_mark), true);
  if (load.encoding == Encoding::utf8 && start == 0) {
    start = after_mark;
    size -= after_mark;
  }
}

// The form a text takes from the file read into it.
void take_form(const Load& load, const FileStart& head) {
  const TextForm otherwise = default_form();
  text_form.unix_ends = head.ends_found ? head.unix_ends : otherwise.unix_ends;
  text_form.utf8 = load.encoding == Encoding::utf8;
  text_form.bom = head.bom && text_form.utf8;
  text_form.final_end = !load.unended_last;
}

// Clears the text or opens the merge after its last line, and asks All or
// Prints. The first line the file will fill.
int32_t begin_text(Load& load, long long start) {
  int32_t first_new_line = 0;
  if (clear_on_read) {
    reset_text();
  } else {
    ++lines_used;
    first_new_line = lines_used;
  }
  load_under_way = true;
  load.printables = show_alert(Sound::attention, 2, "||Show All CHR$ or |Printables only?", 1, "_All|_Prints") == 2;
  load.limit = static_cast<int32_t>(static_cast<long long>(max_lines) * 95 / 100);
  load.pending_start = start;
  return first_new_line;
}

void show_first_progress() {
  progress_text = (clear_on_read ? " Reading ... |" : " Merging ... |") + file_name + " ";
  progress_percent = 0;
  show_progress();
}

void load_all(platform::InputFile& file, Load& load, long long start, long long size, LoadEnd& end) {
  switch (read_chunks(file, load, start, size)) {
    case ChunksEnd::unpaired:
      end.cannot_load = true;
      break;
    case ChunksEnd::failed:
      end.failure = load.failure;
      break;
    case ChunksEnd::read:
      if (reached(load) && load.pending_start < start + size) {
        end.too_large = true;
      } else {
        end.complete = true;
      }
      break;
  }
}

// After the file: what a merge or a partial load tells, the offset to go
// on from, the merged lines into place, and the text closed again.
void end_text(const LoadEnd& end, const Load& load, bool merging, int32_t first_new_line,
              const std::string& shown_name) {
  if (merging && lines_used == first_new_line && (end.complete || end.too_large))
    show_alert(Sound::bell, 3, "||Nothing merged!!! ", 1, "OK!");
  if (end.too_large) {
    show_alert(Sound::bell, 1, "||'" + shown_name + "' too large! |Partially loaded with |5% left for buffer! ", 1,
               "OK!");
    // An offset past the 32-bit range cannot be continued.
    if (clear_on_read) resume_offset = load.pending_start < 0x7FFFFFFF ? static_cast<int32_t>(load.pending_start + 1) : 0;
  } else if (clear_on_read) {
    resume_offset = 0;  // complete, or stopped: nothing to continue
  }
  if (merging && lines_used < max_lines) place_merged_lines(first_new_line);
  text_lines.set(lines_used, "");  // the next free line holds nothing
  --lines_used;
  if (lines_used < 1) lines_used = 1;
  load_under_way = false;
}

void report_failure(const LoadEnd& end, const std::string& shown_name) {
  if (end.cannot_load) {
    show_alert(Sound::bell, 3, "||can not load |'" + shown_name + "'! ", 1, "_Abort");
    return;
  }
  if (end.failure.number == 0) return;
  int choice = show_alert(Sound::bell, 3, "Error #" + std::to_string(end.failure.number) + "|" + end.failure.message,
                          1, "_Cont|_Abort");
  if (choice == 2) {
    // The program ends at once; the text in memory is kept in its save file.
    emergency_save();
    platform::select_video_mode(platform::mode_text);
    platform::exit_program(0);
  }
}

}  // namespace

std::string filter_printables(std::string_view chunk) {
  std::string out;
  out.reserve(chunk.size());
  for (char c : chunk) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 9)
      out.append(8, ' ');
    else if (u < 32 && u != 13 && u != 10 && u != 12)
      out += ' ';
    else
      out += c;
  }
  return out;
}

void wrap_long_line() {
  int32_t line = lines_used;
  while (text_lines.length(line) > static_cast<int>(longest_line) && line < max_lines) {
    const std::string text = text_lines.get(line);
    size_t keep, next;
    break_point(text, keep, next);
    text_lines.set(line, std::string_view(text).substr(0, keep));
    text_lines.set(line + 1, std::string_view(text).substr(next));
    ++line;
    ++lines_used;
  }
}

void read_or_merge() {
  // A merge leaves the current file the current one.
  std::string saved_name = file_name, saved_dir = file_dir;
  if (!choose_what_to_load(saved_name, saved_dir)) return;
  const bool merging = !clear_on_read;

  last_loaded_name = file_name;
  last_loaded_dir = file_dir;
  const std::string shown_name = file_name;
  LoadEnd end;
  Load load;
  int32_t first_new_line = 0;
  bool busy = false;
  platform::InputFile file;
  long long start = 0, size = 0;
  // A file read into an empty text gives it its form; a merged one takes
  // on the text's.
  const bool takes_form = clear_on_read || !text_present();
  FileStart head;
  bool from_file_start = false;  // the whole file, not "more of" it
  if (open_at_start(file, start, size, end.failure)) {
    from_file_start = start == 0;
    load.path = file_dir + file_name;
    head = file_start(load.path);
    find_form(load, head, start, size);
    first_new_line = begin_text(load, start);
    end.started = true;
    set_pointer(busy, true);
    show_first_progress();
    load_all(file, load, start, size, end);
  }
  platform::close_input(file);
  set_pointer(busy, false);

  if (end.started) {
    if (takes_form) take_form(load, head);
    end_text(end, load, merging, first_new_line, shown_name);
    note_file_read(last_loaded_dir + last_loaded_name, from_file_start && end.complete, !merging);
    platform::remove_stale_temporaries(last_loaded_dir);
    if (load.encoding == Encoding::beyond && (end.complete || end.too_large))
      show_alert(Sound::bell, 1,
                 "||'" + shown_name + "' holds characters|beyond code page 437:|they are shown as bytes. ", 1, "_OK!");
  }
  if (merging) {
    file_name = saved_name;
    file_dir = saved_dir;
  }
  if (clear_on_read && end.failure.number != 0) resume_offset = 0;  // a failed continuation is not tried again
  progress_shown = false;
  report_failure(end, shown_name);
}

}  // namespace vellux

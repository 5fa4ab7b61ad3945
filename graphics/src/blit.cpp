// Rectangle copies with an optional colour key, and single-pixel writes.
#include <cstdio>
#include <cstring>
#include <new>

#include "byte_moves.h"
#include "state.h"

namespace zorv {
namespace {

using namespace graph_status;

typedef uint32_t u32x4 __attribute__((vector_size(16)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));

// What one copy works on: both rectangles' top-left pixels and the pitches.
// Passed by value: a copy the loops own cannot alias the pixels they store,
// so its fields stay in registers instead of being read again after each
// store (by reference that read ran the pixel loops at half speed).
struct Copy {
  uint8_t* d;
  const uint8_t* s;
  long dp, sp;
  int width, height, bytes;
  // Both on one surface; with the destination after the source in memory the
  // walk goes backwards, so overlapping rectangles copy as memmove does.
  bool same, backward;
};

LONG add(int a, int b) { return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// Distinct surfaces, top to bottom: one move a row, or one for all when the
// rows lie end to end on both.
template <class Mover>
ZORV_INLINE_MOVE void copy_rows_forward(const Copy& c) {
  uint8_t* const d = c.d;
  const uint8_t* const s = c.s;
  const long dp = c.dp, sp = c.sp;
  const int height = c.height;
  const size_t row = static_cast<size_t>(c.width) * c.bytes;
  if (dp == sp && static_cast<size_t>(dp) == row) return Mover::move(d, s, row * height);
  for (int y = 0; y < height; ++y) Mover::move(d + y * dp, s + y * sp, row);
}

// By reference, where the call is not inlined: a Copy by value goes through
// the stack with a string move that costs more than a small sprite's copy.
#ifdef ZORV_HAVE_WIDE_MOVES
ZORV_AVX2_MOVES void copy_rows_wide(const Copy& c) { copy_rows_forward<moves::Wide>(c); }
#endif

bool wide_moves() { return moves::use_wide; }

void copy_rows(const Copy c) {
  size_t row = static_cast<size_t>(c.width) * c.bytes;
  if (c.backward) {
    for (int y = c.height - 1; y >= 0; --y) std::memmove(c.d + y * c.dp, c.s + y * c.sp, row);
  } else if (c.same) {
    for (int y = 0; y < c.height; ++y) std::memmove(c.d + y * c.dp, c.s + y * c.sp, row);
  } else {
#ifdef ZORV_HAVE_WIDE_MOVES
    if (wide_moves()) return copy_rows_wide(c);
#endif
    copy_rows_forward<moves::Plain>(c);
  }
}

uint32_t load16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The value a keyed copy compares with the key: the low 16 bits at 16 bits,
// the three colour bytes at 24 and 32 bits, as the layout places them.
template <int Bytes>
struct PixelValue {
  int rs = 16, gs = 8, bs = 0;  // the usual layout
  uint32_t operator()(const uint8_t* p) const {
    if (Bytes == 2) return load16(p);
    if (Bytes == 4) return load32(p) & 0xFFFFFFu;
    return ((static_cast<uint32_t>(p[2]) << rs) | (static_cast<uint32_t>(p[1]) << gs) |
            (static_cast<uint32_t>(p[0]) << bs)) &
           0xFFFFFFu;
  }
};

// The display's layout as a keyed copy reads it.
template <int Bytes>
PixelValue<Bytes> display_value() {
  return PixelValue<Bytes>{graph.layout.red_shift, graph.layout.green_shift, graph.layout.blue_shift};
}

// Pixel by pixel, writing only what differs from the key; the order makes an
// overlapping copy on one surface read every source pixel before it is written.
template <int Bytes>
void keyed_scalar(const Copy c, uint32_t key) {
  const PixelValue<Bytes> value = display_value<Bytes>();
  for (int i = 0; i < c.height; ++i) {
    int y = c.backward ? c.height - 1 - i : i;
    uint8_t* d = c.d + y * c.dp;
    const uint8_t* s = c.s + y * c.sp;
    for (int j = 0; j < c.width; ++j) {
      int x = c.backward ? c.width - 1 - j : j;
      if (value(s + x * Bytes) != key) std::memcpy(d + x * Bytes, s + x * Bytes, Bytes);
    }
  }
}

// Distinct surfaces: four (32-bit) or eight (16-bit) pixels at a time. A keyed
// lane gets its own destination value back, so the result is the scalar one.
void keyed32(const Copy c, uint32_t key) {
  if (c.same) return keyed_scalar<4>(c, key);
  const PixelValue<4> value;
  const u32x4 keys = {key, key, key, key};
  const u32x4 low = {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu};
  for (int y = 0; y < c.height; ++y) {
    uint8_t* d = c.d + y * c.dp;
    const uint8_t* s = c.s + y * c.sp;
    int x = 0;
    for (; x + 4 <= c.width; x += 4) {
      u32x4 sv, dv;
      std::memcpy(&sv, s + 4 * x, 16);
      std::memcpy(&dv, d + 4 * x, 16);
      u32x4 skip = reinterpret_cast<u32x4>((sv & low) == keys);
      dv = (sv & ~skip) | (dv & skip);
      std::memcpy(d + 4 * x, &dv, 16);
    }
    for (; x < c.width; ++x)
      if (value(s + 4 * x) != key) std::memcpy(d + 4 * x, s + 4 * x, 4);
  }
}

void keyed16(const Copy c, uint32_t key) {
  const uint16_t k = static_cast<uint16_t>(key);
  if (c.same) return keyed_scalar<2>(c, k);
  const PixelValue<2> value;
  const u16x8 keys = {k, k, k, k, k, k, k, k};
  for (int y = 0; y < c.height; ++y) {
    uint8_t* d = c.d + y * c.dp;
    const uint8_t* s = c.s + y * c.sp;
    int x = 0;
    for (; x + 8 <= c.width; x += 8) {
      u16x8 sv, dv;
      std::memcpy(&sv, s + 2 * x, 16);
      std::memcpy(&dv, d + 2 * x, 16);
      u16x8 skip = reinterpret_cast<u16x8>(sv == keys);
      dv = (sv & ~skip) | (dv & skip);
      std::memcpy(d + 2 * x, &dv, 16);
    }
    for (; x < c.width; ++x)
      if (value(s + 2 * x) != k) std::memcpy(d + 2 * x, s + 2 * x, 2);
  }
}

// Distinct surfaces, the usual layout: four pixels are three 32-bit words,
// taken apart and blended back without a branch.
void keyed24_words(const Copy c, uint32_t key) {
  const PixelValue<3> value;
  for (int y = 0; y < c.height; ++y) {
    uint8_t* d = c.d + y * c.dp;
    const uint8_t* s = c.s + y * c.sp;
    int x = 0;
    for (; x + 4 <= c.width; x += 4) {
      // Word by word, in and out: a 12-byte block through a stack array stalls on store forwarding.
      const uint32_t s0 = load32(s + 3 * x), s1 = load32(s + 3 * x + 4), s2 = load32(s + 3 * x + 8);
      const uint32_t p0 = s0 & 0xFFFFFFu, p1 = (s0 >> 24 | s1 << 8) & 0xFFFFFFu, p2 = (s1 >> 16 | s2 << 16) & 0xFFFFFFu,
                     p3 = s2 >> 8;
      const uint32_t m0 = p0 != key ? 0xFFFFFFu : 0, m1 = p1 != key ? 0xFFFFFFu : 0, m2 = p2 != key ? 0xFFFFFFu : 0,
                     m3 = p3 != key ? 0xFFFFFFu : 0;
      // Sprites come in runs: four key pixels leave the destination alone, four others copy whole.
      if ((m0 | m1 | m2 | m3) == 0) continue;
      if ((m0 & m1 & m2 & m3) != 0) {
        store32(d + 3 * x, s0);
        store32(d + 3 * x + 4, s1);
        store32(d + 3 * x + 8, s2);
        continue;
      }
      const uint32_t w0 = m0 | m1 << 24, w1 = m1 >> 8 | m2 << 16, w2 = m2 >> 16 | m3 << 8;
      store32(d + 3 * x, (s0 & w0) | (load32(d + 3 * x) & ~w0));
      store32(d + 3 * x + 4, (s1 & w1) | (load32(d + 3 * x + 4) & ~w1));
      store32(d + 3 * x + 8, (s2 & w2) | (load32(d + 3 * x + 8) & ~w2));
    }
    for (; x < c.width; ++x)
      if (value(s + 3 * x) != key) std::memcpy(d + 3 * x, s + 3 * x, 3);
  }
}

void keyed24(const Copy c, uint32_t key) {
  const PixelLayout& l = graph.layout;
  if (!c.same && l.red_shift == 16 && l.green_shift == 8 && l.blue_shift == 0) return keyed24_words(c, key);
  keyed_scalar<3>(c, key);
}

void copy(const Copy c, int colour_key) {
  if (c.width <= 0 || c.height <= 0) return;
  if (colour_key < 0) return copy_rows(c);
  uint32_t key = static_cast<uint32_t>(colour_key);
  switch (graph.depth) {
    case 16:
      return keyed16(c, key);
    case 24:
      return keyed24(c, key);
    case 32:
      return keyed32(c, key);
    default:
      return;  // no keyed copy at other depths
  }
}

// Past this many runs for the pixels of a rectangle a run copies too little
// to beat the pixel path: the table is kept, marked unusable.
size_t run_cap(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) / 8 + static_cast<size_t>(height);
}

// Reads the rectangle's runs and keeps their pixels, packed row after row.
template <int Bytes>
void build_runs(RunTable* t, const uint8_t* s, long sp, uint32_t key) {
  const PixelValue<Bytes> value = display_value<Bytes>();
  const size_t cap = 2 * run_cap(t->width, t->height);
  t->row_start.resize(static_cast<size_t>(t->height) + 1);
  t->row_pixels.resize(static_cast<size_t>(t->height) + 1);
  t->runs.clear();
  t->run_rows.clear();
  t->pixels.clear();
  t->usable = false;
  t->plan_pitch = -1;
  t->plan.clear();
  for (int y = 0; y < t->height; ++y) {
    t->row_start[y] = static_cast<uint32_t>(t->runs.size());
    t->row_pixels[y] = t->pixels.size();
    const uint8_t* row = s + y * sp;
    int x = 0;
    while (x < t->width) {
      while (x < t->width && value(row + x * Bytes) == key) ++x;
      if (x == t->width) break;
      const int begin = x;
      while (x < t->width && value(row + x * Bytes) != key) ++x;
      if (t->runs.size() == cap) return;
      t->runs.push_back(static_cast<uint32_t>(begin));
      t->runs.push_back(static_cast<uint32_t>(x));
      t->run_rows.push_back(static_cast<uint32_t>(y));
      t->pixels.insert(t->pixels.end(), row + begin * Bytes, row + x * Bytes);
    }
  }
  t->row_start[t->height] = static_cast<uint32_t>(t->runs.size());
  t->row_pixels[t->height] = t->pixels.size();
  t->usable = true;
}

// The moves of the whole table onto rows dp bytes apart, runs that meet
// there (as a row's last and the next row's first do where the rows lie end
// to end) merged into one: the packed pixels lie end to end too.
// Out of memory, the table has no plan (plan_pitch -1) and copies row by row.
template <int Bytes>
void make_plan(RunTable* t, long dp) noexcept {
  t->plan_pitch = -1;
  t->plan.clear();
  try {
    t->plan.reserve(t->runs.size() / 2);
  } catch (const std::bad_alloc&) {
    return;
  }
  const uint32_t* runs = t->runs.data();
  const uint32_t* row = t->run_rows.data();
  size_t from = 0;
  for (size_t i = 0; i < t->runs.size(); i += 2) {
    const size_t n = static_cast<size_t>(runs[i + 1] - runs[i]) * Bytes;
    const size_t to = static_cast<size_t>(row[i / 2]) * static_cast<size_t>(dp) + static_cast<size_t>(runs[i]) * Bytes;
    if (!t->plan.empty() && t->plan.back().to + t->plan.back().n == to)
      t->plan.back().n += n;
    else
      t->plan.push_back(RunTable::Move{to, from, n});
    from += n;
  }
  t->plan_pitch = dp;
}

// The whole table onto rows dp bytes apart, the usual sprite copy: a flat
// walk over its moves, made once per destination pitch. False when the plan
// cannot be had (no memory): the caller walks the runs instead.
template <int Bytes, class Mover>
ZORV_INLINE_MOVE bool copy_whole_table(RunTable& t, const Copy& c) {
  if (t.plan_pitch != c.dp) make_plan<Bytes>(&t, c.dp);
  if (t.plan_pitch != c.dp) return false;
  const uint8_t* p = t.pixels.data();
  uint8_t* d = c.d;
  for (const RunTable::Move& m : t.plan) Mover::move(d + m.to, p + m.from, m.n);
  return true;
}

// The table's runs that fall inside the copy, row by row, clipped to it.
template <int Bytes, class Mover>
ZORV_INLINE_MOVE void copy_clipped_runs(RunTable& t, const Copy& c, int left, int top) {
  const uint32_t* runs = t.runs.data();
  const uint32_t* start = t.row_start.data() + top;
  const uint32_t from = static_cast<uint32_t>(left), to = from + static_cast<uint32_t>(c.width);
  for (int y = 0; y < c.height; ++y) {
    uint8_t* d = c.d + y * c.dp;
    const uint8_t* p = t.pixels.data() + t.row_pixels[top + y];
    for (uint32_t i = start[y], end = start[y + 1]; i < end; i += 2) {
      const uint32_t run_from = runs[i], run_to = runs[i + 1];
      if (run_from >= to) break;
      if (run_to > from) {
        const uint32_t a = run_from > from ? run_from : from, b = run_to < to ? run_to : to;
        Mover::move(d + (a - from) * Bytes, p + (a - run_from) * Bytes, (b - a) * Bytes);
      }
      p += (run_to - run_from) * Bytes;
    }
  }
}

// The table's runs that fall inside the copy, from its packed pixels; c
// starts at (left, top) of the table's own rectangle. The source surface
// holds the same pixels, its generation being the table's.
template <int Bytes, class Mover>
ZORV_INLINE_MOVE void copy_runs(RunTable& t, const Copy& copy, int left, int top) {
  const Copy c = copy;
  const bool whole = left == 0 && top == 0 && c.width == t.width && c.height == t.height;
  if (whole && copy_whole_table<Bytes, Mover>(t, c)) return;
  copy_clipped_runs<Bytes, Mover>(t, c, left, top);
}

#ifdef ZORV_HAVE_WIDE_MOVES
template <int Bytes>
ZORV_AVX2_MOVES void copy_runs_wide(RunTable& t, const Copy& c, int left, int top) {
  copy_runs<Bytes, moves::Wide>(t, c, left, top);
}
#endif

template <int Bytes>
void copy_runs_here(RunTable& t, const Copy& c, int left, int top) {
#ifdef ZORV_HAVE_WIDE_MOVES
  if (wide_moves()) return copy_runs_wide<Bytes>(t, c, left, top);
#endif
  copy_runs<Bytes, moves::Plain>(t, c, left, top);
}

template <int Bytes>
void keyed_by_runs(RunTable* t, bool build, const Copy c, int colour_key, uint32_t key, int left, int top) {
  if (build) {
    try {
      build_runs<Bytes>(t, c.s, c.sp, key);
    } catch (const std::bad_alloc&) {
      t->usable = false;  // no memory for the table: the pixel path, until the surface changes
    }
  }
  if (t->usable) return copy_runs_here<Bytes>(*t, c, left, top);
  copy(c, colour_key);
}

// A keyed copy from the surface in slot src onto another surface, source
// rectangle sr. A table of the source's opaque runs is made at the second
// keyed copy from an unchanged surface and used until the surface is written,
// a new mode brings another depth or layout, or a copy needs another key or a
// rectangle outside the table's; a surface
// written between every copy keeps the pixel path and costs no table.
void keyed_from(int src, const Copy c, const RECT& sr, int colour_key) {
  SlotRuns& slot = graph.runs[src];
  const bool seen = slot.keyed_at == slot.generation + 1;
  slot.keyed_at = slot.generation + 1;
  const int depth = graph.depth;
  // At 16 bits only the key's low half takes part.
  const uint32_t key = static_cast<uint32_t>(colour_key) & (depth == 16 ? 0xFFFFu : 0xFFFFFFFFu);
  // Runs exist only where the pixel path copies: any other depth copies nothing.
  if (depth != 16 && depth != 24 && depth != 32) return copy(c, colour_key);
  RunTable* t = slot.table.get();
  const bool valid = t != nullptr && t->generation == slot.generation && t->key == key && t->depth == depth &&
                     t->layout == graph.layout && sr.left >= t->left && sr.top >= t->top &&
                     sr.right - t->left <= t->width && sr.bottom - t->top <= t->height;
  if (!valid && (!seen || c.width <= 0 || c.height <= 0)) return copy(c, colour_key);
  if (!valid) {
    if (!t) {
      slot.table.reset(new (std::nothrow) RunTable);
      t = slot.table.get();
      if (!t) return copy(c, colour_key);
    }
    t->generation = slot.generation;
    t->key = key;
    t->depth = depth;
    t->layout = graph.layout;
    t->left = sr.left;
    t->top = sr.top;
    t->width = c.width;
    t->height = c.height;
  }
  const int left = sr.left - t->left, top = sr.top - t->top;
  switch (depth) {
    case 16:
      return keyed_by_runs<2>(t, !valid, c, colour_key, key, left, top);
    case 24:
      return keyed_by_runs<3>(t, !valid, c, colour_key, key, left, top);
    case 32:
      return keyed_by_runs<4>(t, !valid, c, colour_key, key, left, top);
  }
}

// The record every lock is handed, zeroed but for its size: copied from
// here, as a few vector moves, where zeroing it in place took a string store
// that costs more than a small sprite's copy.
const DDSURFACEDESC kBlankDesc = sized_record<DDSURFACEDESC>();

bool inverted(const RECT& r) { return r.right < r.left || r.bottom < r.top; }

// "rectangle 620,460 32x32 on handle 0, the 640x480 back buffer".
struct Place {
  char text[128];
};
Place place_of(int handle, const RECT& r) {
  char surface[48];
  if (handle == 0)
    std::snprintf(surface, sizeof surface, "the %dx%d back buffer", graph.width, graph.height);
  else
    std::snprintf(surface, sizeof surface, "handle %d", handle);
  Place p;
  std::snprintf(p.text, sizeof p.text, "rectangle %ld,%ld %ldx%ld on %s", static_cast<long>(r.left),
                static_cast<long>(r.top), static_cast<long>(r.right) - r.left, static_cast<long>(r.bottom) - r.top,
                surface);
  return p;
}

// Where a refused rectangle leaves its surface, when it does:
// ": it ends at x 644 of 640, and blits are not clipped"; else empty.
struct Overrun {
  char text[96];
};
Overrun overrun_of(int handle, const RECT& r) {
  Overrun o{};
  long width = graph.width, height = graph.height;
  if (handle != 0) {
    DDSURFACEDESC desc = sized_record<DDSURFACEDESC>();
    if (FAILED(graph.slots[handle]->GetSurfaceDesc(&desc))) return o;
    width = static_cast<long>(desc.dwWidth);
    height = static_cast<long>(desc.dwHeight);
  }
  const long left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  if (left < 0)
    std::snprintf(o.text, sizeof o.text, ": it starts at x %ld, left of the surface", left);
  else if (top < 0)
    std::snprintf(o.text, sizeof o.text, ": it starts at y %ld, above the surface", top);
  else if (right > width)
    std::snprintf(o.text, sizeof o.text, ": it ends at x %ld of %ld", right, width);
  else if (bottom > height)
    std::snprintf(o.text, sizeof o.text, ": it ends at y %ld of %ld", bottom, height);
  else
    return o;
  std::strncat(o.text, ", and blits are not clipped", sizeof o.text - std::strlen(o.text) - 1);
  return o;
}

// The lock of a blit's rectangle failed: stored, and reported with the place
// (and, for a rectangle past its surface, the edge it crosses).
int lock_refused(const char* where, const char* role, int handle, const RECT& r, HRESULT hr) {
  store_error(hr);
  const Overrun past = hr == DDERR_INVALIDPARAMS || hr == DDERR_INVALIDRECT ? overrun_of(handle, r) : Overrun{};
  return fail(where, kSurfaceFailed, "Lock of the %s %s refused: %s%s", role, place_of(handle, r).text,
              ddraw_error(hr).text, past.text);
}

int rows_too_short(const char* where, int handle) {
  return fail(where, kBadHandle, "handle %d's rows are too short for %d-bit pixels: it was made at another depth",
              handle, graph.depth);
}

// A surface made at another display depth may hold fewer bytes per pixel than
// the depth's: its rows are then too short for the pixel code.
bool rows_hold(const DDSURFACEDESC& desc, int bytes) {
  return desc.lPitch >= 0 &&
         static_cast<uint64_t>(desc.dwWidth) * static_cast<uint64_t>(bytes) <= static_cast<uint64_t>(desc.lPitch);
}

// Source and destination on one surface: the platform grants one lock only,
// so lock the rectangle that covers both.
int copy_within(const char* where, int handle, const RECT& sr, const RECT& dr, int width, int height, int colour_key) {
  IDirectDrawSurface* surface = graph.slots[handle];
  // A rectangle that wrapped past the int range (or has a negative size) goes
  // to the lock as it is, to be refused; a cover of it would hide it.
  RECT lock_rect = inverted(dr) ? dr : sr;
  if (!inverted(sr) && !inverted(dr)) {
    lock_rect.left = sr.left < dr.left ? sr.left : dr.left;
    lock_rect.top = sr.top < dr.top ? sr.top : dr.top;
    lock_rect.right = sr.right > dr.right ? sr.right : dr.right;
    lock_rect.bottom = sr.bottom > dr.bottom ? sr.bottom : dr.bottom;
  }
  DDSURFACEDESC desc = kBlankDesc;
  HRESULT hr = surface->Lock(&lock_rect, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (FAILED(hr)) return lock_refused(where, "cover of source and destination", handle, lock_rect, hr);
  const int b = graph.depth / 8;
  if (!rows_hold(desc, b)) {
    surface->Unlock(nullptr);
    return rows_too_short(where, handle);
  }
  uint8_t* base = static_cast<uint8_t*>(desc.lpSurface);
  Copy c;
  c.dp = c.sp = desc.lPitch;
  c.d = base + (static_cast<long>(dr.top) - lock_rect.top) * c.dp + (static_cast<long>(dr.left) - lock_rect.left) * b;
  c.s = base + (static_cast<long>(sr.top) - lock_rect.top) * c.sp + (static_cast<long>(sr.left) - lock_rect.left) * b;
  c.width = width;
  c.height = height;
  c.bytes = b;
  c.same = true;
  c.backward = dr.top > sr.top || (dr.top == sr.top && dr.left > sr.left);
  surface_written(handle);
  copy(c, colour_key);
  surface->Unlock(nullptr);
  return kDone;
}

// Both blits: a copy between two surfaces, reported under the export's name.
int blit_between(const char* where, int src, int dst, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
                 int colour_key) {
  if (int status = check_handle(where, "source", src)) return status;
  if (int status = check_handle(where, "destination", dst)) return status;
  IDirectDrawSurface* source = graph.slots[src];
  IDirectDrawSurface* dest = graph.slots[dst];
  if (width == 0 || height == 0) return kDone;

  RECT dr{dst_x, dst_y, add(dst_x, width), add(dst_y, height)};
  RECT sr{src_x, src_y, add(src_x, width), add(src_y, height)};
  if (source == dest) return copy_within(where, dst, sr, dr, width, height, colour_key);

  DDSURFACEDESC dd = kBlankDesc;
  HRESULT hr = dest->Lock(&dr, &dd, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (FAILED(hr)) return lock_refused(where, "destination", dst, dr, hr);
  DDSURFACEDESC sd = kBlankDesc;
  hr = source->Lock(&sr, &sd, DDLOCK_READONLY, nullptr);
  if (FAILED(hr)) {
    dest->Unlock(nullptr);
    return lock_refused(where, "source", src, sr, hr);
  }
  if (!rows_hold(dd, graph.depth / 8) || !rows_hold(sd, graph.depth / 8)) {
    source->Unlock(nullptr);
    dest->Unlock(nullptr);
    return rows_too_short(where, rows_hold(dd, graph.depth / 8) ? src : dst);
  }
  Copy c;
  c.d = static_cast<uint8_t*>(dd.lpSurface);
  c.s = static_cast<const uint8_t*>(sd.lpSurface);
  c.dp = dd.lPitch;
  c.sp = sd.lPitch;
  c.width = width;
  c.height = height;
  c.bytes = graph.depth / 8;
  c.same = c.backward = false;
  surface_written(dst);
  if (colour_key < 0)
    copy(c, colour_key);
  else
    keyed_from(src, c, sr, colour_key);
  source->Unlock(nullptr);
  dest->Unlock(nullptr);
  return kDone;
}

}  // namespace

bool moves::use_wide = moves::wide_available();

void forget_runs() {
  for (SlotRuns& r : graph.runs) r.table.reset();
}

extern "C" {

ZORVGRAPH_API int zorv_graph_virblit(int src, int dst, int src_x, int src_y, int width, int height, int dst_x,
                                     int dst_y, int colour_key) noexcept {
  return blit_between(__func__, src, dst, src_x, src_y, width, height, dst_x, dst_y, colour_key);
}

ZORVGRAPH_API int zorv_graph_blit(int src, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
                                  int colour_key) noexcept {
  return blit_between(__func__, src, 0, src_x, src_y, width, height, dst_x, dst_y, colour_key);
}

ZORVGRAPH_API int zorv_graph_setpixel(int handle, int x, int y, int value) noexcept {
  if (int status = check_handle(__func__, "the", handle)) return status;
  IDirectDrawSurface* surface = graph.slots[handle];
  DDSURFACEDESC desc = sized_record<DDSURFACEDESC>();
  HRESULT hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kSurfaceFailed, "Lock of handle %d refused: %s", handle, ddraw_error(hr).text);
  }
  // A pixel off the surface is the caller's mistake, not the platform's: -7,
  // the last error untouched.
  if (static_cast<uint32_t>(x) >= desc.dwWidth || static_cast<uint32_t>(y) >= desc.dwHeight) {
    surface->Unlock(nullptr);
    return fail(__func__, kBadHandle, "pixel %d,%d outside the %lux%lu surface of handle %d", x, y,
                static_cast<unsigned long>(desc.dwWidth), static_cast<unsigned long>(desc.dwHeight), handle);
  }
  if (!rows_hold(desc, graph.depth / 8)) {
    surface->Unlock(nullptr);
    return rows_too_short(__func__, handle);
  }
  uint8_t* p = static_cast<uint8_t*>(desc.lpSurface) + static_cast<long>(y) * desc.lPitch +
               static_cast<long>(x) * (graph.depth / 8);
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                      static_cast<uint8_t>(v >> 24)};
  switch (graph.depth) {
    case 16:
      std::memcpy(p, bytes, 2);
      break;
    case 24:
      std::memcpy(p, bytes, 3);
      break;
    case 32:
      std::memcpy(p, bytes, 4);
      break;
    default:
      break;
  }
  surface_written(handle);
  surface->Unlock(nullptr);
  return kDone;
}

}  // extern "C"
}  // namespace zorv

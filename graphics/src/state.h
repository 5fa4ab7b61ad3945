// The graphics library's process-wide state and the helpers its parts share.
#pragma once

#include <zorv_records.h>
#include <zorvgraph.h>
#include <zorvplat/ddraw.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "report.h"
#include "status.h"

namespace zorv {

constexpr int kSlotCount = 512;

struct PixelLayout {
  int red_bits, green_bits, blue_bits;
  int red_shift, green_shift, blue_shift;
};

inline bool operator==(const PixelLayout& a, const PixelLayout& b) {
  return a.red_bits == b.red_bits && a.green_bits == b.green_bits && a.blue_bits == b.blue_bits &&
         a.red_shift == b.red_shift && a.green_shift == b.green_shift && a.blue_shift == b.blue_shift;
}

// The opaque runs of one source rectangle under one key and their pixels,
// made by a keyed copy and good while its surface's write generation stays
// where it was and the display keeps the depth and layout it was read at: a
// kept surface's bytes mean other pixels after a new mode.
struct RunTable {
  uint64_t generation;
  uint32_t key;
  int depth;
  PixelLayout layout;
  int left, top, width, height;
  bool usable;                      // false: too fragmented, copies go pixel by pixel
  std::vector<uint32_t> row_start;  // height + 1 indices into runs
  std::vector<uint32_t> runs;       // pairs: first opaque column, one past the last, from left
  std::vector<uint32_t> run_rows;   // the row of each pair, for one flat walk over a whole copy
  std::vector<size_t> row_pixels;   // height + 1 offsets into pixels
  std::vector<uint8_t> pixels;      // the runs' pixels, packed
  // A whole-table copy's moves onto rows plan_pitch bytes apart (-1: none
  // yet): to from the rectangle's top-left, from into pixels, n bytes.
  struct Move {
    size_t to, from, n;
  };
  long plan_pitch;
  std::vector<Move> plan;
};

// What the keyed copy knows of the surface in one slot. Every export that
// writes a surface moves its generation.
struct SlotRuns {
  uint64_t generation;
  uint64_t keyed_at;  // the generation at the last keyed copy from it, plus one; 0: none yet
  std::unique_ptr<RunTable> table;
};

struct GraphState {
  int initialised;
  IDirectDraw* directdraw;
  IDirectDrawSurface* primary;
  IDirectDrawSurface* back_buffer;
  int width, height, depth;
  int last_error;
  IDirectDrawSurface* slots[kSlotCount];
  PixelLayout layout;
  SlotRuns runs[kSlotCount];
};

extern GraphState graph;

// Marks a slot handed out while no display mode was set: in use, no surface.
inline IDirectDrawSurface* placeholder() {
  return reinterpret_cast<IDirectDrawSurface*>(~static_cast<std::uintptr_t>(0));
}
inline bool holds_surface(IDirectDrawSurface* s) { return s != nullptr && s != placeholder(); }

inline void store_error(HRESULT hr) { graph.last_error = -static_cast<int>(static_cast<uint32_t>(hr) & 0xFFFFu); }

// Called by every export that writes the surface in a slot (or puts a new one there).
inline void surface_written(int handle) { ++graph.runs[handle].generation; }
void forget_runs();

int find_free_slot();
// 0 when the library is initialised and handle names a surface, else the
// code (not initialised, bad handle), reported for where. The test of a good
// handle is inline: every blit makes two.
int handle_refused(const char* where, const char* role, int handle);
inline int check_handle(const char* where, const char* role, int handle) {
  if (graph.initialised && static_cast<unsigned>(handle) < static_cast<unsigned>(kSlotCount) &&
      holds_surface(graph.slots[handle]))
    return 0;
  return handle_refused(where, role, handle);
}
HRESULT clear_surface(IDirectDrawSurface* surface, DWORD colour, int width, int height);
int derive_pixel_layout();

// The narrowing rule: an 8-bit channel value to a field of bits bits, unmasked.
inline uint32_t narrow(uint32_t v, int bits) { return bits >= 8 ? v : v >> (8 - bits); }
// The widening rule: a bits-bit field to an 8-bit channel value.
inline uint32_t widen(uint32_t v, int bits) { return bits >= 8 ? v & 0xFFu : (v << (8 - bits)) & 0xFFu; }

}  // namespace zorv

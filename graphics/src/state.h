// The graphics library's process-wide state and the helpers its parts share.
#pragma once

#include <zorv_records.h>
#include <zorvgraph.h>
#include <zorvplat/ddraw.h>

#include <cstdint>

#include "report.h"
#include "status.h"

namespace zorv {

constexpr int kSlotCount = 512;

struct PixelLayout {
  int red_bits, green_bits, blue_bits;
  int red_shift, green_shift, blue_shift;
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
};

extern GraphState graph;

// Marks a slot handed out while no display mode was set: in use, no surface.
inline IDirectDrawSurface* placeholder() {
  return reinterpret_cast<IDirectDrawSurface*>(~static_cast<std::uintptr_t>(0));
}
inline bool holds_surface(IDirectDrawSurface* s) { return s != nullptr && s != placeholder(); }

inline void store_error(HRESULT hr) { graph.last_error = -static_cast<int>(static_cast<uint32_t>(hr) & 0xFFFFu); }

int find_free_slot();
// 0 when the library is initialised and handle names a surface, else the
// code (not initialised, bad handle), reported for where.
int check_handle(const char* where, const char* role, int handle);
HRESULT clear_surface(IDirectDrawSurface* surface, DWORD colour, int width, int height);
int derive_pixel_layout();

// The narrowing rule: an 8-bit channel value to a field of bits bits, unmasked.
inline uint32_t narrow(uint32_t v, int bits) { return bits >= 8 ? v : v >> (8 - bits); }
// The widening rule: a bits-bit field to an 8-bit channel value.
inline uint32_t widen(uint32_t v, int bits) { return bits >= 8 ? v & 0xFFu : (v << (8 - bits)) & 0xFFu; }

}  // namespace zorv

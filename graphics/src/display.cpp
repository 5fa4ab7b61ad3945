// Display device, display mode, the surface table, flipping and shutdown.
#include "state.h"

#ifdef _WIN32
// The SDK's sizes, 32-bit : 64-bit; pointer members widen and align what follows.
constexpr bool kWin64 = sizeof(void*) == 8;
// The 12 extra bytes at 64 bits come from the one pointer, lpSurface: it moves from offset 36 to
// 40, grows by 4 bytes, and the record's end is padded by 4 more, so 108 becomes 120.
static_assert(sizeof(DDSURFACEDESC) == (kWin64 ? 120 : 108), "DDSURFACEDESC");
static_assert(sizeof(DDBLTFX) == (kWin64 ? 128 : 100), "DDBLTFX");
// No pointer members, so one size serves both builds.
static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT");
#endif

namespace zorv {

using namespace graph_status;

// The one state that the display calls and the blits share. A depth of 0 means no display mode is
// in force, and slot 0 belongs to the back buffer.
GraphState graph;

// The search starts at 1 because slot 0 is the back buffer's. A placeholder is not null, so its
// slot counts as taken; -1 means the table is full.
int find_free_slot() {
  for (int i = 1; i < kSlotCount; ++i)
    if (graph.slots[i] == nullptr) return i;
  return -1;
}

// The range is tested before the table is indexed, and a free slot is told apart from a
// placeholder so that each gets its own message. Returns 0 for a handle that can be used.
int handle_refused(const char* where, const char* role, int handle) {
  if (!graph.initialised) return fail(where, kNotInitialised, "not initialised");
  if (handle < 0 || handle >= kSlotCount)
    return fail(where, kBadHandle, "%s handle %d outside 0..%d", role, handle, kSlotCount - 1);
  if (graph.slots[handle] == nullptr) return fail(where, kBadHandle, "%s handle %d is free", role, handle);
  if (!holds_surface(graph.slots[handle]))
    return fail(where, kBadHandle, "%s handle %d has no surface: it was made before any display mode", role, handle);
  return 0;
}

// A colour fill through Blt with no source surface. The colour goes in as a raw pixel value of the
// surface's own format, and the rectangle must lie within the surface.
HRESULT clear_surface(IDirectDrawSurface* surface, DWORD colour, int width, int height) {
  RECT rect{0, 0, width, height};
  DDBLTFX fx = sized_record<DDBLTFX>();
  fx.dwFillColor = colour;
  return surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

namespace {

// Releases the flipping chain; the back buffer's reference is the one slot 0 holds.
void release_chain() {
  // back_buffer is a second pointer to the same surface with no reference of its own, so it is
  // cleared below and not released.
  if (holds_surface(graph.slots[0])) graph.slots[0]->Release();
  graph.slots[0] = nullptr;
  graph.back_buffer = nullptr;
  if (graph.primary) graph.primary->Release();
  graph.primary = nullptr;
}

}  // namespace

extern "C" {

ZORVGRAPH_API int zorv_graph_init(zorv_window window) noexcept {
  if (graph.initialised) return fail(__func__, kAlreadyInitialised, "already initialised");
  for (auto& slot : graph.slots) slot = nullptr;
  // Without a window there is no DirectDraw object: set_mode refuses, the depth stays 0 and
  // create_virtual hands out placeholders only.
  if (window == nullptr) {
    graph.initialised = 1;
    return kDone;
  }
  IDirectDraw* dd = nullptr;
  HRESULT hr = DirectDrawCreate(nullptr, &dd, nullptr);
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kNoDirectDraw, "DirectDrawCreate refused: %s", ddraw_error(hr).text);
  }
  hr = dd->SetCooperativeLevel(reinterpret_cast<HWND>(window), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (FAILED(hr)) {
    store_error(hr);
    dd->Release();  // never used again; a later init creates a new one
    return fail(__func__, kNoDirectDraw, "SetCooperativeLevel, exclusive and full-screen, refused: %s",
                ddraw_error(hr).text);
  }
  // Stored only once both platform calls have succeeded, so a failed init leaves initialised at 0
  // and can be tried again.
  graph.directdraw = dd;
  graph.initialised = 1;
  return kDone;
}

ZORVGRAPH_API int zorv_graph_set_mode(int width, int height, int depth) noexcept {
  if (!graph.initialised) return fail(__func__, kNotInitialised, "not initialised");
  if (graph.directdraw == nullptr)
    return fail(__func__, kModeRefused, "initialised without a window: there is no display to switch");
  // Asked for before anything is released: a refused mode leaves the old chain, depth and size as
  // they were.
  HRESULT hr = graph.directdraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                static_cast<DWORD>(depth));
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kModeRefused, "the platform refused the mode %dx%dx%d: %s", width, height, depth,
                ddraw_error(hr).text);
  }
  // The new mode is accepted: the old chain goes before the new one is asked for.
  if (graph.primary) {
    release_chain();
    // Until the new chain is complete, a depth of 0 makes flip do nothing and create_virtual give
    // placeholders. Surfaces in the other slots stay, still in the format they were made with.
    graph.depth = 0;
  }

  DDSURFACEDESC desc = sized_record<DDSURFACEDESC>();
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  IDirectDrawSurface* primary = nullptr;
  hr = graph.directdraw->CreateSurface(&desc, &primary, nullptr);
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kSurfaceFailed, "CreateSurface of the primary surface with one back buffer refused: %s",
                ddraw_error(hr).text);
  }
  graph.primary = primary;

  DDSCAPS caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface* back = nullptr;
  // GetAttachedSurface adds a reference to the surface it returns; slot 0 takes it over below, and
  // release_chain or kill gives it back.
  hr = primary->GetAttachedSurface(&caps, &back);
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kSurfaceFailed, "GetAttachedSurface of the back buffer refused: %s", ddraw_error(hr).text);
  }
  graph.back_buffer = back;

  clear_surface(primary, 0, width, height);
  clear_surface(back, 0, width, height);
  graph.depth = depth;
  graph.width = width;
  graph.height = height;
  graph.slots[0] = back;
  // Handle 0 now names another surface, so runs read from the earlier one must not be used for it.
  surface_written(0);
  derive_pixel_layout();
  return kDone;
}

ZORVGRAPH_API int zorv_graph_create_virtual(int width, int height) noexcept {
  int h = find_free_slot();
  if (!graph.initialised) return fail(__func__, kNotInitialised, "not initialised");
  if (h < 0) return fail(__func__, kNoFreeSlot, "all %d surface handles are in use", kSlotCount - 1);
  if (graph.depth == 0) {
    // The placeholder keeps the handle taken, and a later set_mode does not turn it into a
    // surface: handle_refused goes on rejecting it.
    graph.slots[h] = placeholder();
    fail.warn(__func__,
              "no display mode is set yet: handle %d has no surface, so every blit of it fails; set the "
              "mode first",
              h);
    return h;
  }
  DDSURFACEDESC desc = sized_record<DDSURFACEDESC>();
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  // System memory surfaces are not lost as video memory ones can be, so flip has only the chain to
  // restore.
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* surface = nullptr;
  HRESULT hr = graph.directdraw->CreateSurface(&desc, &surface, nullptr);
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kSurfaceFailed, "CreateSurface of %dx%d refused: %s", width, height, ddraw_error(hr).text);
  }
  graph.slots[h] = surface;
  surface_written(h);
  // A new surface's memory holds no defined pixels until it is filled.
  clear_surface(surface, 0, width, height);
  return h;
}

ZORVGRAPH_API int zorv_graph_flip(void) noexcept {
  // Without a primary surface there is nothing to show, and nothing failed.
  if (!graph.initialised || graph.primary == nullptr || graph.depth == 0) return 0;
  // Marked before the flip and whatever its result; a flip that fails costs at most a new table of
  // runs.
  surface_written(0);  // the pages behind handle 0 swap, or are restored
  HRESULT r = graph.primary->Flip(nullptr, DDFLIP_WAIT);
  if (r == DD_OK) return r;
  if (r != DDERR_SURFACELOST) return fail(__func__, r, "Flip refused: %s", ddraw_error(r).text);
  // Restore gives back the memory, not the pixels, and the flip is not repeated: after DD_OK from
  // here the caller still has to draw the frame again.
  graph.primary->Restore();
  r = graph.back_buffer->Restore();
  if (r != DD_OK) return fail(__func__, r, "the pages were lost and Restore refused: %s", ddraw_error(r).text);
  return r;
}

ZORVGRAPH_API int zorv_graph_kill(void) noexcept {
  if (!graph.initialised || graph.depth == 0) return 0;
  for (auto& slot : graph.slots) {
    // Slot 0 is among these, so the back buffer's reference goes here and its pointer is only
    // cleared below.
    if (holds_surface(slot)) slot->Release();
    slot = nullptr;  // placeholders go too: the table is empty after a kill
  }
  forget_runs();
  graph.back_buffer = nullptr;
  if (graph.primary) {
    graph.primary->Release();
    graph.primary = nullptr;
  }
  int result = 0;
  if (graph.directdraw) {
    // Release returns the references still held, so 0 tells the caller that the DirectDraw object
    // is gone.
    result = static_cast<int>(graph.directdraw->Release());
    graph.directdraw = nullptr;
  }
  graph.initialised = 0;
  graph.width = graph.height = graph.depth = 0;
  return result;
}

ZORVGRAPH_API int zorv_graph_get_last_error(void) noexcept { return graph.last_error; }

}  // extern "C"
}  // namespace zorv

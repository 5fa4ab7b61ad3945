// The scripted DirectDraw and GDI behind zorvfake/ddraw.h.
#include <zorvfake/ddraw.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "ddraw_defaults.h"

namespace zorvfake {
namespace ddraw {
namespace {

using namespace winplat;

// Calls to DirectDraw and GDI are answered from memory and logged, so a test can check what was
// asked and in what order. A typical method records its call, then takes a result queued under its
// name, or else acts on the fake's own pixels and state. The log, queues, settings and surfaces
// are shared by the whole file and last until reset(), which a test needs between cases. Objects
// stay allocated after their last Release, so their pixels can still be examined.
std::vector<Call> recorded;
// Keyed by function name alone: a result queued for "Lock" goes to whichever surface is locked
// next.
std::map<std::string, std::deque<HRESULT>> queued;
DWORD reported_bits = 0;
// Extra bytes after each row, so code that takes the pitch for width times pixel size goes wrong
// visibly: 640 pixels at 16 bits give 640 * 2 + 4 = 1284.
long pitch_padding = 4;
unsigned char initial_byte = 0xEE;
DWORD mode_bpp = 0;
int dc_token;

// Takes the oldest result queued for the function. When it returns false, *hr is untouched, so
// callers set their default first. After two results queued for "Flip", the third Flip behaves
// normally.
bool take_queued(const std::string& function, HRESULT* hr) {
  auto it = queued.find(function);
  if (it == queued.end() || it->second.empty()) return false;
  *hr = it->second.front();
  it->second.pop_front();
  return true;
}

// The reference holds only until the next record(), which may move the vector's storage; a method
// must finish with it before anything else is recorded.
Call& record(const std::string& function, const std::string& object) {
  recorded.emplace_back();
  recorded.back().function = function;
  recorded.back().object = object;
  return recorded.back();
}

class FakeSurface;
// Surfaces are kept through pointers, so growth of the list does not move them and the addresses
// handed to callers stay good until reset().
std::vector<std::unique_ptr<FakeSurface>> surfaces;
int offscreen_count = 0, chain_count = 0;

class FakeSurface final : public SurfaceDefaults {
 public:
  FakeSurface(std::string name, DWORD width, DWORD height, DWORD bpp)
      : name_(std::move(name)), width_(width), height_(height), bytes_(bpp / 8 ? bpp / 8 : 1) {
    // Padding and initial byte are read here once; changing them later affects only surfaces made
    // afterwards.
    pitch_ = static_cast<long>(width) * bytes_ + pitch_padding;
    memory_.assign(static_cast<size_t>(pitch_) * height, initial_byte);
  }

  const std::string& name() const { return name_; }
  // A view into the surface's own buffer, not a copy. Flip hands that buffer to the other surface,
  // so take a new view after each flip.
  Pixels pixels() {
    Pixels p;
    p.data = memory_.data();
    p.pitch = pitch_;
    p.width = static_cast<int>(width_);
    p.height = static_cast<int>(height_);
    p.bytes = bytes_;
    return p;
  }
  void attach_back(FakeSurface* back) { back_ = back; }

  // Owned by the fake's list: the count is recorded, the surface stays.
  ULONG Release() override {
    const ULONG left = refs_.drop();
    record("Release", name_).result = static_cast<HRESULT>(left);
    // The last release of a primary also gives up the chain's reference on its back buffer. That
    // goes through drop_chain_ref(), which records nothing, so the log shows only the caller's own
    // releases.
    if (left == 0 && back_) {
      FakeSurface* back = back_;
      back_ = nullptr;
      back->drop_chain_ref();
    }
    return left;
  }
  void drop_chain_ref() { refs_.drop(); }
  bool live() const { return refs_.get() > 0; }

  HRESULT Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE source, LPRECT source_rect, DWORD flags, LPDDBLTFX fx) override {
    Call& c = record("Blt", name_);
    c.has_rect = dest_rect != nullptr;
    if (dest_rect) c.rect = *dest_rect;
    c.flags = flags;
    c.null_args = !source && !source_rect;
    if (fx) {
      c.record_size = fx->dwSize;
      c.fill_colour = fx->dwFillColor;
    }
    HRESULT hr = DD_OK;
    // Any queued result, DD_OK included, replaces the fill, and the pixels stay as they were.
    if (!take_queued("Blt", &hr) && fx && (flags & DDBLT_COLORFILL)) {
      RECT r = dest_rect ? *dest_rect : RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
      if (!inside(r)) {
        hr = DDERR_INVALIDRECT;
      } else {
        // Copies the colour's first bytes_ bytes as they lie in memory: on a little-endian machine
        // 0xF800 at 16 bits is written as 00 F8.
        for (LONG y = r.top; y < r.bottom; ++y)
          for (LONG x = r.left; x < r.right; ++x) std::memcpy(pixels().at(x, y), &fx->dwFillColor, bytes_);
      }
    }
    return c.result = hr;
  }

  HRESULT Flip(LPDIRECTDRAWSURFACE target, DWORD flags) override {
    Call& c = record("Flip", name_);
    c.flags = flags;
    c.null_args = target == nullptr;
    HRESULT hr = DD_OK;
    // Only the buffers change places. Both surfaces of a chain are made together with the same
    // size, depth and padding, so each one's pitch still fits.
    if (!take_queued("Flip", &hr) && back_) std::swap(memory_, back_->memory_);
    return c.result = hr;
  }

  HRESULT GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* attached) override {
    Call& c = record("GetAttachedSurface", name_);
    c.caps = caps ? caps->dwCaps : 0;
    HRESULT hr = DD_OK;
    if (!take_queued("GetAttachedSurface", &hr)) {
      if (!back_ || !caps || caps->dwCaps != DDSCAPS_BACKBUFFER) {
        hr = DDERR_NOTFOUND;
      } else {
        // This reference belongs to the caller, apart from the one the chain holds.
        back_->AddRef();
        *attached = back_;
      }
    }
    return c.result = hr;
  }

  HRESULT GetCaps(LPDDSCAPS) override { return DDERR_UNSUPPORTED; }

  HRESULT GetDC(HDC* dc) override {
    Call& c = record("GetDC", name_);
    HRESULT hr = DD_OK;
    if (!take_queued("GetDC", &hr)) *dc = fake_dc();
    return c.result = hr;
  }

  HRESULT ReleaseDC(HDC dc) override {
    Call& c = record("ReleaseDC", name_);
    c.pointer = dc;
    HRESULT hr = DD_OK;
    take_queued("ReleaseDC", &hr);
    return c.result = hr;
  }

  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override {
    Call& c = record("GetPixelFormat", name_);
    c.record_size = format ? format->dwSize : 0;
    HRESULT hr = DD_OK;
    // A test can make the surface claim another depth than the mode's. Only the bit count is
    // written; the other fields stay as the caller left them.
    if (!take_queued("GetPixelFormat", &hr)) format->dwRGBBitCount = reported_bits ? reported_bits : mode_bpp;
    return c.result = hr;
  }

  HRESULT GetSurfaceDesc(LPDDSURFACEDESC) override { return DDERR_UNSUPPORTED; }

  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override {
    Call& c = record("Lock", name_);
    c.has_rect = rect != nullptr;
    if (rect) c.rect = *rect;
    c.flags = flags;
    c.record_size = desc ? desc->dwSize : 0;
    c.null_args = event == nullptr;
    HRESULT hr = DD_OK;
    // Only a queued failure ends the call here. A queued DD_OK is used up and the lock goes on,
    // since the caller needs a real pixel pointer.
    if (take_queued("Lock", &hr) && hr != DD_OK) return c.result = hr;
    // No rectangle becomes an empty one at the origin, which passes inside() and yields the first
    // pixel.
    RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    if (locked_) {
      hr = DDERR_SURFACEBUSY;
    } else if (!inside(r)) {
      hr = DDERR_INVALIDPARAMS;
    } else {
      locked_ = true;
      desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
      desc->dwWidth = width_;
      desc->dwHeight = height_;
      desc->lPitch = pitch_;
      desc->lpSurface = pixels().at(r.left, r.top);
    }
    return c.result = hr;
  }

  HRESULT Restore() override {
    HRESULT hr = DD_OK;
    take_queued("Restore", &hr);
    return record("Restore", name_).result = hr;
  }

  HRESULT Unlock(LPVOID data) override {
    Call& c = record("Unlock", name_);
    c.pointer = data;
    HRESULT hr = DD_OK;
    // A queued result leaves locked_ alone, so after a scripted failure the surface still counts
    // as locked.
    if (!take_queued("Unlock", &hr)) {
      hr = locked_ ? DD_OK : DDERR_NOTLOCKED;
      locked_ = false;
    }
    return c.result = hr;
  }

 private:
  // Right and bottom are exclusive, so right may equal the width: 640 is allowed on a 640-pixel
  // surface. Empty rectangles pass too.
  bool inside(const RECT& r) const {
    return r.left >= 0 && r.top >= 0 && r.right >= r.left && r.bottom >= r.top &&
           static_cast<DWORD>(r.right) <= width_ && static_cast<DWORD>(r.bottom) <= height_;
  }

  std::string name_;
  DWORD width_, height_;
  int bytes_;
  long pitch_;
  std::vector<unsigned char> memory_;
  // Not owned: the surfaces list keeps the back buffer alive.
  FakeSurface* back_ = nullptr;
  bool locked_ = false;
};

FakeSurface* new_surface(const std::string& name, DWORD width, DWORD height) {
  surfaces.push_back(std::make_unique<FakeSurface>(name, width, height, mode_bpp ? mode_bpp : 32));
  return surfaces.back().get();
}

class FakeDirectDraw final : public DirectDrawDefaults {
 public:
  // Owned by the fake: the count is recorded, the object stays.
  ULONG Release() override {
    const ULONG left = refs_.drop();
    record("Release", "dd").result = static_cast<HRESULT>(left);
    return left;
  }
  void add_refs(ULONG n) { refs_.add(n); }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    Call& c = record("SetCooperativeLevel", "dd");
    c.window = window;
    c.flags = flags;
    HRESULT hr = DD_OK;
    take_queued("SetCooperativeLevel", &hr);
    return c.result = hr;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override {
    Call& c = record("SetDisplayMode", "dd");
    c.width = width;
    c.height = height;
    c.bpp = bpp;
    HRESULT hr = DD_OK;
    if (!take_queued("SetDisplayMode", &hr)) {
      // The mode changes only when no result was queued, so a scripted refusal leaves the previous
      // mode in force.
      mode_bpp = bpp;
      mode_width_ = width;
      mode_height_ = height;
    }
    return c.result = hr;
  }

  HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown* outer) override {
    Call& c = record("CreateSurface", "dd");
    // Fields are copied whether or not dwFlags marks them as set, so check c.flags before relying
    // on them.
    c.record_size = desc->dwSize;
    c.flags = desc->dwFlags;
    c.caps = desc->ddsCaps.dwCaps;
    c.width = desc->dwWidth;
    c.height = desc->dwHeight;
    c.back_buffers = desc->dwBackBufferCount;
    c.null_args = outer == nullptr;
    HRESULT hr = DD_OK;
    if (take_queued("CreateSurface", &hr)) return c.result = hr;
    if (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
      // The first chain is "primary" and "back", the second "primary2" and "back2". Each gets one
      // back buffer at the mode's size, whatever the description asks for.
      std::string suffix = ++chain_count == 1 ? "" : std::to_string(chain_count);
      FakeSurface* primary = new_surface("primary" + suffix, mode_width_, mode_height_);
      FakeSurface* back = new_surface("back" + suffix, mode_width_, mode_height_);
      primary->attach_back(back);
      *out = primary;
    } else {
      // Sides up to 65536 pass. The check comes before the counter moves, so a refused surface
      // uses up no number.
      if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 1u << 16 || desc->dwHeight > 1u << 16)
        return c.result = DDERR_INVALIDPARAMS;
      *out = new_surface("surface" + std::to_string(++offscreen_count), desc->dwWidth, desc->dwHeight);
    }
    return c.result = DD_OK;
  }

 private:
  // These return to 640 x 480 with each new object, while mode_bpp is shared and lasts until
  // reset().
  DWORD mode_width_ = 640, mode_height_ = 480;
};

std::unique_ptr<FakeDirectDraw> directdraw;

}  // namespace

// Destroys the surfaces and the DirectDraw object, so pointers obtained before it must not be used
// again.
void reset() {
  recorded.clear();
  queued.clear();
  surfaces.clear();
  directdraw.reset();
  reported_bits = 0;
  pitch_padding = 4;
  initial_byte = 0xEE;
  mode_bpp = 0;
  offscreen_count = chain_count = 0;
}
const std::vector<Call>& calls() { return recorded; }
// Gives entries such as "primary.Lock", or the bare function name for calls with no object, such
// as "TextOutA".
std::vector<std::string> trace() {
  std::vector<std::string> out;
  for (const Call& c : recorded) out.push_back(c.object.empty() ? c.function : c.object + "." + c.function);
  return out;
}
std::vector<Call> calls_of(const std::string& function) {
  std::vector<Call> out;
  for (const Call& c : recorded)
    if (c.function == function) out.push_back(c);
  return out;
}
// Forgets the log only; queued results, surfaces and settings stay.
void clear_calls() { recorded.clear(); }
void queue_result(const std::string& function, HRESULT hr) { queued[function].push_back(hr); }
void set_reported_bit_count(DWORD bits) { reported_bits = bits; }
void set_pitch_padding(long bytes) { pitch_padding = bytes; }
void set_initial_byte(unsigned char value) { initial_byte = value; }
// Finds released surfaces as well; an unknown name gives an empty Pixels.
Pixels surface_pixels(const std::string& object) {
  for (auto& s : surfaces)
    if (s->name() == object) return s->pixels();
  return Pixels{};
}
// Counts surfaces that still hold a reference, not the list's length, so a leaked one shows up
// here.
int live_surfaces() {
  int n = 0;
  for (const auto& s : surfaces) n += s->live();
  return n;
}
// Raises the count so that a later Release reports references left, as if someone else held the
// object.
void add_directdraw_refs(ULONG n) {
  if (directdraw) directdraw->add_refs(n);
}
// The token's address serves as the handle, the same for every surface; nothing is drawn through
// it.
HDC fake_dc() { return reinterpret_cast<HDC>(&dc_token); }

}  // namespace ddraw
}  // namespace zorvfake

namespace winplat {
using namespace zorvfake::ddraw;

HRESULT DirectDrawCreate(GUID* guid, LPDIRECTDRAW* dd, IUnknown* outer) {
  Call& c = record("DirectDrawCreate", "");
  c.null_args = guid == nullptr && outer == nullptr;
  HRESULT hr = DD_OK;
  if (take_queued("DirectDrawCreate", &hr)) return c.result = hr;
  // Replaces and destroys the object from an earlier create; the surfaces already made remain.
  directdraw = std::make_unique<FakeDirectDraw>();
  *dd = directdraw.get();
  return c.result = DD_OK;
}

namespace {
Call& record_gdi(const char* function, HDC dc) {
  Call& c = record(function, "");
  c.pointer = dc;
  return c;
}
}  // namespace

// The setters return fixed values as the previous setting, those of a fresh device context: white
// background, black text, opaque mode.
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  record_gdi("SetBkColor", dc).colour = colour;
  return 0xFFFFFF;
}
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  record_gdi("SetTextColor", dc).colour = colour;
  return 0;
}
UINT SetTextAlign(HDC dc, UINT align) {
  record_gdi("SetTextAlign", dc).align = align;
  return 0;
}
int SetBkMode(HDC dc, int mode) {
  record_gdi("SetBkMode", dc);
  return OPAQUE;
}
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  Call& c = record_gdi("TextOutA", dc);
  c.x = x;
  c.y = y;
  // The text is taken by length and needs no terminator. The check keeps a negative length from
  // turning into a huge size_t.
  if (text && length > 0) c.text.assign(text, static_cast<size_t>(length));
  return TRUE;
}

}  // namespace winplat

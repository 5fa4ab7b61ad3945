// Software DirectDraw: display modes, surfaces in system memory, locks,
// colour fills, page flips and device contexts. The front page goes to the
// display backend (display.h) on every flip and whenever it is drawn on.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "dc.h"
#include "ddraw_defaults.h"
#include "display.h"
#include "page_memory.h"

namespace winplat {
namespace {

constexpr DWORD kMaxSide = 16384;

// The stand-in's refusal of a mode, on the graphics area of the debug channel.
HRESULT refuse_mode(DWORD width, DWORD height, DWORD bpp, const char* cause) {
  char text[200];
  std::snprintf(text, sizeof text, "graphics: the DirectDraw stand-in refused the mode %lux%lux%lu: %s",
                static_cast<unsigned long>(width), static_cast<unsigned long>(height), static_cast<unsigned long>(bpp),
                cause);
  OutputDebugStringA(text);
  return DDERR_UNSUPPORTED;
}
constexpr uint64_t kMaxSurfaceBytes = 0x7FFFFFFFu;

// What the DirectDraw object and all its surfaces share; surfaces may outlive
// the object, as on the platform.
struct Display {
  std::unique_ptr<display::Backend> backend;
  DWORD width = 0, height = 0, bpp = 0;
  DWORD cooperative = 0;
  HWND window = nullptr;  // the exclusive level's window
  bool primary_exists = false;
  uint32_t palette[256];

  Display() {
    // 8 bits per pixel: red, green, blue in 3, 3 and 2 bits.
    for (int i = 0; i < 256; ++i) {
      uint32_t r = (i >> 5) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
      palette[i] = r << 16 | g << 8 | b;
    }
  }
};

void fill_pixel_format(DDPIXELFORMAT* pf, DWORD bpp) {
  std::memset(pf, 0, sizeof *pf);
  pf->dwSize = sizeof *pf;
  pf->dwRGBBitCount = bpp;
  if (bpp == 8) {
    pf->dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
  } else if (bpp == 16) {
    pf->dwFlags = DDPF_RGB;
    pf->dwRBitMask = 0xF800;
    pf->dwGBitMask = 0x07E0;
    pf->dwBBitMask = 0x001F;
  } else {
    pf->dwFlags = DDPF_RGB;
    pf->dwRBitMask = 0xFF0000;
    pf->dwGBitMask = 0x00FF00;
    pf->dwBBitMask = 0x0000FF;
  }
}

// A rectangle inside width x height; empty ones are allowed when empty_ok.
bool rect_inside(const RECT& r, DWORD width, DWORD height, bool empty_ok) {
  if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top) return false;
  if (static_cast<DWORD>(r.right) > width || static_cast<DWORD>(r.bottom) > height) return false;
  return empty_ok || (r.right > r.left && r.bottom > r.top);
}

// Pixel memory that reads as zeros. Large surfaces (2 MiB and more) take
// the pages of one released before when there is one: a fresh page costs a
// fault and a clearing by the system, far more than clearing a warm one.
// Smaller ones stay with calloc, where a 256 KiB copy between two
// page-aligned mappings ran memcpy at three quarters of its speed. Taken
// pages still hold their last surface's bytes and owe a clearing: settle()
// pays it before anything can see or keep a byte; discard() drops it when
// every pixel is about to be overwritten (a colour fill of the whole surface),
// clearing only the rows' filler.
class SurfaceMemory {
 public:
  explicit SurfaceMemory(size_t size) : size_(size) {
    if (size < kLarge) {
      mapping_.map = static_cast<unsigned char*>(std::calloc(size, 1));
      return;
    }
    const size_t pages = (size + 4095) & ~size_t{4095};
    mapping_ = take_kept_mapping(pages);
    if (mapping_.map) {
      owed_ = true;
      return;
    }
    void* p = ::mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) mapping_ = Mapping{static_cast<unsigned char*>(p), pages};
  }
  ~SurfaceMemory() {
    if (mapping_.size)
      keep_mapping(mapping_);
    else
      std::free(mapping_.map);
  }
  SurfaceMemory(const SurfaceMemory&) = delete;
  SurfaceMemory& operator=(const SurfaceMemory&) = delete;
  uint8_t* get() const { return mapping_.map; }

  void settle() {
    if (!owed_) return;
    std::memset(mapping_.map, 0, size_);
    owed_ = false;
  }
  // A fill of every pixel is about to write each row's first row_bytes: only
  // the filler past them to the pitch still owes its clearing (a mode of more
  // bytes a pixel reads it as pixels).
  void discard(size_t row_bytes, size_t pitch) {
    if (owed_ && row_bytes < pitch)
      for (size_t at = row_bytes; at < size_; at += pitch) std::memset(mapping_.map + at, 0, pitch - row_bytes);
    owed_ = false;
  }

 private:
  static constexpr size_t kLarge = size_t{2} << 20;
  size_t size_;
  Mapping mapping_;  // size 0: from calloc
  bool owed_ = false;
};

class Surface final : public SurfaceDefaults {
 public:
  Surface(std::shared_ptr<Display> display, DWORD caps, DWORD width, DWORD height, DWORD bpp, long pitch,
          uint8_t* pixels, std::unique_ptr<SurfaceMemory> pages)
      : display_(std::move(display)),
        caps_(caps),
        width_(width),
        height_(height),
        bpp_(bpp),
        pitch_(pitch),
        pixels_(pixels),
        pages_(std::move(pages)) {
    std::memset(&described_, 0, sizeof described_);
    described_.dwSize = sizeof described_;
    described_.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    described_.dwWidth = width_;
    described_.dwHeight = height_;
    described_.lPitch = pitch_;
    described_.ddsCaps.dwCaps = caps_;
    fill_pixel_format(&described_.ddpfPixelFormat, bpp_);
  }

  // Memory for width x height at bpp, rows rounded up to 8 bytes, zeroed;
  // null when the size is refused (result in *hr).
  static Surface* make(std::shared_ptr<Display> display, DWORD caps, DWORD width, DWORD height, DWORD bpp,
                       HRESULT* hr) {
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
      *hr = DDERR_INVALIDPARAMS;
      return nullptr;
    }
    const uint64_t pitch = (static_cast<uint64_t>(width) * (bpp / 8) + 7) / 8 * 8;
    if (pitch * height > kMaxSurfaceBytes) {
      *hr = DDERR_INVALIDPARAMS;
      return nullptr;
    }
    std::unique_ptr<SurfaceMemory> pages(new (std::nothrow) SurfaceMemory(pitch * height));
    uint8_t* pixels = pages ? pages->get() : nullptr;
    Surface* made = pixels ? new (std::nothrow) Surface(std::move(display), caps, width, height, bpp,
                                                        static_cast<long>(pitch), pixels, std::move(pages))
                           : nullptr;
    *hr = made ? DD_OK : DDERR_OUTOFMEMORY;
    return made;
  }

  void attach_back(Surface* back) {
    back_ = back;
    back->front_ = this;
  }

  HRESULT Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE source, LPRECT, DWORD flags, LPDDBLTFX fx) override {
    if (!(flags & DDBLT_COLORFILL) || source) return DDERR_UNSUPPORTED;
    if (!fx) return DDERR_INVALIDPARAMS;
    RECT r{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    if (dest_rect) {
      if (!rect_inside(*dest_rect, width_, height_, false)) return DDERR_INVALIDRECT;
      r = *dest_rect;
    }
    const int bytes = bpp_ / 8;
    if (covers(r))
      pages_->discard(static_cast<size_t>(width_) * bytes, static_cast<size_t>(pitch_));
    else
      pages_->settle();
    const uint32_t c = fx->dwFillColor;
    const uint8_t value[4] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                              static_cast<uint8_t>(c >> 24)};
    for (LONG y = r.top; y < r.bottom; ++y) {
      uint8_t* p = pixels_ + y * pitch_ + r.left * bytes;
      for (LONG x = r.left; x < r.right; ++x, p += bytes) std::memcpy(p, value, bytes);
    }
    if (is_primary()) present(false);
    return DD_OK;
  }

  HRESULT Flip(LPDIRECTDRAWSURFACE target, DWORD) override {
    if (!is_primary() || !back_) return DDERR_NOTFLIPPABLE;
    if (target && target != back_) return DDERR_INVALIDPARAMS;
    if (back_->locked_ || back_->dc_) return DDERR_SURFACEBUSY;
    std::swap(pixels_, back_->pixels_);
    std::swap(pages_, back_->pages_);
    present(true);
    return DD_OK;
  }

  HRESULT GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* attached) override {
    if (!caps || !attached) return DDERR_INVALIDPARAMS;
    if (!back_ || !(caps->dwCaps & DDSCAPS_BACKBUFFER) || (caps->dwCaps & ~back_->caps_)) return DDERR_NOTFOUND;
    back_->AddRef();
    *attached = back_;
    return DD_OK;
  }

  HRESULT GetCaps(LPDDSCAPS caps) override {
    if (!caps) return DDERR_INVALIDPARAMS;
    caps->dwCaps = caps_;
    return DD_OK;
  }

  HRESULT GetDC(HDC* dc) override {
    if (!dc) return DDERR_INVALIDPARAMS;
    if (dc_) return DDERR_DCALREADYCREATED;
    pages_->settle();
    dc_ = gdi::create_dc(
        gdi::Target{pixels_, pitch_, static_cast<int>(width_), static_cast<int>(height_), static_cast<int>(bpp_)});
    if (!dc_) return DDERR_OUTOFMEMORY;
    *dc = dc_;
    return DD_OK;
  }

  HRESULT ReleaseDC(HDC dc) override {
    if (!dc_ || dc != dc_) return DDERR_INVALIDPARAMS;
    gdi::delete_dc(dc_);
    dc_ = nullptr;
    if (is_primary()) present(false);
    return DD_OK;
  }

  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override {
    if (!format) return DDERR_INVALIDPARAMS;
    fill_pixel_format(format, bpp_);
    return DD_OK;
  }

  HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    describe(desc);
    return DD_OK;
  }

  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    // A held device context counts as a lock, as on the platform.
    if (locked_ || dc_) return DDERR_SURFACEBUSY;
    RECT r{0, 0, 0, 0};
    if (rect) {
      if (!rect_inside(*rect, width_, height_, true)) return DDERR_INVALIDPARAMS;
      r = *rect;
    }
    pages_->settle();
    describe(desc);
    desc->lpSurface = pixels_ + r.top * pitch_ + r.left * static_cast<long>(bpp_ / 8);
    locked_ = true;
    locked_for_writing_ = !(flags & DDLOCK_READONLY);
    return DD_OK;
  }

  HRESULT Restore() override { return DD_OK; }

  HRESULT Unlock(LPVOID) override {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    if (is_primary() && locked_for_writing_) present(false);
    return DD_OK;
  }

 private:
  ~Surface() {
    if (dc_) gdi::delete_dc(dc_);
    if (back_) {
      back_->front_ = nullptr;
      back_->Release();  // the chain's own reference
    }
    if (front_) front_->back_ = nullptr;
    if (caps_ & DDSCAPS_PRIMARYSURFACE) display_->primary_exists = false;
  }

  bool is_primary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  bool covers(const RECT& r) const {
    return r.left == 0 && r.top == 0 && static_cast<DWORD>(r.right) == width_ &&
           static_cast<DWORD>(r.bottom) == height_;
  }

  // The description never changes: made once, copied out by every lock.
  void describe(LPDDSURFACEDESC desc) const { *desc = described_; }

  // A backend that cannot get the memory to show a frame skips it: the
  // next flip or drawing shows the page again.
  void present(bool flip) {
    if (!display_->backend) return;
    pages_->settle();
    try {
      display_->backend->present(display::Frame{pixels_, pitch_, static_cast<int>(width_), static_cast<int>(height_),
                                                static_cast<int>(bpp_), display_->palette},
                                 flip);
    } catch (const std::bad_alloc&) {
    }
  }

  std::shared_ptr<Display> display_;
  DWORD caps_;
  DWORD width_, height_, bpp_;
  long pitch_;
  uint8_t* pixels_;
  std::unique_ptr<SurfaceMemory> pages_;  // where pixels_ lives, with its clearing owed or not
  Surface* back_ = nullptr;               // primary: the attached back buffer (one reference)
  Surface* front_ = nullptr;              // back buffer: its primary
  bool locked_ = false, locked_for_writing_ = false;
  HDC dc_ = nullptr;
  DDSURFACEDESC described_;
};

class DirectDraw final : public DirectDrawDefaults {
 public:
  explicit DirectDraw(std::unique_ptr<display::Backend> backend) : display_(std::make_shared<Display>()) {
    display_->backend = std::move(backend);
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    const bool exclusive = flags & DDSCL_EXCLUSIVE, fullscreen = flags & DDSCL_FULLSCREEN;
    if (exclusive != fullscreen || (exclusive && !window)) return DDERR_INVALIDPARAMS;
    display_->cooperative = flags;
    display_->window = exclusive ? window : nullptr;
    if (exclusive && display_->backend)
      if (const zorvwin_binding* bound = display::game_window(window)) display_->backend->use_window(window, *bound);
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override {
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
      return refuse_mode(width, height, bpp, "only 8, 16, 24 and 32 bits");
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
      return refuse_mode(width, height, bpp, "sides from 1 to 16384 only");
    if (display_->backend &&
        !display_->backend->set_mode(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bpp)))
      return refuse_mode(width, height, bpp, "the display backend could not show it");
    display_->width = width;
    display_->height = height;
    display_->bpp = bpp;
    // A game's own window covers the mode, as a full-screen window does.
    if (const zorvwin_binding* bound = display::game_window(display_->window))
      if (bound->set_client_size)
        bound->set_client_size(display_->window, static_cast<int>(width), static_cast<int>(height));
    return DD_OK;
  }

  HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown* outer) override {
    if (!desc || !out || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    if (outer) return CLASS_E_NOAGGREGATION;
    const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
    // Off-screen surfaces take the display's format; before any mode, 32 bits.
    const DWORD bpp = display_->bpp ? display_->bpp : 32;
    if ((desc->dwFlags & DDSD_PIXELFORMAT) && desc->ddpfPixelFormat.dwRGBBitCount != bpp)
      return DDERR_INVALIDPIXELFORMAT;
    HRESULT hr;
    if (caps & DDSCAPS_PRIMARYSURFACE) return create_primary(desc, caps, out);
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER)) return DDERR_INVALIDCAPS;
    Surface* s = Surface::make(display_, caps | DDSCAPS_SYSTEMMEMORY, desc->dwWidth, desc->dwHeight, bpp, &hr);
    if (s) *out = s;
    return hr;
  }

 private:
  ~DirectDraw() = default;

  HRESULT create_primary(LPDDSURFACEDESC desc, DWORD caps, LPDIRECTDRAWSURFACE* out) {
    if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (!(display_->cooperative & DDSCL_EXCLUSIVE) || display_->bpp == 0) return DDERR_NOEXCLUSIVEMODE;
    if (display_->primary_exists) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    const bool flipping = caps & DDSCAPS_FLIP;
    if (flipping) {
      if (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount == 0)
        return DDERR_INVALIDPARAMS;
      if (desc->dwBackBufferCount != 1) return DDERR_UNSUPPORTED;  // one back buffer only
    }
    const Display& d = *display_;
    HRESULT hr;
    Surface* primary = Surface::make(display_, caps | DDSCAPS_FRONTBUFFER, d.width, d.height, d.bpp, &hr);
    if (!primary) return hr;
    if (flipping) {
      Surface* back =
          Surface::make(display_, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX, d.width, d.height, d.bpp, &hr);
      if (!back) {
        primary->Release();
        return hr;
      }
      primary->attach_back(back);
    }
    display_->primary_exists = true;
    *out = primary;
    return DD_OK;
  }

  std::shared_ptr<Display> display_;
};

}  // namespace

HRESULT DirectDrawCreate(GUID*, LPDIRECTDRAW* dd, IUnknown* outer) {
  if (!dd) return DDERR_INVALIDPARAMS;
  *dd = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  try {
    auto backend = display::open_backend();
    if (!backend) return DDERR_NODIRECTDRAWHW;
    *dd = new DirectDraw(std::move(backend));
  } catch (const std::bad_alloc&) {
    return DDERR_OUTOFMEMORY;
  }
  return DD_OK;
}

}  // namespace winplat

// What DirectDraw and GDI answer (the rows of what was measured on the real
// platform), each behaviour stated as a plain check: the platform's own
// answers, and the software stand-in's on Linux.
#include <gtest/gtest.h>
#include <zorvplat/ddraw.h>
#include <zorvplat/gdi.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "zorv_test_support.h"
#include "zorv_wine.h"

#ifndef _WIN32
using namespace winplat;  // the stand-in's names; on Windows the SDK's are global
#endif

namespace {

HWND window() {
#ifdef _WIN32
  // The static makes the window on the first call and hands the same handle to every later one, so
  // all tests share one window. Nothing here destroys it.
  static HWND made = CreateWindowExA(0, "STATIC", "zplat_ddraw_tests", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
  return made;
#else
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));  // the stand-in never looks behind it
#endif
}

// Release returns the count after its own decrement, so taking a reference and giving it straight
// back reads the count unchanged: an object held twice goes to 3, then back to 2, and 2 is
// returned. The object must still be alive.
ULONG refs(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

// Gives each test its own DirectDraw object, already at the exclusive level. Surfaces from
// offscreen and filled belong to the fixture and are released in TearDown; those from chain belong
// to the test, which must release them itself.
class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    zorvtest::set_env("ZORV_VIDEO", "headless");
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  }
  void TearDown() override {
    // Surfaces go before the object, because Wine frees them along with it and a later Release
    // would touch freed memory. TearDown also runs when SetUp failed or the test released dd
    // itself, hence the null check.
    for (IDirectDrawSurface* s : held) s->Release();
    if (dd) dd->Release();
  }
  // The returned pointer is borrowed: held keeps the one reference. A test that releases the
  // surface itself must first take it out of held, or TearDown releases it a second time. A
  // refused size returns null and adds nothing to held.
  IDirectDrawSurface* offscreen(DWORD width, DWORD height, HRESULT* hr = nullptr) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    // No pixel format is asked for, so the surface takes that of the current display mode. This is
    // why tests call set_mode before they make surfaces.
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = width;
    d.dwHeight = height;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* s = nullptr;
    HRESULT r = dd->CreateSurface(&d, &s, nullptr);
    if (hr) *hr = r;
    if (s) held.push_back(s);
    return s;
  }
  // An off-screen surface filled with one colour.
  IDirectDrawSurface* filled(DWORD width, DWORD height, DWORD colour) {
    IDirectDrawSurface* s = offscreen(width, height);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // The colour is a raw value in the surface's own format, not an RGB triple. A repeated byte
    // such as 0x5A5A5A5A therefore gives the same bytes at every depth.
    fx.dwFillColor = colour;
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    return s;
  }
  // The flipping chain; the back buffer as GetAttachedSurface gives it.
  IDirectDrawSurface* chain(IDirectDrawSurface** back) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // One back buffer and the primary make two pages, so a second flip brings the first
    // arrangement back.
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* primary = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    // GetAttachedSurface adds a reference, so the caller owes a Release on the back buffer as well
    // as on the primary. Neither is put in held.
    EXPECT_EQ(primary->GetAttachedSurface(&caps, back), DD_OK);
    return primary;
  }
  // Locks all of the surface when r is null. The descriptor is meaningful only when the lock was
  // granted, and then the caller must call Unlock; after an expected refusal there is nothing to
  // undo.
  static DDSURFACEDESC lock(IDirectDrawSurface* s, RECT* r, HRESULT expected = DD_OK, DWORD flags = DDLOCK_WAIT) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(r, &d, flags, nullptr), expected);
    return d;
  }
  // Every pixel of a 32-bit surface, row after row, as a plain lock reads them.
  static std::vector<uint32_t> pixels32(IDirectDrawSurface* s) {
    DDSURFACEDESC d = lock(s, nullptr);
    std::vector<uint32_t> out(static_cast<size_t>(d.dwWidth) * d.dwHeight);
    // Rows are copied one by one because the pitch can be larger than the row: 63 pixels take 252
    // bytes but sit 256 apart. One copy of the whole block would carry the filler into the result
    // and shift the later rows.
    for (DWORD y = 0; y < d.dwHeight; ++y)
      std::memcpy(&out[y * d.dwWidth], static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, 4 * d.dwWidth);
    s->Unlock(nullptr);
    return out;
  }

  // The stand-in grants any size; Windows only the display's own, so there
  // the checks ask for the screen's size.
  HRESULT set_mode(DWORD bpp, DWORD width = 64, DWORD height = 48) {
#ifdef _WIN32
    (void)width;
    (void)height;
    return dd->SetDisplayMode(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), bpp);
#else
    return dd->SetDisplayMode(width, height, bpp);
#endif
  }
  // A row Wine answers differently is left out there; the case checks the
  // others and then reports itself skipped, with the reasons.
  bool left_out_under_wine(bool differs, const char* why) {
    // Both conditions must hold: a row that differs is still checked outside Wine, and a row that
    // agrees is still checked under it.
    if (!differs || !zorvtest::running_under_wine()) return false;
    // The search keeps a reason from being listed twice when several rows share it; different
    // reasons are joined with a semicolon.
    if (left_out.find(why) == std::string::npos) left_out += (left_out.empty() ? "" : "; ") + std::string(why);
    return true;
  }
  static constexpr const char* kNo24 = "Wine refuses a 24-bit display mode (E_NOTIMPL)";

  // Null once a test has released the object itself, which tells TearDown to leave it alone.
  IDirectDraw* dd = nullptr;
  std::vector<IDirectDrawSurface*> held;
  // Stays empty while no row was left out, so a test reads it after its last row to decide whether
  // to report a skip.
  std::string left_out;
};

TEST_F(Platform, ExclusiveLevelNeedsAWindow) {
  // SetUp has already taken the exclusive level with a real window, so these calls change the
  // level of a live object. Only the normal level does without a window.
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, 0x11), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
}

TEST_F(Platform, DisplayModesOfFourDepthsAndSane) {
  if (zorvtest::running_under_wine())
    GTEST_SKIP() << "Wine grants only the display's own sizes and refuses 24 bits per pixel";
  struct Mode {
    DWORD w, h, bpp;
    // The rows sit on both sides of each limit: a side of 1 or 16384 is granted, 0 or 16385 is
    // refused. 0xFFFFFFFF would be -1 if read as signed, so a signed comparison with the upper
    // limit alone would let it through.
    HRESULT hr;
  } modes[] = {{640, 480, 8, DD_OK},          {640, 480, 16, DD_OK},    {640, 480, 24, DD_OK},
               {640, 480, 32, DD_OK},         {1, 1, 32, DD_OK},        {16384, 16384, 16, DD_OK},
               {640, 480, 15, E_NOTIMPL},     {640, 480, 0, E_NOTIMPL}, {640, 480, 12, E_NOTIMPL},
               {0, 480, 32, E_NOTIMPL},       {640, 0, 32, E_NOTIMPL},  {16385, 480, 32, E_NOTIMPL},
               {0xFFFFFFFF, 1, 32, E_NOTIMPL}};
  for (const Mode& m : modes) EXPECT_EQ(dd->SetDisplayMode(m.w, m.h, m.bpp), m.hr) << m.w << "x" << m.h << "x" << m.bpp;
}

#ifndef _WIN32
// The stand-in's own lines: stderr, as ZORV_DEBUG asks.
TEST_F(Platform, RefusedModesSayWhyOnTheDebugChannel) {
  const struct {
    DWORD w, h, bpp;
    const char* said;
  } modes[] = {
      {640, 480, 12,
       "zorv: graphics: the DirectDraw stand-in refused the mode 640x480x12: only 8, 16, 24 and 32 bits\n"},
      {16385, 480, 32,
       "zorv: graphics: the DirectDraw stand-in refused the mode 16385x480x32: sides from 1 to 16384 "
       "only\n"},
      {640, 480, 32, ""},
  };
  // The variable belongs to the whole process, so it is removed again after the loop; otherwise
  // later tests would run with the debug channel on.
  setenv("ZORV_DEBUG", "graphics", 1);
  for (const auto& m : modes) {
    // Capturing anew for each row compares that row's output alone. The whole text must match, so
    // an extra line fails the row just as a missing one does.
    testing::internal::CaptureStderr();
    dd->SetDisplayMode(m.w, m.h, m.bpp);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), m.said);
  }
  unsetenv("ZORV_DEBUG");
}
#endif

TEST_F(Platform, PixelFormatsFollowTheDepth) {
  struct Format {
    // The masks give each channel's bits: at 16 bits red and blue have five each and green six.
    // The 8-bit format goes through a palette, so its masks are 0.
    DWORD bpp, flags, r, g, b;
  } formats[] = {{8, 0x60, 0, 0, 0},
                 {16, 0x40, 0xF800, 0x07E0, 0x001F},
                 {24, 0x40, 0xFF0000, 0xFF00, 0xFF},
                 {32, 0x40, 0xFF0000, 0xFF00, 0xFF}};
  for (const Format& f : formats) {
    if (left_out_under_wine(f.bpp == 24, kNo24)) continue;
    ASSERT_EQ(set_mode(f.bpp), DD_OK);
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* primary = chain(&back);
    // All three kinds of surface are made without naming a format, so each must report that of the
    // mode set just above.
    for (IDirectDrawSurface* s : {primary, back, offscreen(4, 4)}) {
      DDPIXELFORMAT pf{};
      pf.dwSize = sizeof pf;
      ASSERT_EQ(s->GetPixelFormat(&pf), DD_OK);
      EXPECT_EQ(pf.dwFlags, f.flags) << f.bpp;
      EXPECT_EQ(pf.dwRGBBitCount, f.bpp);
      EXPECT_EQ(pf.dwRBitMask, f.r);
      EXPECT_EQ(pf.dwGBitMask, f.g);
      EXPECT_EQ(pf.dwBBitMask, f.b);
      EXPECT_EQ(pf.dwRGBAlphaBitMask, 0u);
    }
    // The test's own reference to the back buffer goes first. The primary's count must then reach
    // 0, so that this chain is gone before the next row changes the mode and makes another.
    back->Release();
    EXPECT_EQ(primary->Release(), 0u);
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out << "; the other rows were checked";
}

TEST_F(Platform, OffscreenSizesThatCannotBeAreRefusedUnallocated) {
  ASSERT_EQ(set_mode(32), DD_OK);
  // Besides zero sides, the table holds sizes whose byte count overflows 32 bits: 0x80000000
  // pixels of 4 bytes wrap to 0, and so does 65536 times 65536. A check made on the wrapped
  // product would take them for tiny surfaces.
  const DWORD refused[][2] = {{0, 0},           {0, 16},          {10, 0},       {0x80000000u, 1},
                              {1, 0x80000000u}, {0xFFFFFFFFu, 1}, {65536, 65536}};
  for (const auto& s : refused) {
    HRESULT hr = DD_OK;
    EXPECT_EQ(offscreen(s[0], s[1], &hr), nullptr);
    EXPECT_EQ(hr, DDERR_INVALIDPARAMS) << s[0] << "x" << s[1];
  }
  IDirectDrawSurface* one = offscreen(1, 1);
  ASSERT_NE(one, nullptr);
  // The smallest size shows the rounding: one pixel needs 4 bytes, yet its row takes 8.
  DDSURFACEDESC d = lock(one, nullptr);
  EXPECT_EQ(d.lPitch, 8);  // rows are rounded up to 8 bytes
  one->Unlock(nullptr);
}

TEST_F(Platform, LockReportsTheRectanglesTopLeftAndTheWholeSurface) {
  for (DWORD bpp : {16u, 32u}) {
    ASSERT_EQ(set_mode(bpp), DD_OK);
    IDirectDrawSurface* s = offscreen(64, 64);
    DDSURFACEDESC whole = lock(s, nullptr);
    EXPECT_EQ(whole.lPitch, static_cast<LONG>(64 * bpp / 8));
    EXPECT_EQ(whole.dwWidth, 64u);
    EXPECT_EQ(whole.dwHeight, 64u);
    EXPECT_EQ(whole.dwFlags, 0x100Fu);
    // A new surface reads as zeros throughout. The loop runs over pitch times height, so any
    // filler at the row ends would be covered too.
    for (long i = 0; i < whole.lPitch * 64; ++i) ASSERT_EQ(static_cast<uint8_t*>(whole.lpSurface)[i], 0);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    RECT r{8, 4, 24, 12};
    DDSURFACEDESC part = lock(s, &r);
    // The pointer moves 4 rows down and 8 pixels in: 4 * 128 + 16 = 528 bytes at 16 bits, 4 * 256
    // + 32 = 1056 at 32. Measuring from the earlier lock's pointer also requires that the memory
    // stays put between locks.
    EXPECT_EQ(part.lpSurface, static_cast<uint8_t*>(whole.lpSurface) + 4 * whole.lPitch + 8 * bpp / 8);
    // The size is still that of the surface, not the rectangle's 16 by 8, so a caller must keep to
    // its own rectangle.
    EXPECT_EQ(part.dwWidth, 64u);
    EXPECT_EQ(part.lPitch, whole.lPitch);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  }
}

TEST_F(Platform, LockChecksItsRectangleAndRefusesASecondLock) {
  ASSERT_EQ(set_mode(32), DD_OK);
  IDirectDrawSurface* s = offscreen(64, 64);
  // The rectangles reach over an edge, lie wholly outside, start at a negative coordinate or have
  // their sides reversed. {0, 0, 65, 64} is too wide by a single pixel.
  RECT bad[] = {{60, 60, 70, 70}, {0, 0, 65, 64}, {70, 70, 80, 80}, {-4, 0, 4, 4}, {10, 0, 5, 4}, {0, 10, 4, 5}};
  for (RECT& r : bad) lock(s, &r, DDERR_INVALIDPARAMS);
  // Lock grants a rectangle of no width, whereas a colour fill refuses one. That this lock
  // succeeds also shows that the refused ones above left the surface unlocked.
  RECT empty{5, 5, 5, 9};
  DDSURFACEDESC d = lock(s, &empty);
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  RECT a{0, 0, 8, 8}, b{16, 16, 32, 32};
  // The second lock is refused whether it covers the same area, a separate one or the whole
  // surface: the lock belongs to the surface, not to a rectangle.
  for (RECT* second : {&a, &b, static_cast<RECT*>(nullptr)}) {
    lock(s, &a);
    lock(s, second, DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    // One Unlock ends the only granted lock. The next one finds nothing locked, which proves that
    // the refused attempt was not counted.
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  }
  (void)d;
}

TEST_F(Platform, ColourFillChecksItsRectangleAndFillsInTheSurfaceFormat) {
  struct Fill {
    DWORD bpp;
    std::vector<uint8_t> bytes;
  } fills[] = {{8, {0x44}}, {16, {0x44, 0x33}}, {24, {0x44, 0x33, 0x22}}, {32, {0x44, 0x33, 0x22, 0x11}}};
  for (const Fill& f : fills) {
    if (left_out_under_wine(f.bpp == 24, kNo24)) continue;
    if (left_out_under_wine(f.bpp == 32, "Wine leaves the fourth byte of a 32-bit colour fill 0")) continue;
    ASSERT_EQ(set_mode(f.bpp), DD_OK);
    IDirectDrawSurface* s = offscreen(5, 4);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x11223344;
    // A fill is not clipped: going past an edge, an empty width and reversed sides are all
    // refused. The zeros checked below also show that none of these calls wrote anything there.
    RECT bad[] = {{0, 0, 6, 5}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {2, 2, 2, 3}, {3, 0, 1, 2}};
    for (RECT& r : bad) EXPECT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DDERR_INVALIDRECT);
    // Right and bottom are exclusive, so this covers pixels 1 and 2 of row 1. Pixel 3 of that row
    // and pixel 0 of row 0 must stay zero.
    RECT r{1, 1, 3, 2};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    DDSURFACEDESC d = lock(s, nullptr);
    const uint8_t* p = static_cast<uint8_t*>(d.lpSurface);
    const size_t n = f.bpp / 8;
    EXPECT_EQ(std::memcmp(p + d.lPitch + n, f.bytes.data(), n), 0) << f.bpp;
    EXPECT_EQ(std::memcmp(p + d.lPitch + 2 * n, f.bytes.data(), n), 0) << f.bpp;
    EXPECT_EQ(p[d.lPitch + 3 * n], 0);
    EXPECT_EQ(p[0], 0);
    s->Unlock(nullptr);
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out << "; the other rows were checked";
}

// A released surface's pages, filled with 0xAB, may go to the next surface of
// about its size (the stand-in keeps them from 2 MiB up): whatever looks at
// the new surface sees zeros, except what was written to it.
TEST_F(Platform, SurfacesOnReleasedPagesShowZerosAndWhatWasWritten) {
  ASSERT_EQ(set_mode(32), DD_OK);
  constexpr LONG kSide = 1024;  // 4 MiB
  // Dirties a surface, releases it and asks for the same size again, so that the new surface may
  // land on the old pages. filled has just put the old one last in held, so pop_back removes
  // exactly that one and TearDown does not release it twice.
  auto reused = [this] {
    IDirectDrawSurface* old = filled(kSide, kSide, 0xABABABAB);
    held.pop_back();
    old->Release();
    return offscreen(kSide, kSide);
  };
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x123456;
  auto write = [](IDirectDrawSurface* s, RECT r, DWORD flags, uint32_t v) {
    // The lock's pointer is already at the rectangle's top left, so x and y below count from that
    // corner, not from the surface's.
    DDSURFACEDESC d = lock(s, &r, DD_OK, flags);
    for (LONG y = 0; y < r.bottom - r.top; ++y)
      for (LONG x = 0; x < r.right - r.left; ++x)
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + 4 * x, &v, 4);
    s->Unlock(nullptr);
  };
  // Discarding drops what the surface held, but the part outside the locked box must still read as
  // zeros and not as the old 0xAB.
  const DWORD discard = DDLOCK_DISCARDCONTENTS | DDLOCK_WRITEONLY | DDLOCK_WAIT;
  struct Path {
    const char* name;
    std::function<void(IDirectDrawSurface*)> act;
    RECT box;         // where it wrote; zeros outside
    uint32_t inside;  // what the box holds; 0: anything, but not all zero
  } paths[] = {
      {"lock", [](IDirectDrawSurface*) {}, {0, 0, 0, 0}, 0},
      {"part colour fill",
       [&fx](IDirectDrawSurface* s) {
         RECT r{10, 20, 30, 25};
         ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
       },
       {10, 20, 30, 25},
       0x123456},
      {"part lock",
       [&](IDirectDrawSurface* s) {
         write(s, {5, 6, 7, 8}, DDLOCK_WAIT | DDLOCK_WRITEONLY, 0x654321);
       },
       {5, 6, 7, 8},
       0x654321},
      {"part lock discarding",
       [&](IDirectDrawSurface* s) {
         write(s, {0, 0, 4, 4}, discard, 0x777777);
       },
       {0, 0, 4, 4},
       0x777777},
      {"device context",
       [](IDirectDrawSurface* s) {
         HDC dc = nullptr;
         ASSERT_EQ(s->GetDC(&dc), DD_OK);
         EXPECT_EQ(TextOutA(dc, 0, 0, "H", 1), TRUE);  // an opaque white box of 8x16
         EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
       },
       {0, 0, 8, 16},
       0},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    IDirectDrawSurface* s = reused();
    ASSERT_NE(s, nullptr);
    p.act(s);
    const std::vector<uint32_t> got = pixels32(s);
    size_t written = 0;
    for (LONG y = 0; y < kSide; ++y)
      for (LONG x = 0; x < kSide; ++x) {
        // The fourth byte carries no colour and the platforms fill it differently, so only the low
        // 24 bits are compared.
        const uint32_t v = got[y * kSide + x] & 0xFFFFFF;
        if (x >= p.box.left && x < p.box.right && y >= p.box.top && y < p.box.bottom) {
          if (p.inside) {
            ASSERT_EQ(v, p.inside) << x << "," << y;
          }
          // Glyph pixels cannot be named one by one, so for the device context it is enough that
          // something in the box is not zero. An empty box skips that check, as nothing was
          // written.
          written += v != 0;
        } else {
          ASSERT_EQ(v, 0u) << x << "," << y;
        }
      }
    if (p.box.right > p.box.left) {
      EXPECT_GT(written, 0u);
    }
  }

  // A fill of the whole surface writes its pixels, not the filler that pads
  // its rows to the pitch: a surface of an odd width keeps that filler zero.
  {
    IDirectDrawSurface* old = filled(kSide, kSide, 0xABABABAB);
    held.pop_back();
    old->Release();
    constexpr DWORD kOdd = 63;                            // 252 bytes a row
    IDirectDrawSurface* narrow = offscreen(kOdd, 16384);  // pitch 256: the same 4 MiB
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    DDSURFACEDESC d = lock(narrow, nullptr, DD_OK, DDLOCK_WAIT | DDLOCK_READONLY);
    ASSERT_GT(d.lPitch, static_cast<LONG>(4 * kOdd));
    const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface);
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      uint32_t v;
      // The last pixel of a row starts at byte 248 and the filler runs from 252 to 255. Checking
      // both shows that the fill goes right up to the edge and no further.
      std::memcpy(&v, p + y * d.lPitch + 4 * (kOdd - 1), 4);
      ASSERT_EQ(v & 0xFFFFFF, 0x123456u) << y;
      for (LONG i = 4 * kOdd; i < d.lPitch; ++i) ASSERT_EQ(p[y * d.lPitch + i], 0) << "filler of row " << y;
    }
    narrow->Unlock(nullptr);
  }

  // A lock of the whole surface that discards its contents is granted, and
  // what was written through it stays.
  for (IDirectDrawSurface* s : {offscreen(kSide, kSide), reused(), offscreen(3, 3)}) {
    // The three surfaces are a new one, one that may sit on released pages and one far too small
    // for its pages to be kept. All are made before the loop starts, so they exist side by side.
    DDSURFACEDESC d = lock(s, nullptr, DD_OK, discard);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        // The value depends on row and column, so a lost, shifted or swapped row shows up. The
        // product wraps as unsigned arithmetic, and the check below computes it the same way.
        const uint32_t v = (y * 2654435761u + x) & 0xFFFFFF;
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + 4 * x, &v, 4);
      }
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    const std::vector<uint32_t> got = pixels32(s);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x)
        ASSERT_EQ(got[y * d.dwWidth + x] & 0xFFFFFF, (y * 2654435761u + x) & 0xFFFFFF) << x << "," << y;
  }
}

TEST_F(Platform, ReferenceCountsAndTheKillOrder) {
  EXPECT_EQ(refs(dd), 1u);
  ASSERT_EQ(set_mode(32), DD_OK);
  IDirectDrawSurface* back = nullptr;
  IDirectDrawSurface* primary = chain(&back);
  IDirectDrawSurface* s = offscreen(4, 4);
  // This test counts every Release itself, so the fixture must give up its claim on the surface.
  held.clear();
  // Still 1 with three surfaces alive: they take no counted reference on the object.
  EXPECT_EQ(refs(dd), 1u);
  EXPECT_EQ(refs(primary), 1u);
  // One reference is the chain's, the other came from GetAttachedSurface. The Release below gives
  // back only the second.
  EXPECT_EQ(refs(back), 2u);
  EXPECT_EQ(refs(s), 1u);
  EXPECT_EQ(back->Release(), 1u);
  if (zorvtest::running_under_wine()) {
    s->Release();
    primary->Release();
    GTEST_SKIP() << "Wine frees every surface with the DirectDraw object: one used afterwards faults";
  }
  // Surfaces outlive the object that made them.
  EXPECT_EQ(dd->Release(), 0u);
  dd = nullptr;
  // Locking after the object is gone shows that the surface still has its memory, not just a valid
  // pointer.
  lock(s, nullptr);
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(Platform, FlipSwapsThePagesAndKeepsThePointers) {
  ASSERT_EQ(set_mode(32), DD_OK);
  IDirectDrawSurface* back = nullptr;
  IDirectDrawSurface* primary = chain(&back);
  // Both helpers unlock before they return, because a page left locked would make Flip fail as
  // busy.
  auto first_pixel = [this](IDirectDrawSurface* s) {
    DDSURFACEDESC d = lock(s, nullptr);
    uint32_t v;
    std::memcpy(&v, d.lpSurface, 4);
    s->Unlock(nullptr);
    return v;
  };
  auto set_first = [this](IDirectDrawSurface* s, uint32_t v) {
    DDSURFACEDESC d = lock(s, nullptr);
    std::memcpy(d.lpSurface, &v, 4);
    s->Unlock(nullptr);
  };
  set_first(primary, 0xA);
  set_first(back, 0xB);
  // The flip exchanges the memory behind the two interfaces: the primary then reads 0xB and the
  // back buffer 0xA, while both pointers keep their roles.
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(first_pixel(primary), 0xBu);
  EXPECT_EQ(first_pixel(back), 0xAu);
  IDirectDrawSurface* again = nullptr;
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &again), DD_OK);
  EXPECT_EQ(again, back);
  again->Release();
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  // A lock on the back buffer alone is enough to block a flip asked of the primary.
  lock(back, nullptr);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  back->Unlock(nullptr);
  back->Release();
  EXPECT_EQ(primary->Release(), 0u);
}

// Each page keeps what was written to it through a flip, when the chain took
// over the pages of one released before (the stand-in keeps them from 2 MiB
// up: 1024x768 at 32 bits is 3 MiB).
TEST_F(Platform, FlipsOnReleasedPagesShowZerosAndWhatWasWritten) {
  ASSERT_EQ(set_mode(32, 1024, 768), DD_OK);
  IDirectDrawSurface* back = nullptr;
  IDirectDrawSurface* primary = chain(&back);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0xABABABAB;
  // Both pages are dirtied, so whichever of them the next chain receives, leftover contents would
  // be seen.
  for (IDirectDrawSurface* s : {primary, back})
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  back->Release();
  ASSERT_EQ(primary->Release(), 0u);

  primary = chain(&back);
  // Only one pixel of the back buffer is touched. The rest of that page and the whole primary were
  // never written, yet must read as zeros after each flip.
  RECT one{0, 0, 1, 1};
  DDSURFACEDESC d = lock(back, &one);
  const uint32_t b = 0xB;
  std::memcpy(d.lpSurface, &b, 4);
  back->Unlock(nullptr);
  for (int flip = 1; flip <= 2; ++flip) {
    SCOPED_TRACE(flip);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    const std::vector<uint32_t> shown = pixels32(primary), hidden = pixels32(back);
    // The written page is the primary after the first flip and the back buffer again after the
    // second, so the two views trade places.
    const std::vector<uint32_t>& written = flip == 1 ? shown : hidden;
    const std::vector<uint32_t>& zeros = flip == 1 ? hidden : shown;
    EXPECT_EQ(written[0], b);
    for (size_t i = 1; i < written.size(); ++i) ASSERT_EQ(written[i], 0u) << i;
    for (size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], 0u) << i;
  }
  back->Release();
  EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(Platform, ADeviceContextCountsAsALock) {
  ASSERT_EQ(set_mode(32), DD_OK);
  IDirectDrawSurface* s = offscreen(16, 16);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  lock(s, nullptr, DDERR_SURFACEBUSY);
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
  // This lock succeeds only because ReleaseDC ended the context's hold. The exclusion works one
  // way: a context blocks a lock, but a lock does not block a context.
  lock(s, nullptr);
  EXPECT_EQ(s->GetDC(&dc), DD_OK);  // while locked: granted
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
  s->Unlock(nullptr);
}

// "H" in the default colours (black on an opaque white box), at every depth.
TEST_F(Platform, TextOutDrawsInTheSurfacesFormatInsideItsBox) {
  struct Depth {
    DWORD bpp;
    uint32_t white;
  } depths[] = {{8, 0xFF}, {16, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFF}};
  if (zorvtest::running_under_wine())
    GTEST_SKIP() << "Wine's default font is antialiased: text pixels come in shades between its two colours";
  for (const Depth& dp : depths) {
    SCOPED_TRACE(dp.bpp);
    if (left_out_under_wine(dp.bpp == 24, kNo24)) continue;
    ASSERT_EQ(set_mode(dp.bpp), DD_OK);
    IDirectDrawSurface* s = filled(20, 20, 0x5A5A5A5A);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    // A count of 0 draws nothing and still succeeds. The next call passes 1, so only the H is
    // drawn and the box is one character wide.
    EXPECT_EQ(TextOutA(dc, 2, 1, "Hg", 0), TRUE);
    EXPECT_EQ(TextOutA(dc, 2, 1, "Hg", 1), TRUE);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    DDSURFACEDESC d = lock(s, nullptr);
    const int n = dp.bpp / 8;
    // Keeps as many bytes of the fill as a pixel has: the shift is 24 at 8 bits, giving 0x5A, and
    // 8 at 24 bits, giving 0x5A5A5A.
    const uint32_t grey = 0x5A5A5A5Au >> (32 - 8 * n);
    int white = 0, black = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * n, n);
        // The box is 8 by 16 from (2, 1), so x runs from 2 to 9 and y from 1 to 16.
        bool in_box = x >= 2 && x < 10 && y >= 1 && y < 17;
        if (!in_box) {
          ASSERT_EQ(v, grey) << x << "," << y;
        } else {
          ASSERT_TRUE(v == dp.white || v == 0) << x << "," << y;
          white += v == dp.white;
          black += v == 0;
        }
      }
    // The box's 128 pixels are all either black or white. The loose limits ask for a visible
    // letter on a mostly white ground without fixing the font's exact shape.
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 80);
    s->Unlock(nullptr);
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out << "; the other rows were checked";
}

TEST_F(Platform, TextAlignmentAndColoursAreTheContexts) {
  ASSERT_EQ(set_mode(32), DD_OK);
  IDirectDrawSurface* s = offscreen(32, 32);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_EQ(SetBkColor(dc, 0x0000FF), 0xFFFFFFu);  // the previous value comes back
  EXPECT_EQ(SetTextColor(dc, 0x00FF00), 0u);
  // With this alignment the point given is the box's bottom right corner: 32 - 8 = 24 and 32 - 16
  // = 16 give its top left.
  EXPECT_EQ(SetTextAlign(dc, TA_RIGHT | TA_BOTTOM), 0u);
  EXPECT_EQ(TextOutA(dc, 32, 32, "H", 1), TRUE);  // box 24..31 x 16..31
  EXPECT_EQ(SetBkColor(nullptr, 0), CLR_INVALID);
  // The context must be released before the pixels are read, because a lock is refused while it is
  // out.
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
  DDSURFACEDESC d = lock(s, nullptr);
  auto at = [&d](int x, int y) {
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + 4 * x, 4);
    return v;
  };
  EXPECT_EQ(at(24, 16), 0xFF0000u);  // red background (COLORREF 0x0000FF)
  EXPECT_EQ(at(23, 16), 0u);
  int green = 0;
  for (int y = 16; y < 32; ++y)
    for (int x = 24; x < 32; ++x) green += at(x, y) == 0x00FF00;
  EXPECT_GT(green, 10);
  s->Unlock(nullptr);
  if (zorvtest::running_under_wine()) GTEST_SKIP() << "Wine's TextOutA of a null string with a count succeeds";
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_EQ(TextOutA(dc, 0, 0, nullptr, 1), FALSE);
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
}

// Text reaching past any edge paints exactly its box's part on the surface.
TEST_F(Platform, TextIsClippedToTheSurface) {
  ASSERT_EQ(set_mode(32), DD_OK);
  // The box of five characters is 40 by 16. From (-5, -3) it covers the full width of rows 0 to
  // 12, from (30, -15) only two pixels of row 0, and from (-100, 0), (40, 0) or (0, -20) nothing
  // at all.
  const int spots[][2] = {{-5, -3}, {28, 30}, {-100, 0}, {40, 0}, {0, -20}, {-9, 20}, {30, -15}};
  for (const auto& spot : spots) {
    IDirectDrawSurface* s = filled(32, 32, 0x123456);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(TextOutA(dc, spot[0], spot[1], "HHHHH", 5), TRUE);
    s->ReleaseDC(dc);
    DDSURFACEDESC d = lock(s, nullptr);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + 4 * x, 4);
        const bool in_box = x >= spot[0] && x < spot[0] + 40 && y >= spot[1] && y < spot[1] + 16;
        // The fill is neither black nor white, so a pixel differs from it exactly when text or its
        // background was painted there. This catches both stray pixels and gaps.
        ASSERT_EQ(v != 0x123456, in_box) << spot[0] << "," << spot[1] << " at " << x << "," << y;
      }
    s->Unlock(nullptr);
  }
}

}  // namespace

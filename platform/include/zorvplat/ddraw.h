// DirectDraw, first interface version, as the graphics library calls it.
#pragma once

#include <zorvplat/win32.h>

#ifdef _WIN32
#include <ddraw.h>
#else
namespace winplat {

// Declared ahead so that the records and typedefs below can point to them. The clipper and palette
// get no definition in this header, so code relying on it alone can pass their pointers but not
// call them.
struct IDirectDraw;
struct IDirectDrawSurface;
struct IDirectDrawClipper;
struct IDirectDrawPalette;
typedef IDirectDraw* LPDIRECTDRAW;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;

// Records only passed through by pointer in methods nothing here implements.
struct DDBLTBATCH;
struct DDOVERLAYFX;
struct DDCAPS;
struct PALETTEENTRY;
typedef DDBLTBATCH* LPDDBLTBATCH;
typedef DDOVERLAYFX* LPDDOVERLAYFX;
typedef DDCAPS* LPDDCAPS;
typedef PALETTEENTRY* LPPALETTEENTRY;

// A range of pixel values with both ends included; a key of one colour holds the same value twice.
struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};
typedef DDCOLORKEY* LPDDCOLORKEY;

struct DDSCAPS {
  DWORD dwCaps;
};
typedef DDSCAPS* LPDDSCAPS;

// dwFlags decides which name of each union is meaningful: with DDPF_RGB it is the bit count and
// the red, green and blue masks. The names of a union share storage, so writing one overwrites the
// others. A 5-6-5 surface has the masks 0xF800, 0x07E0 and 0x001F.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  union {
    DWORD dwRGBBitCount;
    DWORD dwYUVBitCount;
    DWORD dwZBufferBitDepth;
    DWORD dwAlphaBitDepth;
  };
  union {
    DWORD dwRBitMask;
    DWORD dwYBitMask;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwUBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwVBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwYUVAlphaBitMask;
  };
};
typedef DDPIXELFORMAT* LPDDPIXELFORMAT;

// The same record carries a request into CreateSurface and a description out of Lock. Only fields
// whose DDSD_ bit is set in dwFlags count, so a field filled in without its bit is ignored. dwSize
// must hold the record's size before the call; take it from sizeof, as lpSurface makes it vary
// with the pointer size.
struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    // Bytes from one row to the next, which may be more than width times bytes per pixel; stepping
    // by the width instead would skew the picture.
    LONG lPitch;
    DWORD dwLinearSize;
  };
  // Counts the back buffers only, not the front one: 1 asks for a double-buffered chain.
  DWORD dwBackBufferCount;
  union {
    DWORD dwMipMapCount;
    DWORD dwZBufferBitDepth;
    DWORD dwRefreshRate;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  // Valid only from a successful Lock until the matching Unlock.
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};
typedef DDSURFACEDESC* LPDDSURFACEDESC;

// For a DDBLT_COLORFILL blit the fields that matter are dwSize and dwFillColor.
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  union {
    DWORD dwZDestConst;
    LPDIRECTDRAWSURFACE lpDDSZBufferDest;
  };
  DWORD dwZSrcConstBitDepth;
  union {
    DWORD dwZSrcConst;
    LPDIRECTDRAWSURFACE lpDDSZBufferSrc;
  };
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  union {
    DWORD dwAlphaDestConst;
    LPDIRECTDRAWSURFACE lpDDSAlphaDest;
  };
  DWORD dwAlphaSrcConstBitDepth;
  union {
    DWORD dwAlphaSrcConst;
    LPDIRECTDRAWSURFACE lpDDSAlphaSrc;
  };
  union {
    // A raw pixel in the surface's own format, not a COLORREF: pure red is 0xF800 at 5-6-5. With
    // 8-byte pointers lpDDSPattern makes the union wider than this field, so setting the colour
    // writes only part of it.
    DWORD dwFillColor;
    DWORD dwFillDepth;
    DWORD dwFillPixel;
    LPDIRECTDRAWSURFACE lpDDSPattern;
  };
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
typedef DDBLTFX* LPDDBLTFX;

// The LPVOID is the context given to the enumerating method, handed back unchanged; the return
// value tells the enumeration whether to go on.
typedef HRESULT (*LPDDENUMMODESCALLBACK)(LPDDSURFACEDESC, LPVOID);
typedef HRESULT (*LPDDENUMSURFACESCALLBACK)(LPDIRECTDRAWSURFACE, LPDDSURFACEDESC, LPVOID);

// Joins the failure bit and DirectDraw's facility to a code in the low 16 bits: 450 is 0x1C2,
// giving 0x887601C2. A code above 0xFFFF would spill into the facility.
constexpr HRESULT MAKE_DDHRESULT(unsigned code) { return static_cast<HRESULT>(0x88760000u | code); }
constexpr HRESULT DD_OK = 0;
// This and the next three are the general COM codes under other names, so a switch cannot have a
// case for both DDERR_GENERIC and E_FAIL.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDMODE = MAKE_DDHRESULT(90);
constexpr HRESULT DDERR_INVALIDCAPS = MAKE_DDHRESULT(100);
constexpr HRESULT DDERR_INVALIDOBJECT = MAKE_DDHRESULT(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MAKE_DDHRESULT(145);
constexpr HRESULT DDERR_INVALIDRECT = MAKE_DDHRESULT(150);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MAKE_DDHRESULT(212);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MAKE_DDHRESULT(225);
constexpr HRESULT DDERR_NOTFOUND = MAKE_DDHRESULT(255);
constexpr HRESULT DDERR_SURFACEBUSY = MAKE_DDHRESULT(430);
// The surface object survives but its memory is gone: Restore gets memory back, not the picture,
// which has to be drawn again.
constexpr HRESULT DDERR_SURFACELOST = MAKE_DDHRESULT(450);
// A temporary refusal, not a lasting fault: the call can be repeated, or made with its WAIT flag.
constexpr HRESULT DDERR_WASSTILLDRAWING = MAKE_DDHRESULT(540);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MAKE_DDHRESULT(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MAKE_DDHRESULT(564);
constexpr HRESULT DDERR_NOTFLIPPABLE = MAKE_DDHRESULT(582);
constexpr HRESULT DDERR_NOTLOCKED = MAKE_DDHRESULT(584);
constexpr HRESULT DDERR_NODC = MAKE_DDHRESULT(586);
constexpr HRESULT DDERR_DCALREADYCREATED = MAKE_DDHRESULT(620);

// Exclusive mode is asked for together with full screen: 0x1 | 0x10 = 0x11.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// Single bits, to be combined: a plain surface with caps, height and width sets 0x1 | 0x2 | 0x4 =
// 0x7.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;

// A flipping primary surface combines PRIMARYSURFACE, FLIP and COMPLEX, 0x200 | 0x10 | 0x8 =
// 0x218, along with a back buffer count; its back buffer is then fetched by the BACKBUFFER bit.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;

constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;

// Each method has its own flag family: the wait bit is 0x1 for Lock and Flip but 0x1000000 for
// Blt, so the names cannot be swapped freely.
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDLOCK_READONLY = 0x10;
constexpr DWORD DDLOCK_WRITEONLY = 0x20;
// Gives up the old contents, so a caller using it must write every pixel it wants to keep showing.
constexpr DWORD DDLOCK_DISCARDCONTENTS = 0x2000;

constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_WAIT = 0x1000000;

constexpr DWORD DDFLIP_WAIT = 0x1;

// The methods stand in the order of the COM interface, which fixes their vtable slots. All are
// pure, so an implementation has to define even those it does not support before it can be
// instantiated.
struct IDirectDraw : IUnknown {
  virtual HRESULT Compact() = 0;
  virtual HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) = 0;
  virtual HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette, IUnknown* outer) = 0;
  // On success the caller owns a reference to the new surface and must Release it; outer is for
  // COM aggregation and is passed as null.
  virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) = 0;
  virtual HRESULT DuplicateSurface(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWSURFACE* duplicate) = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC desc, LPVOID context,
                                   LPDDENUMMODESCALLBACK callback) = 0;
  virtual HRESULT EnumSurfaces(DWORD flags, LPDDSURFACEDESC desc, LPVOID context,
                               LPDDENUMSURFACESCALLBACK callback) = 0;
  virtual HRESULT FlipToGDISurface() = 0;
  virtual HRESULT GetCaps(LPDDCAPS driver_caps, LPDDCAPS hel_caps) = 0;
  virtual HRESULT GetDisplayMode(LPDDSURFACEDESC desc) = 0;
  virtual HRESULT GetFourCCCodes(LPDWORD count, LPDWORD codes) = 0;
  virtual HRESULT GetGDISurface(LPDIRECTDRAWSURFACE* surface) = 0;
  virtual HRESULT GetMonitorFrequency(LPDWORD frequency) = 0;
  virtual HRESULT GetScanLine(LPDWORD line) = 0;
  virtual HRESULT GetVerticalBlankStatus(BOOL* in_blank) = 0;
  virtual HRESULT Initialize(GUID* guid) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  // Has to succeed before surfaces are created, and exclusive full-screen mode has to be set
  // before the display mode is changed.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) = 0;
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;

 protected:
  // Protected and not virtual: deleting through an interface pointer does not compile, leaving
  // Release as the way to let go of an object.
  ~IDirectDraw() = default;
};

struct IDirectDrawSurface : IUnknown {
  virtual HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE attached) = 0;
  virtual HRESULT AddOverlayDirtyRect(LPRECT rect) = 0;
  // A null rectangle means the whole surface, and a colour fill has no source surface.
  virtual HRESULT Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE source, LPRECT source_rect, DWORD flags, LPDDBLTFX fx) = 0;
  virtual HRESULT BltBatch(LPDDBLTBATCH batch, DWORD count, DWORD flags) = 0;
  virtual HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE source, LPRECT source_rect, DWORD trans) = 0;
  virtual HRESULT DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE attached) = 0;
  virtual HRESULT EnumAttachedSurfaces(LPVOID context, LPDDENUMSURFACESCALLBACK callback) = 0;
  virtual HRESULT EnumOverlayZOrders(DWORD flags, LPVOID context, LPDDENUMSURFACESCALLBACK callback) = 0;
  // Exchanges the memory behind the surfaces while the interface pointers keep their front and
  // back roles, so a pixel address from before the flip must not be reused after it.
  virtual HRESULT Flip(LPDIRECTDRAWSURFACE target_override, DWORD flags) = 0;
  // caps goes in as the filter, such as DDSCAPS_BACKBUFFER; the surface handed out carries a
  // reference of its own to Release.
  virtual HRESULT GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* attached) = 0;
  virtual HRESULT GetBltStatus(DWORD flags) = 0;
  virtual HRESULT GetCaps(LPDDSCAPS caps) = 0;
  virtual HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) = 0;
  virtual HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
  // Pair with ReleaseDC; the surface counts as locked in between, so Lock and Blt have to wait
  // until the context is given back.
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT GetFlipStatus(DWORD flags) = 0;
  virtual HRESULT GetOverlayPosition(LPLONG x, LPLONG y) = 0;
  virtual HRESULT GetPalette(LPDIRECTDRAWPALETTE* palette) = 0;
  virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
  virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) = 0;
  virtual HRESULT Initialize(LPDIRECTDRAW dd, LPDDSURFACEDESC desc) = 0;
  virtual HRESULT IsLost() = 0;
  // Fills desc with the pixel address and pitch; a null rect locks the whole surface, and event is
  // passed as null. Each success needs an Unlock before the surface can be blitted or flipped.
  virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
  virtual HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
  virtual HRESULT SetOverlayPosition(LONG x, LONG y) = 0;
  virtual HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) = 0;
  // Takes the address that Lock gave out, or null when the whole surface was locked.
  virtual HRESULT Unlock(LPVOID surface_data) = 0;
  virtual HRESULT UpdateOverlay(LPRECT source_rect, LPDIRECTDRAWSURFACE dest, LPRECT dest_rect, DWORD flags,
                                LPDDOVERLAYFX fx) = 0;
  virtual HRESULT UpdateOverlayDisplay(DWORD flags) = 0;
  virtual HRESULT UpdateOverlayZOrder(DWORD flags, LPDIRECTDRAWSURFACE reference) = 0;

 protected:
  ~IDirectDrawSurface() = default;
};

// A null driver picks the active display driver, and outer is passed as null. The object comes
// with one reference, which the caller must Release.
HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* dd, IUnknown* outer);

}  // namespace winplat

namespace zorv {
using winplat::CLASS_E_NOAGGREGATION;
using winplat::DD_OK;
using winplat::DDBLT_COLORFILL;
using winplat::DDBLT_WAIT;
using winplat::DDBLTFX;
using winplat::DDERR_DCALREADYCREATED;
using winplat::DDERR_GENERIC;
using winplat::DDERR_INVALIDCAPS;
using winplat::DDERR_INVALIDMODE;
using winplat::DDERR_INVALIDOBJECT;
using winplat::DDERR_INVALIDPARAMS;
using winplat::DDERR_INVALIDPIXELFORMAT;
using winplat::DDERR_INVALIDRECT;
using winplat::DDERR_NOCOOPERATIVELEVELSET;
using winplat::DDERR_NODC;
using winplat::DDERR_NODIRECTDRAWHW;
using winplat::DDERR_NOEXCLUSIVEMODE;
using winplat::DDERR_NOTFLIPPABLE;
using winplat::DDERR_NOTFOUND;
using winplat::DDERR_NOTLOCKED;
using winplat::DDERR_OUTOFMEMORY;
using winplat::DDERR_PRIMARYSURFACEALREADYEXISTS;
using winplat::DDERR_SURFACEBUSY;
using winplat::DDERR_SURFACELOST;
using winplat::DDERR_UNSUPPORTED;
using winplat::DDERR_WASSTILLDRAWING;
using winplat::DDFLIP_WAIT;
using winplat::DDLOCK_DISCARDCONTENTS;
using winplat::DDLOCK_READONLY;
using winplat::DDLOCK_WAIT;
using winplat::DDLOCK_WRITEONLY;
using winplat::DDPIXELFORMAT;
using winplat::DDSCAPS;
using winplat::DDSCAPS_BACKBUFFER;
using winplat::DDSCAPS_COMPLEX;
using winplat::DDSCAPS_FLIP;
using winplat::DDSCAPS_OFFSCREENPLAIN;
using winplat::DDSCAPS_PRIMARYSURFACE;
using winplat::DDSCAPS_SYSTEMMEMORY;
using winplat::DDSCL_EXCLUSIVE;
using winplat::DDSCL_FULLSCREEN;
using winplat::DDSD_BACKBUFFERCOUNT;
using winplat::DDSD_CAPS;
using winplat::DDSD_HEIGHT;
using winplat::DDSD_WIDTH;
using winplat::DDSURFACEDESC;
using winplat::DirectDrawCreate;
using winplat::IDirectDraw;
using winplat::IDirectDrawSurface;
}  // namespace zorv
#endif

// The DirectDraw methods nothing in Zorv calls, answered "unsupported" once
// for both the stand-in and the fake, over the shared reference count; each
// derives from these and overrides what it provides.
#pragma once

#include <zorvplat/ddraw.h>

#include "ref_counted.h"

namespace winplat {

// A caller that reaches a DirectDraw method its object does not override gets a fixed answer here,
// with no state read or changed and no argument touched, so out-pointers keep what the caller put
// in them. Most methods refuse with DDERR_UNSUPPORTED. A few whose work can be skipped answer
// DD_OK, so callers that check results carry on. A derived class overrides what it really does,
// and the reference counting comes from RefCounted beneath both structs.
struct DirectDrawDefaults : RefCounted<IDirectDraw> {
  HRESULT Compact() override { return DDERR_UNSUPPORTED; }
  HRESULT CreateClipper(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override { return DDERR_UNSUPPORTED; }
  HRESULT CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override { return DDERR_UNSUPPORTED; }
  HRESULT DuplicateSurface(LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE*) override { return DDERR_UNSUPPORTED; }
  // The callback is never run, so a caller learns of no modes here and has to ask for one with
  // SetDisplayMode.
  HRESULT EnumDisplayModes(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMMODESCALLBACK) override { return DDERR_UNSUPPORTED; }
  HRESULT EnumSurfaces(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMSURFACESCALLBACK) override { return DDERR_UNSUPPORTED; }
  HRESULT FlipToGDISurface() override { return DD_OK; }
  HRESULT GetCaps(LPDDCAPS, LPDDCAPS) override { return DDERR_UNSUPPORTED; }
  HRESULT GetDisplayMode(LPDDSURFACEDESC) override { return DDERR_UNSUPPORTED; }
  HRESULT GetFourCCCodes(LPDWORD, LPDWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT GetGDISurface(LPDIRECTDRAWSURFACE*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetMonitorFrequency(LPDWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT GetScanLine(LPDWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT GetVerticalBlankStatus(BOOL*) override { return DDERR_UNSUPPORTED; }
  HRESULT Initialize(GUID*) override { return DDERR_UNSUPPORTED; }
  // Success without effect: both derived classes keep the mode last set, and surfaces made
  // afterwards still use it.
  HRESULT RestoreDisplayMode() override { return DD_OK; }
  // Returns at once, so a loop that counts on this call for its pace is not slowed by it.
  HRESULT WaitForVerticalBlank(DWORD, HANDLE) override { return DD_OK; }

 protected:
  // Protected, so outside code cannot delete an object through this type; it goes by way of its
  // derived class.
  ~DirectDrawDefaults() override = default;
};

struct SurfaceDefaults : RefCounted<IDirectDrawSurface> {
  HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE) override { return DDERR_UNSUPPORTED; }
  HRESULT AddOverlayDirtyRect(LPRECT) override { return DDERR_UNSUPPORTED; }
  HRESULT BltBatch(LPDDBLTBATCH, DWORD, DWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE) override { return DDERR_UNSUPPORTED; }
  HRESULT EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK) override { return DDERR_UNSUPPORTED; }
  HRESULT EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK) override { return DDERR_UNSUPPORTED; }
  // Both derived classes finish a fill inside Blt itself, so there is never one pending to report.
  // GetFlipStatus answers DD_OK for the same reason.
  HRESULT GetBltStatus(DWORD) override { return DD_OK; }
  HRESULT GetClipper(LPDIRECTDRAWCLIPPER*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetColorKey(DWORD, LPDDCOLORKEY) override { return DDERR_UNSUPPORTED; }
  HRESULT GetFlipStatus(DWORD) override { return DD_OK; }
  HRESULT GetOverlayPosition(LPLONG, LPLONG) override { return DDERR_UNSUPPORTED; }
  HRESULT GetPalette(LPDIRECTDRAWPALETTE*) override { return DDERR_UNSUPPORTED; }
  HRESULT Initialize(LPDIRECTDRAW, LPDDSURFACEDESC) override { return DDERR_UNSUPPORTED; }
  // Pixels live in ordinary memory in both derived classes, so there is no lost state that would
  // call for Restore.
  HRESULT IsLost() override { return DD_OK; }
  HRESULT SetClipper(LPDIRECTDRAWCLIPPER) override { return DDERR_UNSUPPORTED; }
  HRESULT SetColorKey(DWORD, LPDDCOLORKEY) override { return DDERR_UNSUPPORTED; }
  HRESULT SetOverlayPosition(LONG, LONG) override { return DDERR_UNSUPPORTED; }
  HRESULT SetPalette(LPDIRECTDRAWPALETTE) override { return DDERR_UNSUPPORTED; }
  HRESULT UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDOVERLAYFX) override {
    return DDERR_UNSUPPORTED;
  }
  HRESULT UpdateOverlayDisplay(DWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE) override { return DDERR_UNSUPPORTED; }

 protected:
  ~SurfaceDefaults() override = default;
};

}  // namespace winplat

// A scripted DirectDraw and GDI for tests: records every call with its
// arguments and answers with the results a test queued (success when none is
// queued). Its surfaces have real memory, so pixel code can be checked.
#pragma once

#include <zorvplat/ddraw.h>
#include <zorvplat/gdi.h>

#include <string>
#include <vector>

namespace zorvfake {
namespace ddraw {

struct Call {
  std::string function;         // "DirectDrawCreate", "Lock", "TextOutA", ...
  std::string object;           // "dd", "primary", "back", "surface1", ...; "" for free functions
  winplat::HRESULT result = 0;  // the answer given; for Release the count left
  bool has_rect = false;        // a rectangle was passed (Lock, Blt)
  winplat::RECT rect{};
  winplat::DWORD flags = 0;  // flags of the call; CreateSurface: the record's dwFlags
  winplat::DWORD caps = 0;   // CreateSurface, GetAttachedSurface
  winplat::DWORD width = 0, height = 0, bpp = 0, back_buffers = 0;
  winplat::DWORD record_size = 0;  // dwSize of the record passed in
  winplat::DWORD fill_colour = 0;
  bool null_args = true;  // every optional pointer (GUID, outer, source, event) was null
  winplat::HWND window = nullptr;
  winplat::COLORREF colour = 0;
  winplat::UINT align = 0;
  int x = 0, y = 0;
  std::string text;               // TextOutA: the characters passed
  const void* pointer = nullptr;  // Unlock's argument; the DC of GDI calls and ReleaseDC
};

// Forgets everything: calls, queued results, objects and settings.
void reset();
const std::vector<Call>& calls();
// "object.function" for each call in order (free functions: the function alone).
std::vector<std::string> trace();
// Only the calls of one function.
std::vector<Call> calls_of(const std::string& function);
void clear_calls();

// The next call of the function (of any object) answers hr instead of doing
// its work; queue DD_OK to let a call through and fail a later one.
void queue_result(const std::string& function, winplat::HRESULT hr);
// The bit count GetPixelFormat reports (default: the depth of the mode set).
void set_reported_bit_count(winplat::DWORD bits);
// Bytes added to each row of every new surface (default 4), so pitch != row.
void set_pitch_padding(long bytes);
// Every new surface's bytes start as this value (default 0xEE).
void set_initial_byte(unsigned char value);

struct Pixels {
  unsigned char* data = nullptr;  // null when no such surface
  long pitch = 0;
  int width = 0, height = 0, bytes = 0;
  unsigned char* at(int x, int y) const { return data + y * pitch + x * bytes; }
};
Pixels surface_pixels(const std::string& object);
// Surfaces made and not yet released to a count of 0 (a back buffer goes
// with its primary).
int live_surfaces();
// References of the DirectDraw object held elsewhere, so its Release leaves them.
void add_directdraw_refs(winplat::ULONG n);
// The DC the fake's GetDC hands out.
winplat::HDC fake_dc();

}  // namespace ddraw
}  // namespace zorvfake

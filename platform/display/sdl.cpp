// The sdl backend: an SDL2 window showing the front page, scaled by a whole
// number, events pumped at every present so the window stays responsive and a
// game can read its input from SDL's queue.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display.h"

namespace winplat {
namespace display {
namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0, bpp = 0;
  bool vsync = false;
  std::vector<uint32_t> expanded;  // 8 bits per pixel, through the palette
} w;

bool fullscreen() {
  const char* v = std::getenv("ZORV_FULLSCREEN");
  return v && std::strcmp(v, "1") == 0;
}

// A display is reachable when SDL's video starts with a real driver; the
// subsystem then stays up for open(), so the display is connected to once.
bool available() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool real = driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
                    std::strcmp(driver, "evdev") != 0;
  if (!real) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

// available() already holds the video subsystem when it said yes.
bool open() { return true; }

void close() {
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = Window{};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Uint32 texture_format(int bpp) {
  switch (bpp) {
    case 16:
      return SDL_PIXELFORMAT_RGB565;
    case 24:
      return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    default:
      return SDL_PIXELFORMAT_RGB888;  // 32 bits, and 8 once expanded
  }
}

// The largest whole scale at which width x height fits the desktop, at least 1.
int scale_for(int width, int height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int s = std::min(usable.w / width, usable.h / height);
  return s < 1 ? 1 : s;
}

bool set_mode(int width, int height, int bpp) {
  const int scale = scale_for(width, height);
  if (!w.window) {
    int win_w = width * scale, win_h = height * scale;
    Uint32 flags = SDL_WINDOW_SHOWN;
    SDL_DisplayMode desktop;
    if (fullscreen() && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      // Desktop-sized from the start: right even where no window manager makes it full screen.
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      win_w = desktop.w;
      win_h = desktop.h;
    }
    w.window = SDL_CreateWindow("Zorv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, win_w, win_h, flags);
    if (!w.window) return false;
    // Vertical sync where the driver has it: a present then shows one whole page.
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
    w.vsync = w.renderer != nullptr;
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) return false;
  } else if (!fullscreen()) {
    SDL_SetWindowSize(w.window, width * scale, height * scale);
    SDL_SetWindowPosition(w.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (w.texture) SDL_DestroyTexture(w.texture);
  w.texture = SDL_CreateTexture(w.renderer, texture_format(bpp), SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!w.texture) return false;
  w.width = width;
  w.height = height;
  w.bpp = bpp;
  w.expanded.clear();
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderPresent(w.renderer);
  SDL_PumpEvents();
  return true;
}

void present(const Frame& f, bool flip) {
  if (!w.texture || f.width != w.width || f.height != w.height) return;
  if (f.bpp == 8) {
    w.expanded.resize(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
      const uint8_t* row = f.pixels + y * f.pitch;
      for (int x = 0; x < f.width; ++x) w.expanded[static_cast<size_t>(y) * f.width + x] = f.palette[row[x]];
    }
    SDL_UpdateTexture(w.texture, nullptr, w.expanded.data(), f.width * 4);
  } else {
    SDL_UpdateTexture(w.texture, nullptr, f.pixels, static_cast<int>(f.pitch));
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
  int scale = std::min(out_w / f.width, out_h / f.height);
  if (scale < 1) scale = 1;
  const SDL_Rect to{(out_w - f.width * scale) / 2, (out_h - f.height * scale) / 2, f.width * scale, f.height * scale};
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
  // Only a flip waits for the vertical blank: text or pixels drawn onto the
  // visible page between flips show at once and cost the game no frame.
  const bool immediate = !flip && w.vsync;
  if (immediate) SDL_RenderSetVSync(w.renderer, 0);
  SDL_RenderPresent(w.renderer);
  if (immediate) SDL_RenderSetVSync(w.renderer, 1);
  SDL_PumpEvents();
}

}  // namespace

const Backend sdl_backend = {"sdl", available, open, set_mode, present, close};

}  // namespace display
}  // namespace winplat

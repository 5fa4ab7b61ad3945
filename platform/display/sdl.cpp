// The sdl backend: an SDL2 window showing the front page, scaled by a whole
// number, events pumped at every present so the window stays responsive and a
// game can read its input from SDL's queue. The window is the game's own when
// it made one with libzorvwin, else one of the backend's.
#include <SDL.h>
#include <zorvplat/sdl_video.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display.h"

namespace winplat {
namespace display {
namespace {

bool fullscreen() {
  const char* v = std::getenv("ZORV_FULLSCREEN");
  return v && std::strcmp(v, "1") == 0;
}

// The program's name, as a window manager lists it, unless ZORV_TITLE says otherwise.
const char* title() {
  const char* v = std::getenv("ZORV_TITLE");
  return v && *v ? v : program_invocation_short_name;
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

// Holds SDL's video from its opener to its destruction.
class SdlWindow : public Backend {
 public:
  ~SdlWindow() override {
    if (window_gone()) forget_window();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_ && !borrowed_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void use_window(const void*, const zorvwin_binding& binding) override {
    if (window_ || !binding.sdl_window) return;
    window_ = static_cast<SDL_Window*>(binding.sdl_window);
    window_id_ = SDL_GetWindowID(window_);
    borrowed_ = true;
    if (!create_renderer()) forget_window();
  }

  bool set_mode(int width, int height, int bpp) override {
    if (window_gone()) forget_window();
    const int scale = scale_for(width, height);
    if (!window_) {
      if (!create_window(width * scale, height * scale)) return false;
    } else if (borrowed_ && fullscreen()) {
      // Full screen takes the game's window over, as on the platform.
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (!fullscreen()) {
      SDL_SetWindowSize(window_, width * scale, height * scale);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (borrowed_) SDL_ShowWindow(window_);
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, texture_format(bpp), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return false;
    // The renderer scales by a whole number and centres the page; it also maps
    // every mouse position the game reads back into the page's pixels.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    width_ = width;
    height_ = height;
    expanded_.clear();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_PumpEvents();
    return true;
  }

  void present(const Frame& f, bool flip) override {
    if (window_gone()) forget_window();
    if (!texture_ || f.width != width_ || f.height != height_) return;
    if (f.bpp == 8) {
      expanded_.resize(static_cast<size_t>(f.width) * f.height);
      for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = f.pixels + y * f.pitch;
        for (int x = 0; x < f.width; ++x) expanded_[static_cast<size_t>(y) * f.width + x] = f.palette[row[x]];
      }
      SDL_UpdateTexture(texture_, nullptr, expanded_.data(), f.width * 4);
    } else {
      SDL_UpdateTexture(texture_, nullptr, f.pixels, static_cast<int>(f.pitch));
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // Only a flip waits for the vertical blank: text or pixels drawn onto the
    // visible page between flips show at once and cost the game no frame.
    const bool immediate = !flip && vsync_;
    if (immediate) SDL_RenderSetVSync(renderer_, 0);
    SDL_RenderPresent(renderer_);
    if (immediate) SDL_RenderSetVSync(renderer_, 1);
    SDL_PumpEvents();
  }

 private:
  bool create_window(int width, int height) {
    Uint32 flags = SDL_WINDOW_SHOWN;
    SDL_DisplayMode desktop;
    if (fullscreen() && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      // Desktop-sized from the start: right even where no window manager makes it full screen.
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      width = desktop.w;
      height = desktop.h;
    }
    window_ = SDL_CreateWindow(title(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) return false;
    window_id_ = SDL_GetWindowID(window_);
    return create_renderer();
  }

  bool create_renderer() {
    // Vertical sync where the driver has it: a present then shows one whole page.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    vsync_ = renderer_ != nullptr;
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr;
  }

  // The game destroyed its window, and SDL its renderer and texture with it.
  bool window_gone() const { return borrowed_ && window_ && SDL_GetWindowFromID(window_id_) != window_; }
  void forget_window() {
    window_ = nullptr;
    borrowed_ = false;
    renderer_ = nullptr;
    texture_ = nullptr;
  }

  SDL_Window* window_ = nullptr;
  Uint32 window_id_ = 0;
  bool borrowed_ = false;  // the game's window (libzorvwin): never destroyed here
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  bool vsync_ = false;
  std::vector<uint32_t> expanded_;  // 8 bits per pixel, through the palette
};

}  // namespace

std::unique_ptr<Backend> open_sdl(const BackendRequest& request) {
  if (!(request.automatic ? start_announced_video() : start_video(nullptr))) return nullptr;
  return std::make_unique<SdlWindow>();
}

}  // namespace display
}  // namespace winplat

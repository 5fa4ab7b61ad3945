// zorvgraph on the headless stand-in, side by side with memcpy, SDL2 and,
// when ZORV_BENCH_BASELINE names another build of libzorvgraph.so, that
// build. Every case is registered as "case:contender"; run with
// --benchmark_enable_random_interleaving=true and repetitions so that the
// contenders of a case take turns, and bench/ratios.py turns the JSON into
// ratios (scripts/bench.sh does both).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <zorvgraph.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The exports a case uses, from the library linked here or from the baseline.
struct Graph {
  int (*init)(zorv_window);
  int (*set_mode)(int, int, int);
  int (*create_virtual)(int, int);
  int (*virblit)(int, int, int, int, int, int, int, int, int);
  int (*blit)(int, int, int, int, int, int, int, int);
  int (*flip)();
  int (*text_out)(int, int, const char*, int);
  int (*setpixel)(int, int, int, int);
  int (*mapRGB)(int, int, int);
  int (*load_image)(const char*, int*, int*);
  int (*screenshot)(const char*);
  int (*kill)();
};

const Graph kLinked = {zorv_graph_init,       zorv_graph_set_mode,   zorv_graph_create_virtual,
                       zorv_graph_virblit,    zorv_graph_blit,       zorv_graph_flip,
                       zorv_text_out,         zorv_graph_setpixel,   zorv_graph_mapRGB,
                       zorv_graph_load_image, zorv_graph_screenshot, zorv_graph_kill};

template <class F>
void bind(void* lib, F* f, const char* name) {
  *f = reinterpret_cast<F>(dlsym(lib, name));
  if (!*f) {
    std::fprintf(stderr, "baseline has no %s\n", name);
    std::exit(1);
  }
}

// Null when no baseline is asked for.
const Graph* baseline() {
  static Graph g;
  static const Graph* loaded = [] {
    const char* path = std::getenv("ZORV_BENCH_BASELINE");
    if (!path || !*path) return static_cast<const Graph*>(nullptr);
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::exit(1);
    }
    bind(lib, &g.init, "zorv_graph_init");
    bind(lib, &g.set_mode, "zorv_graph_set_mode");
    bind(lib, &g.create_virtual, "zorv_graph_create_virtual");
    bind(lib, &g.virblit, "zorv_graph_virblit");
    bind(lib, &g.blit, "zorv_graph_blit");
    bind(lib, &g.flip, "zorv_graph_flip");
    bind(lib, &g.text_out, "zorv_text_out");
    bind(lib, &g.setpixel, "zorv_graph_setpixel");
    bind(lib, &g.mapRGB, "zorv_graph_mapRGB");
    bind(lib, &g.load_image, "zorv_graph_load_image");
    bind(lib, &g.screenshot, "zorv_graph_screenshot");
    bind(lib, &g.kill, "zorv_graph_kill");
    return static_cast<const Graph*>(&g);
  }();
  return loaded;
}

int window_token;

// An initialised library with a display of the given depth; killed when done.
struct Display {
  const Graph& g;
  Display(const Graph& graph, int depth, int width = 640, int height = 480) : g(graph) {
    if (g.init(&window_token) != 1 || g.set_mode(width, height, depth) != 1) std::abort();
  }
  ~Display() { g.kill(); }
};

// The stand-in's row pitch: whole rows rounded up to 8 bytes.
long pitch_of(int width, int depth) { return (static_cast<long>(width) * (depth / 8) + 7) / 8 * 8; }

Uint32 sdl_format(int depth) {
  return depth == 8    ? SDL_PIXELFORMAT_INDEX8
         : depth == 16 ? SDL_PIXELFORMAT_RGB565
         : depth == 24 ? SDL_PIXELFORMAT_BGR24
                       : SDL_PIXELFORMAT_RGB888;
}

// ---- sprites: which pixels are opaque ----

enum class Shape { diamond, mostly_opaque, scattered };

// diamond: half the pixels, outside a diamond, are the key, in runs.
// mostly_opaque: the four corners, 7% of the pixels, are the key.
// scattered: every other pixel is the key, no runs.
bool opaque(Shape shape, int x, int y, int w, int h) {
  switch (shape) {
    case Shape::diamond:
      return std::abs(2 * x - w) * h + std::abs(2 * y - h) * w <= w * h;
    case Shape::mostly_opaque: {
      const int t = static_cast<int>(std::sqrt(0.035 * w * h));
      const int cx = x < w / 2 ? x : w - 1 - x, cy = y < h / 2 ? y : h - 1 - y;
      return cx + cy >= t;
    }
    default:
      return (x + y) % 2 == 0;
  }
}

// A row's opaque run: row y, from column x, n pixels.
struct Run {
  int y, x, n;
};

std::vector<Run> runs_of(Shape shape, int w, int h) {
  std::vector<Run> runs;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      if (!opaque(shape, x, y, w, h)) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < w && opaque(shape, x, y, w, h)) ++x;
      runs.push_back({y, from, x - from});
    }
  return runs;
}

// A w x h surface drawn with the shape; key and colour as the library maps them.
int draw_sprite(const Graph& g, Shape shape, int w, int h, int key, int colour) {
  const int src = g.create_virtual(w, h), row = g.create_virtual(w, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) g.setpixel(row, x, 0, opaque(shape, x, y, w, h) ? colour : key);
    g.virblit(row, src, 0, 0, w, 1, 0, y, -1);
  }
  return src;
}

SDL_Surface* sdl_sprite(Shape shape, int depth, int w, int h, bool rle) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  const Uint32 key = SDL_MapRGB(src->format, 255, 0, 255), colour = SDL_MapRGB(src->format, 10, 200, 30);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SDL_Rect px{x, y, 1, 1};
      SDL_FillRect(src, &px, opaque(shape, x, y, w, h) ? colour : key);
    }
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(src, SDL_TRUE, key);
  SDL_SetSurfaceRLE(src, rle ? 1 : 0);
  return src;
}

// ---- keyless and keyed copies ----

void keyless(benchmark::State& state, const Graph* g, int depth, int w, int h) {
  Display d(*g, depth);
  int src = g->create_virtual(w, h), dst = g->create_virtual(w, h);
  for (auto _ : state) benchmark::DoNotOptimize(g->virblit(src, dst, 0, 0, w, h, 0, 0, -1));
  state.SetBytesProcessed(state.iterations() * w * h * (depth / 8));
}

void memcpy_rows(benchmark::State& state, int depth, int w, int h) {
  const long pitch = pitch_of(w, depth);
  std::vector<unsigned char> src(pitch * h, 1), dst(pitch * h, 0);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) std::memcpy(dst.data() + y * pitch, src.data() + y * pitch, w * (depth / 8));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * w * h * (depth / 8));
}

// SDL's keyless copy: no key, blend mode none, the same format on both sides.
void sdl_keyless(benchmark::State& state, int depth, int w, int h) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  // Written, as the library's surfaces are cleared when made: pages never
  // written all read the one zero page, always in the cache.
  SDL_FillRect(src, nullptr, SDL_MapRGB(src->format, 10, 200, 30));
  for (auto _ : state) {
    SDL_Rect r{0, 0, w, h};
    benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, &r));
  }
  state.SetBytesProcessed(state.iterations() * w * h * (depth / 8));
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// changed: one pixel of the sprite is written before every copy, as a game
// does to a sprite it draws into each frame.
void keyed(benchmark::State& state, const Graph* g, Shape shape, int depth, int w, int h, bool changed) {
  Display d(*g, depth);
  const int key = g->mapRGB(255, 0, 255), colour = g->mapRGB(10, 200, 30);
  const int src = draw_sprite(*g, shape, w, h, key, colour), dst = g->create_virtual(w, h);
  if (changed) {
    for (auto _ : state) {
      g->setpixel(src, w / 2, h / 2, colour);
      benchmark::DoNotOptimize(g->virblit(src, dst, 0, 0, w, h, 0, 0, key));
    }
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(g->virblit(src, dst, 0, 0, w, h, 0, 0, key));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void sdl_keyed(benchmark::State& state, Shape shape, int depth, int w, int h, bool rle) {
  SDL_Surface* src = sdl_sprite(shape, depth, w, h, rle);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  SDL_Rect first{0, 0, w, h};
  SDL_BlitSurface(src, nullptr, dst, &first);  // the RLE encoding happens here, untimed
  for (auto _ : state) {
    SDL_Rect r{0, 0, w, h};
    benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, &r));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// A keyed copy's floor: memcpy of each opaque run, from the runs' pixels
// packed one after another (as a run table keeps them) onto a surface of the
// sprite's size at the stand-in's pitch: the bytes any copy by runs moves.
void floor_keyed(benchmark::State& state, Shape shape, int depth, int w, int h) {
  const int b = depth / 8;
  const long pitch = pitch_of(w, depth);
  const std::vector<Run> runs = runs_of(shape, w, h);
  size_t opaque_bytes = 0;
  for (const Run& r : runs) opaque_bytes += static_cast<size_t>(r.n) * b;
  std::vector<unsigned char> packed(opaque_bytes, 2), dst(pitch * h, 0);
  for (auto _ : state) {
    const unsigned char* from = packed.data();
    for (const Run& r : runs) {
      std::memcpy(dst.data() + r.y * pitch + r.x * b, from, static_cast<size_t>(r.n) * b);
      from += static_cast<size_t>(r.n) * b;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(opaque_bytes));
}

// ---- loading a 1024x1024 24-bit BMP ----

std::string temp_file(const char* name) {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zorvgraph-bench-" + name;
}

const std::string& bmp_1024() {
  static const std::string path = [] {
    std::string p = temp_file("1024.bmp");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 1024, 24, SDL_PIXELFORMAT_BGR24);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024 * 3; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = (x * 7 + y * 13) & 0xFF;
    SDL_SaveBMP(s, p.c_str());
    SDL_FreeSurface(s);
    return p;
  }();
  return path;
}

// Loads kept before the surfaces are let go (untimed), as a game keeps its
// images.
constexpr int kKeptLoads = 10;

void load(benchmark::State& state, const Graph* g, int depth) {
  const std::string& path = bmp_1024();
  // At depth 8 the library has no conversion and refuses the image: -42.
  const int want = depth == 8 ? -42 : 1;
  // One round before timing, as the floor makes its pictures before timing:
  // the stand-in keeps released surfaces' pages (64 MiB of them) for the next
  // surfaces, and the rounds at other depths in between have taken its room.
  auto* d = new Display(*g, depth);
  for (int i = 0; i < kKeptLoads; ++i)
    if (g->load_image(path.c_str(), nullptr, nullptr) != (want > 0 ? i + 1 : want)) std::abort();
  delete d;
  d = new Display(*g, depth);
  int loaded = 0;
  for (auto _ : state) {
    if (++loaded > kKeptLoads) {
      state.PauseTiming();
      delete d;
      d = new Display(*g, depth);
      loaded = 1;
      state.ResumeTiming();
    }
    const int h = g->load_image(path.c_str(), nullptr, nullptr);
    if ((want > 0 && h <= 0) || (want < 0 && h != want)) std::abort();
  }
  delete d;
}

void sdl_load(benchmark::State& state, int depth) {
  const std::string& path = bmp_1024();
  std::vector<SDL_Surface*> kept;
  auto release = [&kept] {
    for (SDL_Surface* s : kept) SDL_FreeSurface(s);
    kept.clear();
  };
  for (auto _ : state) {
    if (kept.size() == kKeptLoads) {
      state.PauseTiming();
      release();
      state.ResumeTiming();
    }
    SDL_Surface* raw = SDL_LoadBMP(path.c_str());
    kept.push_back(SDL_ConvertSurfaceFormat(raw, sdl_format(depth), 0));
    SDL_FreeSurface(raw);
  }
  release();
}

// The floor: the file read into memory, then one copy of its rows into a
// picture. The file's block is reused; the pictures take turns, kKeptLoads of
// them, as the kept surfaces of the loads do, but made once: no page of
// theirs is new, none is cleared. cleared_bytes > 0: each picture is first
// cleared at that size, as a new surface of the display's depth must be.
void floor_load(benchmark::State& state, size_t cleared_bytes = 0) {
  const std::string& path = bmp_1024();
  std::vector<unsigned char> file(54 + 1024 * 1024 * 3);
  const size_t picture_bytes = std::max<size_t>(1024 * 1024 * 3, cleared_bytes);
  std::vector<std::vector<unsigned char>> pictures(kKeptLoads, std::vector<unsigned char>(picture_bytes, 1));
  size_t turn = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(file.data(), 1, file.size(), f) != file.size()) std::abort();
    std::fclose(f);
    unsigned char* picture = pictures[turn++ % kKeptLoads].data();
    if (cleared_bytes) std::memset(picture, 0, cleared_bytes);
    for (int y = 0; y < 1024; ++y) std::memcpy(picture + y * 3072, file.data() + 54 + (1023 - y) * 3072, 3072);
    benchmark::ClobberMemory();
  }
}

// ---- screenshots ----

void screenshot(benchmark::State& state, const Graph* g, int depth, int w, int h) {
  Display d(*g, depth, w, h);
  const std::string path = temp_file("zorv.bmp");
  for (auto _ : state)
    if (g->screenshot(path.c_str()) != 1) std::abort();
  std::remove(path.c_str());
}

void sdl_savebmp(benchmark::State& state, int depth, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  SDL_FillRect(s, nullptr, 0);  // its pages written, as the library's display is cleared
  const std::string path = temp_file("sdl.bmp");
  for (auto _ : state)
    if (SDL_SaveBMP(s, path.c_str()) != 0) std::abort();
  SDL_FreeSurface(s);
  std::remove(path.c_str());
}

// ---- a whole frame ----

// A game's frame at 640x480: a keyless background, 300 keyed 32x32 and 100
// keyed 16x16 sprites at scattered places, a line of text, the flip.
constexpr int kPageW = 640, kPageH = 480, kBigSprites = 300, kSmallSprites = 100;
const char kFrameText[] = "SCORE 0012345   LIVES 3   LEVEL 07";
constexpr int kFrameTextLength = sizeof kFrameText - 1;

struct Spot {
  int x, y;
};

// count places for a size x size sprite wholly on the page, the same for
// every contender.
std::vector<Spot> scattered(int size, int count, uint32_t seed) {
  std::vector<Spot> spots;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int x = static_cast<int>((seed >> 8) % static_cast<uint32_t>(kPageW - size + 1));
    seed = seed * 1664525u + 1013904223u;
    const int y = static_cast<int>((seed >> 8) % static_cast<uint32_t>(kPageH - size + 1));
    spots.push_back({x, y});
  }
  return spots;
}

void frame(benchmark::State& state, const Graph* g, int depth) {
  Display d(*g, depth);
  const int key = g->mapRGB(255, 0, 255), colour = g->mapRGB(10, 200, 30);
  const int background = g->create_virtual(kPageW, kPageH);
  const int big = draw_sprite(*g, Shape::diamond, 32, 32, key, colour);
  const int small = draw_sprite(*g, Shape::mostly_opaque, 16, 16, key, colour);
  const std::vector<Spot> big_at = scattered(32, kBigSprites, 1), small_at = scattered(16, kSmallSprites, 2);
  for (auto _ : state) {
    g->blit(background, 0, 0, kPageW, kPageH, 0, 0, -1);
    for (const Spot& p : big_at) g->blit(big, 0, 0, 32, 32, p.x, p.y, key);
    for (const Spot& p : small_at) g->blit(small, 0, 0, 16, 16, p.x, p.y, key);
    g->flip();
    g->text_out(8, 8, kFrameText, kFrameTextLength);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same frame with SDL's software surfaces: the background blitted, the
// sprites keyed with RLE, the text a keyed surface (made once) over a filled
// box, the window surface updated. The dummy driver's window surface is
// RGB888: at 32 bits the frame is drawn on it; at 16 and 24 bits on a page of
// that format, the window's surface updated as it is (nothing converted), as
// the library's flip converts nothing either.
void sdl_frame(benchmark::State& state, int depth) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::abort();
  SDL_Window* window = SDL_CreateWindow("frame", 0, 0, kPageW, kPageH, 0);
  SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!screen) std::abort();
  SDL_Surface* page = depth == 32 && screen->format->format == sdl_format(32)
                          ? screen
                          : SDL_CreateRGBSurfaceWithFormat(0, kPageW, kPageH, depth, sdl_format(depth));
  SDL_Surface* background = SDL_CreateRGBSurfaceWithFormat(0, kPageW, kPageH, depth, sdl_format(depth));
  SDL_SetSurfaceBlendMode(background, SDL_BLENDMODE_NONE);
  SDL_FillRect(background, nullptr, SDL_MapRGB(background->format, 20, 40, 80));  // its pages written, as above
  SDL_Surface* big = sdl_sprite(Shape::diamond, depth, 32, 32, true);
  SDL_Surface* small = sdl_sprite(Shape::mostly_opaque, depth, 16, 16, true);
  // 8x16 cells, the strokes a third of each cell's pixels.
  SDL_Surface* text = SDL_CreateRGBSurfaceWithFormat(0, 8 * kFrameTextLength, 16, depth, sdl_format(depth));
  const Uint32 key = SDL_MapRGB(text->format, 255, 0, 255), white = SDL_MapRGB(text->format, 255, 255, 255);
  SDL_FillRect(text, nullptr, key);
  for (int y = 2; y < 14; ++y)
    for (int x = 0; x < text->w; ++x)
      if (x % 8 < 7 && (x * 7 + y * 3) % 3 == 0) {
        SDL_Rect px{x, y, 1, 1};
        SDL_FillRect(text, &px, white);
      }
  SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(text, SDL_TRUE, key);
  SDL_SetSurfaceRLE(text, 1);
  const std::vector<Spot> big_at = scattered(32, kBigSprites, 1), small_at = scattered(16, kSmallSprites, 2);
  auto draw = [&] {
    SDL_BlitSurface(background, nullptr, page, nullptr);
    for (const Spot& p : big_at) {
      SDL_Rect r{p.x, p.y, 32, 32};
      SDL_BlitSurface(big, nullptr, page, &r);
    }
    for (const Spot& p : small_at) {
      SDL_Rect r{p.x, p.y, 16, 16};
      SDL_BlitSurface(small, nullptr, page, &r);
    }
    SDL_Rect box{8, 8, text->w, text->h};
    SDL_FillRect(page, &box, 0);
    SDL_BlitSurface(text, nullptr, page, &box);
    SDL_UpdateWindowSurface(window);
  };
  draw();  // the RLE encodings happen here, untimed
  for (auto _ : state) draw();
  state.SetItemsProcessed(state.iterations());
  SDL_FreeSurface(text);
  SDL_FreeSurface(small);
  SDL_FreeSurface(big);
  SDL_FreeSurface(background);
  if (page != screen) SDL_FreeSurface(page);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The frame's floor: memcpy of the background's rows and of every sprite's
// opaque runs, at the stand-in's pitch; no text.
void floor_frame(benchmark::State& state, int depth) {
  const int b = depth / 8;
  const long pitch = pitch_of(kPageW, depth);
  std::vector<unsigned char> background(pitch * kPageH, 1), page(pitch * kPageH, 0);
  const std::vector<Run> big_runs = runs_of(Shape::diamond, 32, 32), small_runs = runs_of(Shape::mostly_opaque, 16, 16);
  const std::vector<unsigned char> big(32 * 32 * b, 2), small(16 * 16 * b, 3);
  const std::vector<Spot> big_at = scattered(32, kBigSprites, 1), small_at = scattered(16, kSmallSprites, 2);
  auto put = [&](const std::vector<Run>& runs, const std::vector<unsigned char>& pixels, int size, const Spot& p) {
    for (const Run& r : runs)
      std::memcpy(page.data() + (p.y + r.y) * pitch + (p.x + r.x) * b, pixels.data() + (r.y * size + r.x) * b,
                  static_cast<size_t>(r.n) * b);
  };
  for (auto _ : state) {
    for (int y = 0; y < kPageH; ++y)
      std::memcpy(page.data() + y * pitch, background.data() + y * pitch, static_cast<size_t>(kPageW) * b);
    for (const Spot& p : big_at) put(big_runs, big, 32, p);
    for (const Spot& p : small_at) put(small_runs, small, 16, p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- registration ----

std::string size_name(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

template <class... Args>
void add(const std::string& name, benchmark::TimeUnit unit, Args&&... args) {
  benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)->Unit(unit);
}

// The library and, when loaded, the baseline under one case name.
template <class F>
void add_graphs(const std::string& name, benchmark::TimeUnit unit, F f) {
  add(name + ":zorv", unit, [f](benchmark::State& s) { f(s, &kLinked); });
  if (const Graph* b = baseline()) add(name + ":base", unit, [f, b](benchmark::State& s) { f(s, b); });
}

void register_all() {
  using benchmark::kMicrosecond;
  using benchmark::kMillisecond;
  const int sizes[][2] = {{16, 16}, {32, 32}, {64, 64}, {256, 256}, {640, 480}};
  for (int depth : {16, 24, 32}) {
    const std::string bits = std::to_string(depth) + " bit ";
    for (const auto& s : sizes) {
      const int w = s[0], h = s[1];
      const bool large = w >= 256;
      const std::string at = bits + size_name(w, h);
      add_graphs("keyless " + at, kMicrosecond,
                 [=](benchmark::State& st, const Graph* g) { keyless(st, g, depth, w, h); });
      add("keyless " + at + ":memcpy", kMicrosecond, [=](benchmark::State& st) { memcpy_rows(st, depth, w, h); });
      add("keyless " + at + ":sdl", kMicrosecond, [=](benchmark::State& st) { sdl_keyless(st, depth, w, h); });
      const struct {
        const char* name;
        Shape shape;
      } shapes[] = {
          {"half-key", Shape::diamond}, {"mostly opaque", Shape::mostly_opaque}, {"scattered", Shape::scattered}};
      for (const auto& sh : shapes) {
        // Every other pixel keyed is a large sprite's worst case only.
        if (sh.shape == Shape::scattered && !large) continue;
        const std::string name = "keyed " + std::string(sh.name) + " " + at;
        const Shape shape = sh.shape;
        add_graphs(name, kMicrosecond,
                   [=](benchmark::State& st, const Graph* g) { keyed(st, g, shape, depth, w, h, false); });
        if (large || (w == 16 && shape == Shape::diamond))
          add(name + ":sdl", kMicrosecond, [=](benchmark::State& st) { sdl_keyed(st, shape, depth, w, h, false); });
        add(name + ":sdl_rle", kMicrosecond, [=](benchmark::State& st) { sdl_keyed(st, shape, depth, w, h, true); });
        if (large && shape != Shape::scattered)
          add(name + ":floor", kMicrosecond, [=](benchmark::State& st) { floor_keyed(st, shape, depth, w, h); });
      }
    }
    add_graphs("keyed changed half-key " + bits + "256x256", kMicrosecond,
               [=](benchmark::State& st, const Graph* g) { keyed(st, g, Shape::diamond, depth, 256, 256, true); });
    const std::string frame_name = "frame " + bits + "640x480";
    add_graphs(frame_name, kMicrosecond, [=](benchmark::State& st, const Graph* g) { frame(st, g, depth); });
    add(frame_name + ":sdl", kMicrosecond, [=](benchmark::State& st) { sdl_frame(st, depth); });
    add(frame_name + ":floor", kMicrosecond, [=](benchmark::State& st) { floor_frame(st, depth); });
  }
  for (int depth : {8, 16, 24, 32}) {
    const std::string name = "load 1024x1024 onto " + std::to_string(depth) + " bit";
    add_graphs(name, kMillisecond, [=](benchmark::State& st, const Graph* g) { load(st, g, depth); });
    add(name + ":sdl", kMillisecond, [=](benchmark::State& st) { sdl_load(st, depth); });
    add(name + ":floor", kMillisecond, [](benchmark::State& st) { floor_load(st); });
    if (depth > 8)
      add(name + ":cleared_floor", kMillisecond,
          [depth](benchmark::State& st) { floor_load(st, size_t{1024} * 1024 * (depth / 8)); });
  }
  for (int depth : {16, 32})
    for (const auto& s : {std::make_pair(640, 480), std::make_pair(1920, 1080)}) {
      const int w = s.first, h = s.second;
      const std::string name = "screenshot " + std::to_string(depth) + " bit " + size_name(w, h);
      add_graphs(name, kMillisecond, [=](benchmark::State& st, const Graph* g) { screenshot(st, g, depth, w, h); });
      add(name + ":sdl", kMillisecond, [=](benchmark::State& st) { sdl_savebmp(st, depth, w, h); });
    }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("ZORV_VIDEO", "headless", 1);
  benchmark::Initialize(&argc, argv);
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

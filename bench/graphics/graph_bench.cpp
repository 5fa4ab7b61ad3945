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
  int (*setpixel)(int, int, int, int);
  int (*mapRGB)(int, int, int);
  int (*load_image)(const char*, int*, int*);
  int (*screenshot)(const char*);
  int (*kill)();
};

const Graph kLinked = {zorv_graph_init,       zorv_graph_set_mode,   zorv_graph_create_virtual,
                       zorv_graph_virblit,    zorv_graph_setpixel,   zorv_graph_mapRGB,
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
  const std::string path = temp_file("sdl.bmp");
  for (auto _ : state)
    if (SDL_SaveBMP(s, path.c_str()) != 0) std::abort();
  SDL_FreeSurface(s);
  std::remove(path.c_str());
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
  const int sizes[][2] = {{256, 256}, {640, 480}};
  for (int depth : {16, 24, 32}) {
    const std::string bits = std::to_string(depth) + " bit ";
    for (const auto& s : sizes) {
      const int w = s[0], h = s[1];
      const std::string at = bits + size_name(w, h);
      add_graphs("keyless " + at, kMicrosecond,
                 [=](benchmark::State& st, const Graph* g) { keyless(st, g, depth, w, h); });
      add("keyless " + at + ":memcpy", kMicrosecond, [=](benchmark::State& st) { memcpy_rows(st, depth, w, h); });
      const struct {
        const char* name;
        Shape shape;
      } shapes[] = {
          {"half-key", Shape::diamond}, {"mostly opaque", Shape::mostly_opaque}, {"scattered", Shape::scattered}};
      for (const auto& sh : shapes) {
        const std::string name = "keyed " + std::string(sh.name) + " " + at;
        const Shape shape = sh.shape;
        add_graphs(name, kMicrosecond,
                   [=](benchmark::State& st, const Graph* g) { keyed(st, g, shape, depth, w, h, false); });
        add(name + ":sdl", kMicrosecond, [=](benchmark::State& st) { sdl_keyed(st, shape, depth, w, h, false); });
        add(name + ":sdl_rle", kMicrosecond, [=](benchmark::State& st) { sdl_keyed(st, shape, depth, w, h, true); });
      }
    }
    add_graphs("keyed half-key " + bits + "16x16", kMicrosecond,
               [=](benchmark::State& st, const Graph* g) { keyed(st, g, Shape::diamond, depth, 16, 16, false); });
    add("keyed half-key " + bits + "16x16:sdl", kMicrosecond,
        [=](benchmark::State& st) { sdl_keyed(st, Shape::diamond, depth, 16, 16, false); });
    add_graphs("keyed changed half-key " + bits + "256x256", kMicrosecond,
               [=](benchmark::State& st, const Graph* g) { keyed(st, g, Shape::diamond, depth, 256, 256, true); });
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

// zorvgraph on the headless stand-in, side by side with memcpy and SDL2 in one run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <zorvgraph.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int window_token;
int pattern = 0;  // of the keyed sprite, see opaque()

// Initialised library with a display of the given depth; killed when done.
struct Display {
  Display(int depth, int width = 640, int height = 480) {
    if (zorv_graph_init(&window_token) != 1 || zorv_graph_set_mode(width, height, depth) != 1) std::abort();
  }
  ~Display() { zorv_graph_kill(); }
};

// The stand-in's row pitch: whole rows rounded up to 8 bytes.
long pitch_of(int width, int depth) { return (static_cast<long>(width) * (depth / 8) + 7) / 8 * 8; }

void args(benchmark::internal::Benchmark* b) {
  for (int depth : {16, 24, 32})
    for (int side : {256, 640}) b->Args({depth, side});
}

void keyed_args(benchmark::internal::Benchmark* b) {
  for (int p : {0, 1})
    for (int depth : {16, 24, 32})
      for (int side : {256, 640}) b->Args({depth, side, p});
}

int height_for(int side) { return side == 640 ? 480 : 256; }

void BM_virblit_keyless(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)), h = height_for(w);
  Display d(depth);
  int src = zorv_graph_create_virtual(w, h), dst = zorv_graph_create_virtual(w, h);
  for (auto _ : state) benchmark::DoNotOptimize(zorv_graph_virblit(src, dst, 0, 0, w, h, 0, 0, -1));
  state.SetBytesProcessed(state.iterations() * w * h * (depth / 8));
}

void BM_memcpy_rows(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)), h = height_for(w);
  const long pitch = pitch_of(w, depth);
  std::vector<unsigned char> src(pitch * h, 1), dst(pitch * h, 0);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) std::memcpy(dst.data() + y * pitch, src.data() + y * pitch, w * (depth / 8));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * w * h * (depth / 8));
}

// A diamond sprite: the pixels outside it, half of them, are the key.
bool opaque(int x, int y, int w, int h) { return std::abs(2 * x - w) * h + std::abs(2 * y - h) * w <= w * h; }

void BM_virblit_keyed(benchmark::State& state) {
  pattern = static_cast<int>(state.range(2));
  const int depth = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)), h = height_for(w);
  Display d(depth);
  int src = zorv_graph_create_virtual(w, h), dst = zorv_graph_create_virtual(w, h);
  const int key = zorv_graph_mapRGB(255, 0, 255), colour = zorv_graph_mapRGB(10, 200, 30);
  // Drawn through a keyless copy of a picture row by row: setpixel per pixel would take long.
  int row = zorv_graph_create_virtual(w, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) zorv_graph_setpixel(row, x, 0, opaque(x, y, w, h) ? colour : key);
    zorv_graph_virblit(row, src, 0, 0, w, 1, 0, y, -1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(zorv_graph_virblit(src, dst, 0, 0, w, h, 0, 0, key));
  state.SetItemsProcessed(state.iterations() * w * h);
}

Uint32 sdl_format(int depth) {
  return depth == 16 ? SDL_PIXELFORMAT_RGB565 : depth == 24 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_RGB888;
}

void BM_sdl_keyed(benchmark::State& state) {
  pattern = static_cast<int>(state.range(2));
  const int depth = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)), h = height_for(w);
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  const Uint32 key = SDL_MapRGB(src->format, 255, 0, 255), colour = SDL_MapRGB(src->format, 10, 200, 30);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SDL_Rect px{x, y, 1, 1};
      SDL_FillRect(src, &px, opaque(x, y, w, h) ? colour : key);
    }
  SDL_SetSurfaceRLE(src, 0);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(src, SDL_TRUE, key);
  for (auto _ : state) {
    SDL_Rect r{0, 0, w, h};
    benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, &r));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// A 1024x1024 24-bit BMP written once.
const std::string& bmp_1024() {
  static const std::string path = [] {
    std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zorvgraph-bench-1024.bmp";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 1024, 24, SDL_PIXELFORMAT_BGR24);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024 * 3; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = (x * 7 + y * 13) & 0xFF;
    SDL_SaveBMP(s, p.c_str());
    SDL_FreeSurface(s);
    return p;
  }();
  return path;
}

void BM_load_image(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const std::string& path = bmp_1024();
  auto* d = new Display(depth);
  int loaded = 0;
  for (auto _ : state) {
    if (++loaded == 500) {  // the table holds 511: start again, untimed
      state.PauseTiming();
      delete d;
      d = new Display(depth);
      loaded = 1;
      state.ResumeTiming();
    }
    if (zorv_graph_load_image(path.c_str(), nullptr, nullptr) <= 0) std::abort();
  }
  delete d;
}

// The converted surface is kept, as the library keeps a loaded image in its
// slot: both sides write each picture into memory it has not used before.
void BM_sdl_load_convert(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const std::string& path = bmp_1024();
  std::vector<SDL_Surface*> kept;
  auto release = [&kept] {
    for (SDL_Surface* s : kept) SDL_FreeSurface(s);
    kept.clear();
  };
  for (auto _ : state) {
    if (kept.size() == 499) {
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

std::string shot_path(const char* who) {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zorvgraph-bench-" + who + ".bmp";
}

void shot_args(benchmark::internal::Benchmark* b) {
  for (int depth : {16, 32}) {
    b->Args({depth, 640, 480});
    b->Args({depth, 1920, 1080});
  }
}

void BM_screenshot(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1));
  const int h = static_cast<int>(state.range(2));
  Display d(depth, w, h);
  const std::string path = shot_path("zorv");
  for (auto _ : state)
    if (zorv_graph_screenshot(path.c_str()) != 1) std::abort();
  std::remove(path.c_str());
}

void BM_sdl_savebmp(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1));
  const int h = static_cast<int>(state.range(2));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth, sdl_format(depth));
  const std::string path = shot_path("sdl");
  for (auto _ : state)
    if (SDL_SaveBMP(s, path.c_str()) != 0) std::abort();
  SDL_FreeSurface(s);
  std::remove(path.c_str());
}

BENCHMARK(BM_memcpy_rows)->Apply(args);
BENCHMARK(BM_virblit_keyless)->Apply(args);
BENCHMARK(BM_sdl_keyed)->Apply(keyed_args);
BENCHMARK(BM_virblit_keyed)->Apply(keyed_args);
BENCHMARK(BM_sdl_load_convert)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_image)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sdl_savebmp)->Apply(shot_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_screenshot)->Apply(shot_args)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("ZORV_VIDEO", "headless", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

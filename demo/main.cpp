// Zorv demo: bouncing sprites over a tiled background, a plink on every bounce
// panned by the sprite's place, settings kept between runs, and two demos
// sharing their sprites over TCP.
//
//   zorv_demo [--frames N] [--screenshot FILE] [--host PORT | --join ADDRESS:PORT] [--assets DIR]
#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorvcore.h>
#include <zorvgraph.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "assets.h"
#include "input.h"
#include "link.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kDepth = 32;
constexpr int kSprite = 32;
constexpr int kSprites = 8;
constexpr int kVoices = 4;  // copies of the plink, so bounces can overlap
constexpr const char* kApp = "ZorvDemo";

struct Options {
  long frames = -1;
  std::string screenshot;
  int host_port = 0;
  std::string join_address;
  int join_port = 0;
  std::string assets = "zorv-demo-assets";
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--frames" && has_value) {
      o.frames = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--screenshot" && has_value) {
      o.screenshot = argv[++i];
    } else if (a == "--host" && has_value) {
      o.host_port = std::atoi(argv[++i]);
    } else if (a == "--join" && has_value) {
      std::string target = argv[++i];
      size_t colon = target.rfind(':');
      if (colon == std::string::npos) return false;
      o.join_address = target.substr(0, colon);
      o.join_port = std::atoi(target.c_str() + colon + 1);
    } else if (a == "--assets" && has_value) {
      o.assets = argv[++i];
    } else {
      return false;
    }
  }
  return !(o.host_port && o.join_port);
}

int get_number(const char* name, int fallback) {
  int value = 0;
  return zorv_get_config(kApp, name, reinterpret_cast<char*>(&value), sizeof value, 0) == 0 ? value : fallback;
}

void set_number(const char* name, int value) {
  if (zorv_set_config(kApp, name, reinterpret_cast<const char*>(&value), sizeof value, 0) != 0)
    zorv_logerr((std::string("demo: cannot store setting ") + name).c_str());
}

struct Sprite {
  int x, y, dx, dy;
};

// The background: a tile drawn pixel by pixel, then blitted across a
// full-screen surface.
int make_background() {
  int tile = zorv_graph_create_virtual(32, 32);
  int background = zorv_graph_create_virtual(kWidth, kHeight);
  if (tile < 0 || background < 0) return -1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool line = x == 0 || y == 0;
      bool dot = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 5;
      int shade = 24 + (x + y) / 2;
      zorv_graph_setpixel(tile, x, y,
                          line  ? zorv_graph_mapRGB(40, 60, 90)
                          : dot ? zorv_graph_mapRGB(70, 90, 130)
                                : zorv_graph_mapRGB(shade / 2, shade / 2, shade));
    }
  for (int y = 0; y < kHeight; y += 32)
    for (int x = 0; x < kWidth; x += 32) zorv_graph_virblit(tile, background, 0, 0, 32, 32, x, y, -1);
  return background;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: %s [--frames N] [--screenshot FILE] [--host PORT | --join ADDRESS:PORT] [--assets DIR]\n",
                 argv[0]);
    return 2;
  }
  zorv_logstd("demo: starting");
  demo::Assets assets = demo::make_assets(opt.assets);

  int runs = get_number("Runs", 0) + 1;
  int volume = get_number("Volume", -1);
  if (volume < 0 || volume > 100) {
    volume = 80;
    set_number("Volume", volume);
  }
  set_number("Runs", runs);
  int best = get_number("BestBounces", 0);

  demo::Window window = demo::open_window();
  if (zorv_graph_init(window.graphics) != 1 || zorv_graph_set_mode(kWidth, kHeight, kDepth) != 1) {
    zorv_logerr("demo: no display");
    std::fprintf(stderr, "demo: cannot open a %dx%dx%d display (last error %d)\n", kWidth, kHeight, kDepth,
                 zorv_graph_get_last_error());
    return 1;
  }
  int background = make_background();
  int ball = zorv_graph_load_image(assets.ball.c_str(), nullptr, nullptr);
  int remote_ball = zorv_graph_load_image(assets.remote_ball.c_str(), nullptr, nullptr);
  if (background < 0 || ball < 0 || remote_ball < 0) {
    zorv_logerr("demo: cannot load the pictures");
    zorv_graph_kill();
    return 1;
  }
  const int key = zorv_graph_mapRGB(255, 0, 255);

  bool sound = zorv_snd_init(window.sound) == 0;
  std::vector<int> voices;
  for (int i = 0; sound && i < kVoices; ++i) {
    int h = zorv_snd_load(assets.bounce.c_str());
    if (h > 0) {
      zorv_snd_set_volume(h, volume);
      voices.push_back(h);
    }
  }
  if (!sound || voices.empty()) zorv_logerr("demo: playing without sound");

  demo::Link link;
  if (opt.host_port && !link.host(opt.host_port)) zorv_logerr(("demo: " + link.error()).c_str());
  if (opt.join_port && !link.join(opt.join_address, opt.join_port)) zorv_logerr(("demo: " + link.error()).c_str());

  window.interactive = demo::window_shown();
  if (opt.frames < 0 && !window.interactive) opt.frames = 300;  // nobody can close a headless run

  std::vector<Sprite> sprites;
  unsigned seed = static_cast<unsigned>(runs) * 2654435761u + (opt.join_port ? 7u : 1u);
  for (int i = 0; i < kSprites; ++i) {
    seed = seed * 1103515245u + 12345u;
    sprites.push_back({static_cast<int>(seed >> 8) % (kWidth - kSprite),
                       static_cast<int>(seed >> 16) % (kHeight - kSprite), (i % 2 ? 1 : -1) * (2 + i % 3),
                       (i % 3 ? 1 : -1) * (2 + i % 4)});
  }

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto next_frame = start;
  long frame = 0;
  int sounds_played = 0, bounces = 0, voice = 0;
  double fps = 0;
  auto fps_mark = start;
  long fps_frames = 0;

  while (opt.frames < 0 || frame < opt.frames) {
    if (demo::poll_quit()) break;

    std::vector<demo::Position> mine;
    for (Sprite& s : sprites) {
      s.x += s.dx;
      s.y += s.dy;
      bool bounced = false;
      if (s.x < 0 || s.x > kWidth - kSprite) {
        s.dx = -s.dx;
        s.x = s.x < 0 ? 0 : kWidth - kSprite;
        bounced = true;
      }
      if (s.y < 0 || s.y > kHeight - kSprite) {
        s.dy = -s.dy;
        s.y = s.y < 0 ? 0 : kHeight - kSprite;
        bounced = true;
      }
      if (bounced) {
        ++bounces;
        if (!voices.empty()) {
          int h = voices[voice++ % voices.size()];
          zorv_snd_stop(h);
          zorv_snd_set_pan(h, s.x * 200 / (kWidth - kSprite) - 100);
          if (zorv_snd_play(h, 0) == 0) ++sounds_played;
        }
      }
      mine.push_back({static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)});
    }
    link.exchange(mine);

    zorv_graph_blit(background, 0, 0, kWidth, kHeight, 0, 0, -1);
    for (const demo::Position& p : link.theirs())
      if (p.x >= 0 && p.y >= 0 && p.x <= kWidth - kSprite && p.y <= kHeight - kSprite)
        zorv_graph_blit(remote_ball, 0, 0, kSprite, kSprite, p.x, p.y, key);
    for (const Sprite& s : sprites) zorv_graph_blit(ball, 0, 0, kSprite, kSprite, s.x, s.y, key);

    int result = zorv_graph_flip();
    if (result != 0) zorv_logerr("demo: flip failed");

    char line[96];
    int n = std::snprintf(line, sizeof line, "%5.1f fps  bounces %d  best %d%s", fps, bounces, best,
                          link.connected() ? "  peer joined" : "");
    zorv_text_out(8, 8, line, n);

    ++frame;
    ++fps_frames;
    auto now = clock::now();
    double since = std::chrono::duration<double>(now - fps_mark).count();
    if (since >= 0.5) {
      fps = fps_frames / since;
      fps_mark = now;
      fps_frames = 0;
    }
    next_frame += std::chrono::microseconds(16667);
    if (next_frame > now)
      std::this_thread::sleep_until(next_frame);
    else
      next_frame = now;
  }
  double seconds = std::chrono::duration<double>(clock::now() - start).count();

  int shot = 1;
  if (!opt.screenshot.empty()) {
    shot = zorv_graph_screenshot(opt.screenshot.c_str());
    if (shot != 1) zorv_logerr("demo: screenshot failed");
  }
  if (bounces > best) set_number("BestBounces", bounces);

  std::printf(
      "run %d: frames %ld, time %.2f s, %.1f fps, sounds played %d, bytes sent %lld, bytes received %lld%s\n", runs,
      frame, seconds, seconds > 0 ? frame / seconds : 0.0, sounds_played, link.bytes_sent(), link.bytes_received(),
      opt.screenshot.empty() ? "" : (shot == 1 ? (", screenshot " + opt.screenshot).c_str() : ", screenshot failed"));
  char summary[160];
  std::snprintf(summary, sizeof summary, "demo: %ld frames, %d bounces, %d sounds, %lld bytes sent, %lld received",
                frame, bounces, sounds_played, link.bytes_sent(), link.bytes_received());
  zorv_logstd(summary);

  link.close();
  if (sound) zorv_snd_kill();
  zorv_graph_kill();
  demo::close_window(window);
  return shot == 1 ? 0 : 1;
}

// Zorv demo: bouncing sprites over a tiled background, a plink on every bounce
// panned by the sprite's place, settings kept between runs, and two demos
// sharing their sprites over TCP. The game is set up once, then each frame is
// a step, a draw and a wait for the next frame's time.
//
//   zorv_demo [--frames N] [--screenshot FILE] [--host PORT | --join ADDRESS:PORT] [--assets DIR]
#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorvcore.h>
#include <zorvgraph.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "assets.h"
#include "input.h"
#include "link.h"
#include "options.h"
#include "run_folder.h"
#ifdef __EMSCRIPTEN__
#include "web_report.h"
#endif

namespace {

constexpr int kWidth = 640, kHeight = 480, kDepth = 32;
constexpr int kSprite = 32;
constexpr int kSprites = 8;
constexpr int kVoices = 4;  // copies of the plink, so bounces can overlap
constexpr const char* kApp = "ZorvDemo";
// Exit statuses: a bad command line, and a run that could not go on.
constexpr int kBadUsage = 2, kFailed = 1;

int get_number(const char* name, int fallback) {
  int value = 0;
  return zorv_get_config(kApp, name, reinterpret_cast<char*>(&value), sizeof value, 0) == 0 ? value : fallback;
}

void set_number(const char* name, int value) {
  if (zorv_set_config(kApp, name, reinterpret_cast<const char*>(&value), sizeof value, 0) != 0)
    zorv_logerr((std::string("demo: cannot store setting ") + name).c_str());
}

// Says why the demo cannot go on, in the log and to whoever started it.
void complain(const std::string& why) {
  zorv_logerr(("demo: " + why).c_str());
  std::fprintf(stderr, "demo: %s\n", why.c_str());
}

struct Sprite {
  int x, y, dx, dy;
};

// Everything the game keeps from frame to frame.
struct Game {
  demo::Window window{};
  demo::Link link;
  int background = -1, ball = -1, remote_ball = -1, key = 0;
  bool sound = false;
  std::vector<int> voices;
  size_t next_voice = 0;
  std::vector<Sprite> sprites;
  int runs = 0, best = 0, bounces = 0, sounds_played = 0;
  int clicked_x = -1, clicked_y = -1;  // the last click, in game pixels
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

bool set_up_link(const demo::Options& opt, Game& g) {
  if (opt.host_port && !g.link.host(opt.host_port)) return complain(g.link.error()), false;
  if (opt.join_port && !g.link.join(opt.join_address, opt.join_port)) return complain(g.link.error()), false;
  return true;
}

void set_up_settings(Game& g) {
  g.runs = get_number("Runs", 0) + 1;
  set_number("Runs", g.runs);
  g.best = get_number("BestBounces", 0);
}

bool set_up_pictures(const demo::Assets& assets, Game& g) {
  g.window = demo::open_window();
  if (zorv_graph_init(g.window.graphics) != 1 || zorv_graph_set_mode(kWidth, kHeight, kDepth) != 1) {
    complain("cannot open a " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x" + std::to_string(kDepth) +
             " display (last error " + std::to_string(zorv_graph_get_last_error()) + ")");
    return false;
  }
  g.background = make_background();
  g.ball = zorv_graph_load_image(assets.ball.c_str(), nullptr, nullptr);
  g.remote_ball = zorv_graph_load_image(assets.remote_ball.c_str(), nullptr, nullptr);
  if (g.background < 0 || g.ball < 0 || g.remote_ball < 0) {
    complain("cannot load the pictures");
    zorv_graph_kill();
    return false;
  }
  g.key = zorv_graph_mapRGB(255, 0, 255);
  return true;
}

// Without a sound device the demo plays on, silent.
void set_up_sound(const demo::Assets& assets, Game& g) {
  int volume = get_number("Volume", -1);
  if (volume < 0 || volume > 100) {
    volume = 80;
    set_number("Volume", volume);
  }
  g.sound = zorv_snd_init(g.window.sound) == 0;
  for (int i = 0; g.sound && i < kVoices; ++i) {
    int h = zorv_snd_load(assets.bounce.c_str());
    if (h > 0) {
      zorv_snd_set_volume(h, volume);
      g.voices.push_back(h);
    }
  }
  if (g.voices.empty()) zorv_logerr("demo: playing without sound");
}

// The same start for the same run count; a joining demo's differs from its host's.
void set_up_sprites(bool joining, Game& g) {
  unsigned seed = static_cast<unsigned>(g.runs) * 2654435761u + (joining ? 7u : 1u);
  for (int i = 0; i < kSprites; ++i) {
    seed = seed * 1103515245u + 12345u;
    g.sprites.push_back({static_cast<int>(seed >> 8) % (kWidth - kSprite),
                         static_cast<int>(seed >> 16) % (kHeight - kSprite), (i % 2 ? 1 : -1) * (2 + i % 3),
                         (i % 3 ? 1 : -1) * (2 + i % 4)});
  }
}

// The peer first, so a join that cannot happen ends the demo before a window opens.
bool set_up(const demo::Options& opt, Game& g) {
  if (!set_up_link(opt, g)) return false;
  const demo::Assets assets = demo::make_assets(opt.assets);
  set_up_settings(g);
  if (!set_up_pictures(assets, g)) return false;
  set_up_sound(assets, g);
  set_up_sprites(opt.join_port != 0, g);
  g.window.interactive = demo::window_shown();
  return true;
}

// A click puts the first sprite's centre where the player clicked, inside the screen.
void place(Game& g, int x, int y) {
  g.clicked_x = x;
  g.clicked_y = y;
  Sprite& s = g.sprites[0];
  s.x = std::clamp(x - kSprite / 2, 0, kWidth - kSprite);
  s.y = std::clamp(y - kSprite / 2, 0, kHeight - kSprite);
}

void plink(Game& g, const Sprite& s) {
  ++g.bounces;
  if (g.voices.empty()) return;
  const int h = g.voices[g.next_voice++ % g.voices.size()];
  zorv_snd_stop(h);
  zorv_snd_set_pan(h, s.x * 200 / (kWidth - kSprite) - 100);
  if (zorv_snd_play(h, 0) == 0) ++g.sounds_played;
}

// One frame of play: the sprites move and bounce off the edges, and the
// peer learns where they are.
void step(Game& g) {
  std::vector<demo::Position> mine;
  for (Sprite& s : g.sprites) {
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
    if (bounced) plink(g, s);
    mine.push_back({static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)});
  }
  g.link.exchange(mine);
}

// The peer's sprites under ours, a flip, then the status line straight onto
// the visible page.
void draw(const Game& g, double fps) {
  zorv_graph_blit(g.background, 0, 0, kWidth, kHeight, 0, 0, -1);
  for (const demo::Position& p : g.link.theirs())
    if (p.x >= 0 && p.y >= 0 && p.x <= kWidth - kSprite && p.y <= kHeight - kSprite)
      zorv_graph_blit(g.remote_ball, 0, 0, kSprite, kSprite, p.x, p.y, g.key);
  for (const Sprite& s : g.sprites) zorv_graph_blit(g.ball, 0, 0, kSprite, kSprite, s.x, s.y, g.key);
  if (zorv_graph_flip() != 0) zorv_logerr("demo: flip failed");

  char line[96];
  int n = std::snprintf(line, sizeof line, "%5.1f fps  bounces %d  best %d%s", fps, g.bounces, g.best,
                        g.link.connected() ? "  peer joined" : "");
  zorv_text_out(8, 8, line, n);
}

// Holds the game to 60 frames a second and measures the rate it reaches.
class Pacer {
 public:
  using clock = std::chrono::steady_clock;

  void wait() {
    ++frames_;
    ++since_mark_;
    const auto now = clock::now();
    const double since = std::chrono::duration<double>(now - mark_).count();
    if (since >= 0.5) {
      fps_ = since_mark_ / since;
      mark_ = now;
      since_mark_ = 0;
    }
    next_ += std::chrono::microseconds(16667);
    if (next_ > now)
      std::this_thread::sleep_until(next_);
    else
      next_ = now;  // behind: catch up by showing fewer frames, not by racing
  }
  long frames() const { return frames_; }
  double fps() const { return fps_; }
  double seconds() const { return std::chrono::duration<double>(clock::now() - start_).count(); }

 private:
  const clock::time_point start_ = clock::now();
  clock::time_point next_ = start_, mark_ = start_;
  long frames_ = 0, since_mark_ = 0;
  double fps_ = 0;
};

// The summary line names the run folder's files as they are from where the demo was started.
std::string in_folder(const std::string& folder, const std::string& path) {
  return path.empty() || path[0] == '/' ? path : folder + "/" + path;
}

int finish(const demo::Options& opt, const std::string& folder, const Pacer& pacer, Game& g) {
  const double seconds = pacer.seconds();
  int shot = 1;
  if (!opt.screenshot.empty()) {
    shot = zorv_graph_screenshot(opt.screenshot.c_str());
    if (shot != 1) complain("cannot write the screenshot " + in_folder(folder, opt.screenshot));
  }
  if (g.bounces > g.best) set_number("BestBounces", g.bounces);

  std::string files = shot == 1 && !opt.screenshot.empty() ? ", screenshot " + in_folder(folder, opt.screenshot) : "";
  files += ", log " + in_folder(folder, "zorvlog.txt");
  std::printf("run %d: frames %ld, time %.2f s, %.1f fps, sounds played %d, bytes sent %lld, bytes received %lld%s\n",
              g.runs, pacer.frames(), seconds, seconds > 0 ? pacer.frames() / seconds : 0.0, g.sounds_played,
              g.link.bytes_sent(), g.link.bytes_received(), files.c_str());
  char summary[160];
  std::snprintf(summary, sizeof summary, "demo: %ld frames, %d bounces, %d sounds, %lld bytes sent, %lld received",
                pacer.frames(), g.bounces, g.sounds_played, g.link.bytes_sent(), g.link.bytes_received());
  zorv_logstd(summary);
  return shot == 1 ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  demo::Options opt;
  const std::string wrong = demo::parse(argc, argv, opt);
  if (!wrong.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], wrong.c_str());
    std::fprintf(stderr, demo::kUsage, argv[0]);
    return kBadUsage;
  }
  std::string why;
  const std::string folder = demo::enter_run_folder("demo-run", why);
  if (folder.empty()) {
    std::fprintf(stderr, "demo: %s\n", why.c_str());
    return kFailed;
  }

  zorv_logstd("demo: starting");
  Game g;
  if (!set_up(opt, g)) {
    g.link.close();
    return kFailed;
  }
  if (opt.frames < 0 && !g.window.interactive) opt.frames = 300;  // nobody can close a headless run

  Pacer pacer;
  while ((opt.frames < 0 || pacer.frames() < opt.frames) && !demo::poll_quit()) {
    int x, y;
    if (demo::poll_click(x, y)) place(g, x, y);
    step(g);
    draw(g, pacer.fps());
    pacer.wait();
  }
  const int status = finish(opt, folder, pacer, g);
#ifdef __EMSCRIPTEN__
  demo::send_report(
      {pacer.frames(), g.runs, opt.screenshot, g.link.bytes_sent(), g.link.bytes_received(), g.clicked_x, g.clicked_y});
#endif

  g.link.close();
  if (g.sound) zorv_snd_kill();
  zorv_graph_kill();
  demo::close_window(g.window);
  return status;
}

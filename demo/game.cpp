/*
 * Runs a small game in which a ship catches falling balls, alone or beside a peer's ship. All
 * state lives in the Game passed to each function. set_up must come first and succeed: it opens
 * the link, makes the assets, reads the settings, then prepares pictures, sound and balls. After
 * that, step moves everything by one frame and exchanges ship positions, and draw shows the
 * result. finish saves the best score and reports the run while the link and display are still
 * open, and tear_down closes them.
 */
#include "game.h"

#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorvcore.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "assets.h"

namespace demo {
namespace {

constexpr int kSprite = 32;  // balls and ships are 32x32
constexpr int kBalls = 8;
constexpr int kShipSpeed = 5;       // pixels a frame while an arrow key is held
constexpr int kCatchDistance = 24;  // centre to centre
constexpr int kVoices = 4;          // copies of the plink, so catches can overlap
constexpr int kVirtualKeyLeft = 0x25, kVirtualKeyUp = 0x26, kVirtualKeyRight = 0x27, kVirtualKeyDown = 0x28;
constexpr const char* kApp = "ZorvDemo";
constexpr int kFailed = 1;

// The setting travels as the raw bytes of an int under type 0, REG_DWORD. Whatever the reason for
// a failed read, a setting not written yet included, the caller gets the fallback.
int get_number(const char* name, int fallback) {
  int value = 0;
  return zorv_get_config(kApp, name, reinterpret_cast<char*>(&value), sizeof value, 0) == ZORV_CORE_DONE ? value
                                                                                                         : fallback;
}

void set_number(const char* name, int value) {
  if (zorv_set_config(kApp, name, reinterpret_cast<const char*>(&value), sizeof value, 0) != ZORV_CORE_DONE)
    zorv_logerr((std::string("demo: cannot store setting ") + name).c_str());
}

// A linear congruential generator that relies on unsigned wraparound. The lowest bits of such a
// generator repeat after very few steps, so they are shifted out before callers take a remainder.
unsigned next_random(Game& g) {
  g.seed = g.seed * 1103515245u + 12345u;
  return g.seed >> 8;
}

// The background: a tile drawn pixel by pixel, then blitted across a
// full-screen surface.
int make_background() {
  int tile = zorv_graph_create_virtual(32, 32);
  int background = zorv_graph_create_virtual(kWidth, kHeight);
  if (tile < 0 || background < 0) return -1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool line = x == 0 || y == 0;
      // The dot takes the pixels whose squared distance from (16, 16) is below 5: an offset of (2,
      // 0) gives 4 and is in, (2, 1) gives 5 and is out.
      bool dot = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 5;
      // Runs from 24 at the top left of the tile to 24 + 62 / 2 = 55 at the bottom right.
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

// A port of 0 means that this side of the link was not asked for; with both at 0 the game runs
// alone and this succeeds. The comma expressions report the error and then return false.
bool set_up_link(const Options& opt, Game& g) {
  if (opt.host_port && !g.link.host(opt.host_port)) return complain(g.link.error()), false;
  if (opt.join_port && !g.link.join(opt.join_address, opt.join_port)) return complain(g.link.error()), false;
  return true;
}

void set_up_settings(Game& g) {
  // Counted and stored at the start, so a run that fails later in set_up still has its number. The
  // first run reads the fallback 0 and becomes run 1.
  g.runs = get_number("Runs", 0) + 1;
  set_number("Runs", g.runs);
  g.best = get_number("BestScore", 0);
}

bool set_up_pictures(const Assets& assets, zorv_window window, Game& g) {
  if (zorv_graph_init(window) != ZORV_GRAPH_DONE || zorv_graph_set_mode(kWidth, kHeight, kDepth) != ZORV_GRAPH_DONE) {
    complain("cannot open a " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x" + std::to_string(kDepth) +
             " display (last error " + std::to_string(zorv_graph_get_last_error()) + ")");
    return false;
  }
  g.background = make_background();
  g.ball = zorv_graph_load_image(assets.ball.c_str(), nullptr, nullptr);
  g.ship = zorv_graph_load_image(assets.ship.c_str(), nullptr, nullptr);
  g.peer_ship = zorv_graph_load_image(assets.peer_ship.c_str(), nullptr, nullptr);
  // One check covers all the handles, since a negative one marks a failure. The display is open by
  // now, so it is shut down here before giving up.
  if (g.background < 0 || g.ball < 0 || g.ship < 0 || g.peer_ship < 0) {
    complain("cannot load the pictures");
    zorv_graph_kill();
    return false;
  }
  g.key = zorv_graph_mapRGB(255, 0, 255);
  return true;
}

// Without a sound device the demo plays on, silent.
void set_up_sound(const Assets& assets, zorv_window window, Game& g) {
  // The fallback of -1 lies outside 0 to 100, so a missing volume and a stored one out of range
  // take the same path: 80 is used and written back.
  int volume = get_number("Volume", -1);
  if (volume < 0 || volume > 100) {
    volume = 80;
    set_number("Volume", volume);
  }
  g.sound = zorv_snd_init(window) == ZORV_SND_DONE;
  // Skipped altogether when the device did not open. A copy that fails to load is left out, so
  // there may be fewer voices than kVoices; plink therefore goes by the size of the list.
  for (int i = 0; g.sound && i < kVoices; ++i) {
    int h = zorv_snd_load(assets.catch_sound.c_str());
    if (h > 0) {
      zorv_snd_set_volume(h, volume);
      g.voices.push_back(h);
    }
  }
  if (g.voices.empty()) zorv_logerr("demo: playing without sound");
}

// A ball anywhere in the top half, moving down.
Ball new_ball(Game& g, int i) {
  const int x = static_cast<int>(next_random(g) % (kWidth - kSprite));
  const int y = static_cast<int>(next_random(g) % (kHeight / 2 - kSprite));
  // Odd balls start to the right and even ones to the left, at 2 to 4 pixels a frame across and 2
  // to 5 down. Ball 5 gets 2 + 5 % 3 = 4 to the right and 2 + 5 % 4 = 3 down.
  return {x, y, (i % 2 ? 1 : -1) * (2 + i % 3), 2 + i % 4};
}

// The same start for the same seed, by default the run count; a joining
// demo's differs from its host's.
void set_up_balls(long seed, bool joining, Game& g) {
  // A negative seed selects the run count, so set_up_settings must have run before this.
  g.seed = static_cast<unsigned>(seed >= 0 ? seed : g.runs) * 2654435761u + (joining ? 7u : 1u);
  for (int i = 0; i < kBalls; ++i) g.balls.push_back(new_ball(g, i));
  g.ship_x = (kWidth - kSprite) / 2;
  g.ship_y = kHeight - kSprite - 16;
}

void plink(Game& g) {
  if (g.voices.empty()) return;
  // Takes the voices in turn. With four of them the fifth catch comes back to the first, which is
  // stopped before it is played again.
  const int h = g.voices[g.next_voice++ % g.voices.size()];
  zorv_snd_stop(h);
  // Maps the ship's position to the pan: the left edge gives -100 and the right edge 200 - 100 =
  // 100.
  zorv_snd_set_pan(h, g.ship_x * 200 / (kWidth - kSprite) - 100);
  if (zorv_snd_play(h, 0) == ZORV_SND_DONE) ++g.sounds_played;
}

void move_ship(const Input& in, Game& g) {
  if (in.clicked) {
    g.clicked_x = in.click_x;
    g.clicked_y = in.click_y;
    // Centres the ship on the click. A click at x = 5 gives -11, which the clamp at the end brings
    // back to 0, so the clamping must stay after both the click and the keys.
    g.ship_x = in.click_x - kSprite / 2;
    g.ship_y = in.click_y - kSprite / 2;
  }
  g.ship_x += kShipSpeed * (in.held[kVirtualKeyRight] - in.held[kVirtualKeyLeft]);
  g.ship_y += kShipSpeed * (in.held[kVirtualKeyDown] - in.held[kVirtualKeyUp]);
  g.ship_x = std::clamp(g.ship_x, 0, kWidth - kSprite);
  g.ship_y = std::clamp(g.ship_y, 0, kHeight - kSprite);
}

// The summary line names the run folder's files as they are from where the demo was started.
std::string in_folder(const std::string& folder, const std::string& path) {
  // An empty path or one that starts at a root is returned as it is; "shot.bmp" in the folder
  // "run" becomes "run/shot.bmp".
  return path.empty() || std::filesystem::path(path).has_root_directory() ? path : folder + "/" + path;
}

}  // namespace

void complain(const std::string& why) {
  zorv_logerr(("demo: " + why).c_str());
  std::fprintf(stderr, "demo: %s\n", why.c_str());
}

bool set_up(const Options& opt, zorv_window window, Game& g) {
  if (!set_up_link(opt, g)) return false;
  const Assets assets = make_assets(opt.assets);
  set_up_settings(g);
  if (!set_up_pictures(assets, window, g)) return false;
  set_up_sound(assets, window, g);
  set_up_balls(opt.seed, opt.join_port != 0, g);
  return true;
}

void step(const Input& in, Game& g) {
  // The ship moves before the balls, so catches are judged against its position in this frame.
  move_ship(in, g);
  for (size_t i = 0; i < g.balls.size(); ++i) {
    Ball& b = g.balls[i];
    b.x += b.dx;
    b.y += b.dy;
    // The clamp puts the ball back on the edge, so that it is not still outside in the next frame
    // and turned round again. From x = 1 with dx = -3 it reaches -2, is set to 0 with dx = 3, and
    // stands at 3 a frame later.
    if (b.x < 0 || b.x > kWidth - kSprite) {
      b.dx = -b.dx;
      b.x = std::clamp(b.x, 0, kWidth - kSprite);
    }
    if (b.y < 0 || b.y > kHeight - kSprite) {
      b.dy = -b.dy;
      b.y = std::clamp(b.y, 0, kHeight - kSprite);
    }
    // Ball and ship are the same size, so the difference of their corners equals that of their
    // centres. Squares avoid a root: offsets of 16 and 17 give 545, below 576 and a catch, while
    // 17 and 17 give 578 and miss.
    const int cx = b.x - g.ship_x, cy = b.y - g.ship_y;
    if (cx * cx + cy * cy < kCatchDistance * kCatchDistance) {
      ++g.score;
      plink(g);
      // Replaces the caught ball in its own slot. The list keeps its size, so the reference b
      // stays valid.
      b = new_ball(g, static_cast<int>(i));
    }
  }
  g.link.exchange({{static_cast<int16_t>(g.ship_x), static_cast<int16_t>(g.ship_y)}});
}

// The peer's ship under the balls and ours, a flip, then the score straight
// onto the visible page.
void draw(Game& g) {
  zorv_graph_blit(g.background, 0, 0, kWidth, kHeight, 0, 0, -1);
  // A peer ship that would stick out over an edge is left out for this frame, not cut to fit.
  for (const Position& p : g.link.theirs())
    if (p.x >= 0 && p.y >= 0 && p.x <= kWidth - kSprite && p.y <= kHeight - kSprite)
      zorv_graph_blit(g.peer_ship, 0, 0, kSprite, kSprite, p.x, p.y, g.key);
  for (const Ball& b : g.balls) zorv_graph_blit(g.ball, 0, 0, kSprite, kSprite, b.x, b.y, g.key);
  zorv_graph_blit(g.ship, 0, 0, kSprite, kSprite, g.ship_x, g.ship_y, g.key);
  if (zorv_graph_flip() != 0) zorv_logerr("demo: flip failed");

  const char* peer = "";
  switch (g.link.state()) {
    case PeerState::kAlone:
      break;
    case PeerState::kInStep:
      peer = "  peer joined";
      break;
    case PeerState::kWaiting:
      peer = "  waiting for the other player", ++g.waiting_shown;
      break;
    case PeerState::kLeft:
      peer = "  the other player left", ++g.left_shown;
      break;
  }
  char line[96];
  // The longest possible text stays well under the 96 bytes, so n is the length really written.
  // The best score shown rises with the current score, while g.best keeps the stored value for the
  // comparison in finish.
  int n = std::snprintf(line, sizeof line, "score %d  best %d%s", g.score, std::max(g.best, g.score), peer);
  zorv_text_out(8, 8, line, n);
}

int finish(const Options& opt, const std::string& folder, long frames, double seconds, Game& g) {
  int shot = ZORV_GRAPH_DONE;
  if (!opt.screenshot.empty()) {
    // A failed screenshot does not stop the rest: the score is still saved and the summary still
    // printed, and the failure shows up in the return value.
    shot = zorv_graph_screenshot(opt.screenshot.c_str());
    if (shot != ZORV_GRAPH_DONE) complain("cannot write the screenshot " + in_folder(folder, opt.screenshot));
  }
  if (g.score > g.best) set_number("BestScore", g.score);

  // What became of the peer, where there was to be one.
  std::string peer;
  if (opt.host_port || opt.join_port) {
    const std::vector<Position>& theirs = g.link.theirs();
    // An empty list, with no position from the peer, is reported as "none"; otherwise the first
    // entry is given.
    const std::string at = theirs.empty() ? "none" : std::to_string(theirs[0].x) + "," + std::to_string(theirs[0].y);
    char line[192];
    std::snprintf(line, sizeof line,
                  ", ship at %d,%d, peer frames %ld, peer moves %ld, peer at %s, waiting shown %ld frames, left shown "
                  "%ld frames",
                  g.ship_x, g.ship_y, g.link.peer_frames(), g.link.peer_moves(), at.c_str(), g.waiting_shown,
                  g.left_shown);
    peer = line;
  }

  std::string files =
      shot == ZORV_GRAPH_DONE && !opt.screenshot.empty() ? ", screenshot " + in_folder(folder, opt.screenshot) : "";
  files += ", log " + in_folder(folder, "zorvlog.txt");
  std::printf(
      "run %d: frames %ld, time %.2f s, %.1f fps, score %d, sounds played %d%s, bytes sent %lld, bytes received "
      "%lld%s\n",
      g.runs, frames, seconds, seconds > 0 ? frames / seconds : 0.0, g.score, g.sounds_played, peer.c_str(),
      g.link.bytes_sent(), g.link.bytes_received(), files.c_str());
  std::fflush(stdout);
  char summary[160];
  std::snprintf(summary, sizeof summary, "demo: %ld frames, score %d, %d sounds, %lld bytes sent, %lld received",
                frames, g.score, g.sounds_played, g.link.bytes_sent(), g.link.bytes_received());
  zorv_logstd(summary);
  return shot == ZORV_GRAPH_DONE ? 0 : kFailed;
}

void tear_down(Game& g) {
  g.link.close();
  // The sound system is shut down only if it was started, since the demo also runs without it.
  if (g.sound) zorv_snd_kill();
  zorv_graph_kill();
}

}  // namespace demo

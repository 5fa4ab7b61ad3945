// The demo's pictures and sound, made by the demo itself on first run.
#pragma once

#include <string>

namespace demo {

struct Assets {
  std::string ball;         // 32x32 24-bit BMPs, magenta background as the colour key
  std::string ship;         // the player's
  std::string peer_ship;    // the same in the peer's colours
  std::string catch_sound;  // a short 16-bit mono WAV
};

// Writes the files into dir when they are missing and returns their paths.
Assets make_assets(const std::string& dir);

}  // namespace demo

// Placeholder until the WebAudio output lands.
#include "audio_backend.h"

namespace winplat {
namespace audio {

std::unique_ptr<Backend> open_webaudio(const std::string&) { return nullptr; }

}  // namespace audio
}  // namespace winplat

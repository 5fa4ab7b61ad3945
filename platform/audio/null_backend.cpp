// Mixes to nowhere, in real time.
#include "audio_backend.h"

namespace winplat {
namespace audio {
namespace {

class NullBackend : public Backend {
 public:
  void write(const int16_t*, size_t count) override { pacer_.wait(count); }
  int rate() const override { return kDefaultRate; }

 private:
  RealTimePacer pacer_{kDefaultRate};
};

}  // namespace

std::unique_ptr<Backend> open_null(const BackendRequest&) { return std::make_unique<NullBackend>(); }

}  // namespace audio
}  // namespace winplat

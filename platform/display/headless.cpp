// The headless backend: opens no window. The front page stays where it is, in
// the primary surface's memory, so a present has nothing to do.
#include "display.h"

namespace winplat {
namespace display {
namespace {

class Headless : public Backend {
 public:
  bool set_mode(int, int, int) override { return true; }
  void present(const Frame&, bool) override {}
};

}  // namespace

std::unique_ptr<Backend> open_headless(const BackendRequest&) { return std::make_unique<Headless>(); }

}  // namespace display
}  // namespace winplat

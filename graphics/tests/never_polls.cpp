// A game that draws and never reads its events: it says "shown" once its
// window is up, then flips for at most 30 seconds. The window test ends it
// with a signal.
#include <zorvgraph.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
  static int window;
  if (zorv_graph_init(&window) != 1 || zorv_graph_set_mode(320, 240, 32) != 1) return 3;
  std::puts("shown");
  std::fflush(stdout);
  for (int frame = 0; frame < 3000; ++frame) {
    zorv_graph_flip();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  zorv_graph_kill();
  return 0;
}

// The program's entry: as SDL's main calls SDL_main, libzorvwin's main calls
// the game's WinMain with the command line after the program's name, each
// argument quoted where it holds a space.
#include <string>

#include "state.h"

// Weak: a program with its own main (a test suite) links without a WinMain.
extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) __attribute__((weak));

extern "C" ZORVWIN_API int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!line.empty()) line += ' ';
    line += arg.find_first_of(" \t") == std::string::npos && !arg.empty() ? arg : '"' + arg + '"';
  }
  if (!WinMain) return 1;
  return WinMain(GetModuleHandleA(nullptr), nullptr, &line[0], SW_SHOWDEFAULT);
}

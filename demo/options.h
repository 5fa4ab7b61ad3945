// The demo's command line.
#pragma once

#include <string>
#include <vector>

namespace demo {

// printf format; %s is the program.
constexpr const char* kUsage =
    "usage: %s [--frames N] [--screenshot FILE] [--script FILE] [--seed N] [--host PORT | --join ADDRESS:PORT]\n"
    "          [--assets DIR] [--help]\n"
    "Arrow keys move the ship, a left click puts it there, Esc ends the game.\n"
    "--frames N ends after N frames, --screenshot FILE saves the last one, --script FILE plays\n"
    "its timed keys and clicks (lines of FRAME down|up KEY, or FRAME click X Y), --seed N starts the\n"
    "balls as every run with that seed does (default: a new start each run).\n"
    "Runs in demo-run/ (demo-run-2/ and on while another demo runs there); FILE and DIR are taken there.\n";

struct Options {
  long frames = -1;  // until the window is closed
  std::string screenshot;
  std::string script;
  long seed = -1;  // from the run count
  int host_port = 0;
  std::string join_address;
  int join_port = 0;
  std::string assets = "zorv-demo-assets";
  bool help = false;
};

// The words of a Windows command line (WinMain's): blanks part them, double
// quotes hold blanks, and backslashes escape a quote as the C runtime reads them.
std::vector<std::string> split_command_line(const char* line);

// Empty when the command line is good, else what is wrong with it.
std::string parse(const std::vector<std::string>& words, Options& options);

}  // namespace demo

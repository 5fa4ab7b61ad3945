// The demo's command line.
#pragma once

#include <string>

namespace demo {

// printf format; %s is the program.
constexpr const char* kUsage =
    "usage: %s [--frames N] [--screenshot FILE] [--host PORT | --join ADDRESS:PORT] [--assets DIR]\n"
    "Runs in demo-run/ (demo-run-2/ and on while another demo runs there); FILE and DIR are taken there.\n";

struct Options {
  long frames = -1;  // until the window is closed
  std::string screenshot;
  int host_port = 0;
  std::string join_address;
  int join_port = 0;
  std::string assets = "zorv-demo-assets";
};

// Empty when the command line is good, else what is wrong with it.
std::string parse(int argc, char** argv, Options& options);

}  // namespace demo

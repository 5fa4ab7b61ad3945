// The folders are made and entered the same way everywhere; only holding one
// is the system's (run_folder_hold_*.cpp).
#include "run_folder.h"

#include <filesystem>
#include <system_error>

namespace demo {

std::string enter_run_folder(const std::string& base, std::string& error) {
  namespace fs = std::filesystem;
  for (int n = 1; n <= 9; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    std::error_code failed;
    fs::create_directory(name, failed);
    if (failed) {
      error = "cannot make the run folder " + name + ": " + failed.message();
      return "";
    }
    std::string why;
    const Hold hold = hold_file(name + "/.lock", why);
    if (hold == Hold::kBusy) continue;  // another demo runs there
    if (hold == Hold::kFailed) {
      error = "cannot use the run folder " + name + ": " + why;
      return "";
    }
    fs::current_path(name, failed);
    if (failed) {
      error = "cannot enter the run folder " + name + ": " + failed.message();
      return "";
    }
    return name;
  }
  error = "nine demos already run here";
  return "";
}

}  // namespace demo

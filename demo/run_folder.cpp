// The hold is a lock on a file inside the folder: the system drops it when
// the demo ends, however it ends, so a crashed demo leaves no stale claim.
#include "run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace demo {

std::string enter_run_folder(const std::string& base, std::string& error) {
  for (int n = 1; n <= 9; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (mkdir(name.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make the run folder " + name + ": " + std::strerror(errno);
      return "";
    }
    const int lock = open((name + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
      error = "cannot use the run folder " + name + ": " + std::strerror(errno);
      return "";
    }
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {  // another demo runs there
      close(lock);
      continue;
    }
    if (chdir(name.c_str()) != 0) {
      error = "cannot enter the run folder " + name + ": " + std::strerror(errno);
      close(lock);
      return "";
    }
    return name;  // the lock stays open until the process ends
  }
  error = "nine demos already run here";
  return "";
}

}  // namespace demo

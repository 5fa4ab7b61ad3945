// A lock on the file, which the system drops when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "run_folder.h"

namespace demo {

Hold hold_file(const std::string& path, std::string& why) {
  const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return why = std::strerror(errno), Hold::kFailed;
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    return Hold::kBusy;
  }
  return Hold::kHeld;  // the descriptor stays open until the process ends
}

}  // namespace demo

// The file open with no sharing: nobody else opens it until the process
// ends and the system closes the handle.
#include <windows.h>

#include "run_folder.h"

namespace demo {

Hold hold_file(const std::string& path, std::string& why) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return Hold::kHeld;  // the handle stays open until the process ends
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return Hold::kBusy;
  why = "error " + std::to_string(error);
  return Hold::kFailed;
}

}  // namespace demo

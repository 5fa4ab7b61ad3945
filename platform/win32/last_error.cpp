// The calling thread's last error. Winsock's own error is this value, as on
// the platform: WSAGetLastError and GetLastError read the same thing.
#include <zorvplat/win32.h>

namespace winplat {
namespace {
thread_local DWORD last_error = 0;
}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD error) { last_error = error; }

}  // namespace winplat

// Critical sections over the standard library's recursive mutex.
#include <zorvplat/win32.h>

#include <mutex>
#include <new>

namespace winplat {
namespace {
// Keeps a std::recursive_mutex inside the caller's own storage, so initialising comes first and
// deleting last, with no thread inside. A thread may enter again while it holds the section, and
// must leave once per entry.
std::recursive_mutex* mutex_of(LPCRITICAL_SECTION cs) {
  static_assert(sizeof(std::recursive_mutex) <= sizeof(cs->storage), "critical section storage too small");
  return std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { new (cs->storage) std::recursive_mutex(); }
void EnterCriticalSection(LPCRITICAL_SECTION cs) { mutex_of(cs)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { mutex_of(cs)->unlock(); }
void DeleteCriticalSection(LPCRITICAL_SECTION cs) { mutex_of(cs)->~recursive_mutex(); }
}  // namespace winplat

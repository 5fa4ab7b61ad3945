// A scripted registry for tests: records every call with its arguments and
// answers with the results a test queued (ERROR_SUCCESS when none is queued).
#pragma once

#include <zorvplat/registry.h>

#include <deque>
#include <string>
#include <vector>

namespace zorvfake {
namespace registry {

struct Call {
  std::string function;  // "RegOpenKeyExA", ...
  winplat::HKEY key = nullptr;
  std::string path;  // sub-key or value name
  winplat::DWORD options = 0;
  winplat::REGSAM sam = 0;
  winplat::DWORD type = 0;
  std::string data;         // bytes passed to RegSetValueExA
  winplat::DWORD size = 0;  // size passed in (set) or the count on entry (query)
  bool class_null = true, security_null = true, disposition_null = true, reserved_null = true;
};

void reset();
const std::vector<Call>& calls();
// Queues the result of the next call of the named function.
void queue_result(const std::string& function, winplat::LONG result);
// Bytes the next successful query returns (default: none).
void set_query_data(const std::string& bytes);
// The handle the fake gives out on a successful open or create.
winplat::HKEY fake_key();

}  // namespace registry
}  // namespace zorvfake

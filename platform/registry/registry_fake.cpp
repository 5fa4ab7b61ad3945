// The scripted registry behind zorvfake/registry.h.
#include <zorvfake/registry.h>

#include <cstring>
#include <map>

namespace zorvfake {
namespace registry {
namespace {
// Answers the registry calls from a script and records each one, in order, for later inspection.
// Results are queued per function name, and a call with none queued succeeds. Nothing is stored
// between calls: a value that is set shows up only in the recorded calls, while a query returns
// the bytes from set_query_data whatever key or name it is given.
std::vector<Call> recorded;
std::map<std::string, std::deque<winplat::LONG>> queued;
std::string query_bytes;
int key_token;

winplat::LONG next_result(const std::string& function) {
  auto it = queued.find(function);
  if (it == queued.end() || it->second.empty()) return winplat::ERROR_SUCCESS;
  winplat::LONG r = it->second.front();
  it->second.pop_front();
  return r;
}
}  // namespace

void reset() {
  recorded.clear();
  queued.clear();
  query_bytes.clear();
}
const std::vector<Call>& calls() { return recorded; }
void queue_result(const std::string& function, winplat::LONG result) { queued[function].push_back(result); }
void set_query_data(const std::string& bytes) { query_bytes = bytes; }
// The address of a static serves as a handle that is never null and is the same for every key
// opened.
winplat::HKEY fake_key() { return reinterpret_cast<winplat::HKEY>(&key_token); }

}  // namespace registry
}  // namespace zorvfake

namespace winplat {
using namespace zorvfake::registry;

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result) {
  Call c;
  c.function = "RegOpenKeyExA";
  c.key = key;
  c.path = sub_key ? sub_key : "";
  c.options = options;
  c.sam = sam;
  recorded.push_back(c);
  LONG r = next_result(c.function);
  // After a queued failure *result keeps what the caller had in it.
  if (r == ERROR_SUCCESS && result) *result = fake_key();
  return r;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  Call c;
  c.function = "RegCreateKeyExA";
  c.key = key;
  c.path = sub_key ? sub_key : "";
  c.options = options;
  c.sam = sam;
  // The reserved argument is recorded in size here, but in options by RegSetValueExA.
  c.size = reserved;
  c.class_null = cls == nullptr;
  c.security_null = security == nullptr;
  c.disposition_null = disposition == nullptr;
  recorded.push_back(c);
  LONG r = next_result(c.function);
  if (r == ERROR_SUCCESS && result) *result = fake_key();
  return r;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  Call c;
  c.function = "RegSetValueExA";
  c.key = key;
  c.path = value_name ? value_name : "";
  c.options = reserved;
  c.type = type;
  // Copied by length, so zero bytes inside the data are kept.
  c.data.assign(reinterpret_cast<const char*>(data), size);
  c.size = size;
  recorded.push_back(c);
  return next_result(c.function);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  Call c;
  c.function = "RegQueryValueExA";
  c.key = key;
  c.path = value_name ? value_name : "";
  // Taken now, because a successful query overwrites *size below.
  c.size = size ? *size : 0;
  c.reserved_null = reserved == nullptr;
  recorded.push_back(c);
  LONG r = next_result(c.function);
  if (r == ERROR_SUCCESS && size) {
    // Copied whole or not at all: 5 bytes against a *size of 4 leave the buffer alone, and *size
    // becomes 5.
    if (data && query_bytes.size() <= *size) std::memcpy(data, query_bytes.data(), query_bytes.size());
    *size = static_cast<DWORD>(query_bytes.size());
    if (type) *type = REG_SZ;
  }
  return r;
}

LSTATUS RegCloseKey(HKEY key) {
  Call c;
  c.function = "RegCloseKey";
  c.key = key;
  recorded.push_back(c);
  return next_result(c.function);
}

}  // namespace winplat

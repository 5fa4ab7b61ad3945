// The settings store driven by a script of calls, checked against a model of
// the registry's rules: names compare without regard to ASCII case, doubled
// and trailing backslashes in a key path are one separator, a set opens or
// creates, a get only opens, a buffer too small is refused untouched, a
// string gets a terminator when there is room, and the last error keeps the
// code of the last failed registry call.
//
// An input is a list of records: [op][n][application]\0[value name]\0[n data bytes].
// op bits 0-1: set, get sized to the value, get with the names' case flipped,
// get with n bytes; bit 2: type selector 1 (REG_SZ) instead of 0; bits 3-5:
// 4 size 256, 5 size -1, 6 a type selector out of range, 7 a null value name;
// bit 6: a get passes the type selector -1, which it accepts.
//
// The store lives in the run's scratch folder; every input starts from an
// empty one (this harness empties the stand-in's tables through SQLite).
#include <sqlite3.h>
#include <zorvcore.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "fuzz_support.h"

namespace {

constexpr int kMaxRecords = 32;
constexpr int kSetsAside = 0xA5;  // fills a buffer before a get, to see what the get wrote

std::string fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string flip_case(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The key a path names: its components, empty ones dropped, case folded.
std::vector<std::string> key_of(const std::string& application) {
  std::vector<std::string> parts;
  std::string path = "Software\\" + application, part;
  for (char c : path + "\\") {
    if (c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(fold(part));
      part.clear();
    }
  }
  return parts;
}

struct Value {
  int type;
  std::string bytes;
};

struct Model {
  std::set<std::vector<std::string>> keys;
  std::map<std::pair<std::vector<std::string>, std::string>, Value> values;
  int last_error = 0;

  void set(const std::string& application, const std::string& name, int type, const std::string& bytes) {
    std::vector<std::string> key = key_of(application), prefix;
    for (const std::string& part : key) {
      prefix.push_back(part);
      keys.insert(prefix);
    }
    values[{key, fold(name)}] = Value{type, bytes};
  }
  const Value* find(const std::string& application, const std::string& name, int* error) const {
    std::vector<std::string> key = key_of(application);
    *error = 2;  // ERROR_FILE_NOT_FOUND, for a missing key as for a missing value
    if (keys.count(key) == 0) return nullptr;
    auto it = values.find({key, fold(name)});
    return it == values.end() ? nullptr : &it->second;
  }
};

// Reads one record; false at the end of the input.
struct Record {
  uint8_t op = 0, n = 0;
  std::string application, name, data;
};

bool next_record(const uint8_t*& p, const uint8_t* end, Record* r) {
  if (end - p < 2) return false;
  r->op = *p++;
  r->n = *p++;
  for (std::string* s : {&r->application, &r->name}) {
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(p, 0, end - p));
    if (!stop) return false;
    s->assign(reinterpret_cast<const char*>(p), stop - p);
    p = stop + 1;
  }
  const size_t n = std::min<size_t>(r->n, end - p);
  r->data.assign(reinterpret_cast<const char*>(p), n);
  p += n;
  return true;
}

void check_set(Model& m, const Record& r, int bad) {
  const int type = (r.op >> 2) & 1;
  int size = static_cast<int>(r.data.size()), selector = type;
  const char* name = r.name.c_str();
  if (bad == 4) size = 256;
  if (bad == 5) size = -1;
  if (bad == 6) selector = (r.op & 0x40) ? -1 : 2;
  if (bad == 7) name = nullptr;
  const int result = zorv_set_config(r.application.c_str(), name, r.data.data(), size, selector);
  if (bad >= 4 || 9 + r.application.size() > 255) {
    FUZZ_CHECK(result == ZORV_CORE_BAD_ARGUMENT);
  } else {
    FUZZ_CHECK(result == ZORV_CORE_DONE);
    m.set(r.application, r.name, type, r.data);
  }
}

void check_get(Model& m, const Record& r, int bad) {
  int error = 0;
  const Value* v = m.find(r.application, r.name, &error);
  int size = r.n;
  if ((r.op & 3) == 1) size = v ? static_cast<int>(v->bytes.size()) : r.n;
  std::string application = r.application, name = r.name;
  if ((r.op & 3) == 2) {
    application = flip_case(application);
    name = flip_case(name);
  }
  int selector = (r.op & 0x40) ? -1 : (r.op >> 2) & 1;
  const char* name_arg = name.c_str();
  if (bad == 4) size = 256;
  if (bad == 5) size = -1;
  if (bad == 6) selector = 2;
  if (bad == 7) name_arg = nullptr;
  // One byte more than the size asked, to see a write past it.
  std::vector<char> buffer((size > 0 && size <= 255 ? size : 0) + 1, static_cast<char>(kSetsAside));
  const int result = zorv_get_config(application.c_str(), name_arg, buffer.data(), size, selector);
  if (bad >= 4 || 9 + r.application.size() > 255) {
    FUZZ_CHECK(result == ZORV_CORE_BAD_ARGUMENT);
    return;
  }
  if (v && v->bytes.size() > static_cast<size_t>(size)) error = 234;  // ERROR_MORE_DATA
  if (!v || error == 234) {
    FUZZ_CHECK(result == ZORV_CORE_STORE_REFUSED);
    m.last_error = error;
    for (char c : buffer) FUZZ_CHECK(c == static_cast<char>(kSetsAside));
    return;
  }
  FUZZ_CHECK(result == ZORV_CORE_DONE);
  const size_t length = v->bytes.size();
  FUZZ_CHECK(std::memcmp(buffer.data(), v->bytes.data(), length) == 0);
  size_t i = length;
  // REG_SZ (type 1) gets an uncounted NUL after the bytes when there is room.
  if (v->type == 1 && length > 0 && length < static_cast<size_t>(size) && v->bytes[length - 1] != '\0')
    FUZZ_CHECK(buffer[i++] == '\0');
  for (; i < buffer.size(); ++i) FUZZ_CHECK(buffer[i] == static_cast<char>(kSetsAside));
}

// Empties the stand-in's tables through a connection of this harness's own.
void empty_store() {
  static sqlite3* db = nullptr;
  if (!db) {
    const std::string file = fuzz::scratch("config") + "/zorv/registry.sqlite3";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
      return;  // no store yet: nothing to empty
    }
    sqlite3_busy_timeout(db, 30000);
  }
  FUZZ_CHECK(sqlite3_exec(db, "DELETE FROM reg_value; DELETE FROM reg_key;", nullptr, nullptr, nullptr) == SQLITE_OK);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorvtest::set_env("XDG_CONFIG_HOME", fuzz::scratch("config"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first set creates the store; until then there is nothing to empty.
  empty_store();
  Model m;
  m.last_error = zorv_core_get_last_error();
  const uint8_t* p = data;
  Record r;
  for (int i = 0; i < kMaxRecords && next_record(p, data + size, &r); ++i) {
    const int bad = (r.op >> 3) & 7;
    if ((r.op & 3) == 0)
      check_set(m, r, bad);
    else
      check_get(m, r, bad);
    FUZZ_CHECK(zorv_core_get_last_error() == m.last_error);
  }
  return 0;
}

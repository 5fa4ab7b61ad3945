// The registry on SQLite: HKEY_CURRENT_USER's keys and values in one database
// file under $XDG_CONFIG_HOME/zorv/ (default ~/.config/zorv/).
//
// Keys form a tree of (parent, name) rows, values hang off their key; names
// compare case-insensitively (ASCII), data are stored as the caller's bytes.
// Every change is one transaction, committed with synchronous=FULL before
// the call returns; several processes share the file under SQLite's locks.
// In a browser page the file lives in memory over IndexedDB, which every tab
// of the site shares: each call takes a turn at the file from the page
// (Module.zorvStoreBegin, demo/web/shell.html), which holds a lock all tabs
// see, reads the file in again and, after a change, writes it out before
// letting go, so no tab's committed change is lost to another's later write.
#include <zorvplat/registry.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/threading.h>
#endif
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace winplat {
namespace {

constexpr long long kRootKey = 0;      // HKEY_CURRENT_USER itself
constexpr size_t kMaxComponent = 255;  // a longer key name overflows the platform's buffer
constexpr int kBusyTimeoutMs = 30000;

struct OpenKey {
  long long id;
};

std::mutex store_lock;
sqlite3* db = nullptr;
std::unordered_set<OpenKey*> open_keys;

std::string store_directory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
      struct passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!home) return std::string();
    base = std::string(home) + "/.config";
  }
  return base + "/zorv";
}

// The stand-in's own refusals, for the core library's area of the debug channel.
void report(const char* cause, const char* detail) {
  char text[512];
  std::snprintf(text, sizeof text, "core: the registry stand-in refused: %s: %s", cause, detail);
  OutputDebugStringA(text);
}

bool make_directories(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
        report(("cannot create " + part).c_str(), std::strerror(errno));
        return false;
      }
    }
  }
  return true;
}

// The registry's code for an SQLite result.
LONG status_of(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ERROR_BADDB;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// status_of a failed SQLite call, reported in SQLite's own words.
LONG code_of(int rc) {
  report("SQLite", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return status_of(rc);
}

int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

#ifdef __EMSCRIPTEN__
// The turn the page last granted, and the last one asked for.
alignas(4) int32_t granted_turn = 0;
int32_t asked_turn = 0;
constexpr double kTurnWaitMs = 10000;  // a page that never answers must not hang the game

// One call's turn at the store's file in a page. The page's promises run on
// its main thread, so a call made there cannot wait for them: it goes on as
// in a page of its own. A page without turns (a shell of its own) is only
// asked to write each change out (Module.zorvPersist).
class Turn {
 public:
  Turn() {
    if (emscripten_is_main_browser_thread()) return;
    const int32_t turn = ++asked_turn;
    shared_ = MAIN_THREAD_EM_ASM_INT(
        {
          if (!Module.zorvStoreBegin) return 0;
          Module.zorvStoreBegin($0, $1);
          return 1;
        },
        &granted_turn, turn);
    if (!shared_) return;
    const double until = emscripten_get_now() + kTurnWaitMs;
    for (int32_t seen; (seen = __atomic_load_n(&granted_turn, __ATOMIC_ACQUIRE)) != turn;) {
      if (emscripten_get_now() >= until) {
        report("the page's settings lock", "not granted within 10 s; this call goes on without it");
        return;
      }
      emscripten_futex_wait(&granted_turn, static_cast<uint32_t>(seen), 50);
    }
  }
  ~Turn() {
    if (shared_)
      MAIN_THREAD_EM_ASM({ Module.zorvStoreEnd($0); }, wrote_);
    else if (wrote_)
      MAIN_THREAD_EM_ASM({
        if (Module.zorvPersist) Module.zorvPersist();
      });
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  // A change was committed in this turn: the page writes it out before the next.
  void wrote() { wrote_ = true; }

 private:
  bool shared_ = false, wrote_ = false;
};
#else
// Processes share the file under SQLite's own locks: nothing to take.
struct Turn {
  void wrote() {}
};
#endif

// Opens the store on first use; safe when several processes create it at once.
// A store made here counts as a change of the turn: a page writes it out.
LONG open_store(Turn& turn) {
  std::string dir = store_directory();
  if (dir.empty()) {
    report("no home folder", "neither XDG_CONFIG_HOME nor HOME is set");
    return ERROR_ACCESS_DENIED;
  }
  if (!make_directories(dir)) return ERROR_ACCESS_DENIED;
  std::string file = dir + "/registry.sqlite3";
  // Made here, the file is the owner's alone; an existing one keeps the mode
  // its owner gave it (a read-only store stays read-only).
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
    turn.wrote();
  }
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    report(("cannot open " + file).c_str(), handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    sqlite3_close(handle);
    return status_of(rc);
  }
  db = handle;
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  rc = exec("PRAGMA synchronous=FULL");
  // A store SQLite could open only for reading is read as it is; writes then fail.
  if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") != 1)
    rc = exec(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS reg_key(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
        " name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));"
        "CREATE TABLE IF NOT EXISTS reg_value(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
        " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, name));"
        "COMMIT;");
  if (rc != SQLITE_OK) {
    const LONG status = code_of(rc);  // while the connection still has the message
    exec("ROLLBACK");
    sqlite3_close(db);
    db = nullptr;
    return status;
  }
  return ERROR_SUCCESS;
}

LONG ensure_store(Turn& turn) {
  if (db) return ERROR_SUCCESS;
  try {
    return open_store(turn);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;  // the store's path; nothing is open yet
  }
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  int rc;
  explicit Statement(const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

// Splits a sub-key path on backslashes; empty components (doubled or trailing
// separators) vanish, a leading separator is refused, as the platform does.
LONG split_path(LPCSTR sub_key, std::vector<std::string>& parts) {
  if (!sub_key) return ERROR_SUCCESS;
  if (sub_key[0] == '\\') return ERROR_BAD_PATHNAME;
  const char* p = sub_key;
  while (*p) {
    const char* end = std::strchr(p, '\\');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n > kMaxComponent) return ERROR_MORE_DATA;
    if (n > 0) {
      try {
        parts.emplace_back(p, n);
      } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
      }
    }
    p += n;
    if (*p == '\\') ++p;
  }
  return ERROR_SUCCESS;
}

// The key id a handle names, or -1 for a handle that is not open.
long long key_id(HKEY key) {
  if (key == HKEY_CURRENT_USER) return kRootKey;
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!key || open_keys.count(open) == 0) return -1;
  return open->id;
}

LONG find_child(long long parent, const std::string& name, long long& child) {
  Statement q("SELECT id FROM reg_key WHERE parent = ?1 AND name = ?2");
  if (q.rc != SQLITE_OK) return code_of(q.rc);
  sqlite3_bind_int64(q.stmt, 1, parent);
  sqlite3_bind_text(q.stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(q.stmt);
  if (rc == SQLITE_ROW) {
    child = sqlite3_column_int64(q.stmt, 0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : code_of(rc);
}

LONG hand_out(long long id, PHKEY result) {
  auto* open = new (std::nothrow) OpenKey{id};
  if (!open) return ERROR_NOT_ENOUGH_MEMORY;
  try {
    open_keys.insert(open);
  } catch (const std::bad_alloc&) {
    delete open;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

// The key a sub-key path starts from and the path's parts, with the store
// open: ERROR_SUCCESS, or why not. Called with the store lock held.
LONG start_path(HKEY key, LPCSTR sub_key, PHKEY result, Turn& turn, long long& id, std::vector<std::string>& parts) {
  if (!result) return ERROR_INVALID_PARAMETER;
  id = key_id(key);
  if (id < 0) return ERROR_INVALID_HANDLE;
  LONG status = split_path(sub_key, parts);
  if (status != ERROR_SUCCESS) return status;
  return ensure_store(turn);
}

// One child key under id, made in the open transaction: its id in id.
LONG insert_child(long long& id, const std::string& part) {
  Statement ins("INSERT INTO reg_key(parent, name) VALUES(?1, ?2)");
  if (ins.rc != SQLITE_OK) return code_of(ins.rc);
  sqlite3_bind_int64(ins.stmt, 1, id);
  sqlite3_bind_text(ins.stmt, 2, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(ins.stmt);
  if (rc != SQLITE_DONE) return code_of(rc);
  id = sqlite3_last_insert_rowid(db);
  return ERROR_SUCCESS;
}

LONG open_key(HKEY key, LPCSTR sub_key, PHKEY result) {
  std::lock_guard<std::mutex> hold(store_lock);
  long long id = 0;
  std::vector<std::string> parts;
  Turn turn;
  LONG status = start_path(key, sub_key, result, turn, id, parts);
  if (status != ERROR_SUCCESS) return status;
  for (const std::string& part : parts)
    if ((status = find_child(id, part, id)) != ERROR_SUCCESS) return status;
  return hand_out(id, result);
}

// Opens the path, making each missing key on it, all in one transaction.
LONG create_key(HKEY key, LPCSTR sub_key, PHKEY result, LPDWORD disposition) {
  std::lock_guard<std::mutex> hold(store_lock);
  long long id = 0;
  std::vector<std::string> parts;
  Turn turn;
  LONG status = start_path(key, sub_key, result, turn, id, parts);
  if (status != ERROR_SUCCESS) return status;
  int rc = exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return code_of(rc);
  bool created = false;
  for (const std::string& part : parts) {
    status = find_child(id, part, id);
    if (status == ERROR_FILE_NOT_FOUND && (status = insert_child(id, part)) == ERROR_SUCCESS) created = true;
    if (status != ERROR_SUCCESS) break;
  }
  if (status == ERROR_SUCCESS) {
    rc = exec("COMMIT");
    if (rc != SQLITE_OK) status = code_of(rc);
  }
  if (status != ERROR_SUCCESS) {
    exec("ROLLBACK");
    return status;
  }
  if (created) turn.wrote();
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return hand_out(id, result);
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) { return open_key(key, sub_key, result); }

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition) {
  return create_key(key, sub_key, result, disposition);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::lock_guard<std::mutex> hold(store_lock);
  long long id = key_id(key);
  if (id < 0) return ERROR_INVALID_HANDLE;
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  Turn turn;
  LONG status = ensure_store(turn);
  if (status != ERROR_SUCCESS) return status;
  Statement up(
      "INSERT INTO reg_value(key, name, type, data) VALUES(?1, ?2, ?3, ?4)"
      " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  if (up.rc != SQLITE_OK) return code_of(up.rc);
  sqlite3_bind_int64(up.stmt, 1, id);
  sqlite3_bind_text(up.stmt, 2, value_name ? value_name : "", -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(up.stmt, 3, type);
  if (size > 0)
    sqlite3_bind_blob(up.stmt, 4, data, static_cast<int>(size), SQLITE_TRANSIENT);
  else
    sqlite3_bind_zeroblob(up.stmt, 4, 0);
  int rc = sqlite3_step(up.stmt);
  if (rc != SQLITE_DONE) return code_of(rc);
  turn.wrote();
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::lock_guard<std::mutex> hold(store_lock);
  long long id = key_id(key);
  if (id < 0) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Turn turn;
  LONG status = ensure_store(turn);
  if (status != ERROR_SUCCESS) return status;
  Statement q("SELECT type, data FROM reg_value WHERE key = ?1 AND name = ?2");
  if (q.rc != SQLITE_OK) return code_of(q.rc);
  sqlite3_bind_int64(q.stmt, 1, id);
  sqlite3_bind_text(q.stmt, 2, value_name ? value_name : "", -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(q.stmt);
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return code_of(rc);
  DWORD stored_type = static_cast<DWORD>(sqlite3_column_int64(q.stmt, 0));
  const void* bytes = sqlite3_column_blob(q.stmt, 1);
  DWORD length = static_cast<DWORD>(sqlite3_column_bytes(q.stmt, 1));
  if (type) *type = stored_type;
  if (!data) {
    if (size) *size = length;
    return ERROR_SUCCESS;
  }
  DWORD room = *size;
  *size = length;
  if (length > room) return ERROR_MORE_DATA;  // the buffer is left untouched
  if (length > 0) std::memcpy(data, bytes, length);
  // A string gets an uncounted terminator when there is room for one.
  if (stored_type == REG_SZ && length > 0 && length < room && data[length - 1] != '\0') data[length] = '\0';
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> hold(store_lock);
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!key || open_keys.erase(open) == 0) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

}  // namespace winplat

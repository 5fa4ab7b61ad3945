// Picks a subsystem's backend from an environment setting, in the manner of
// SDL's drivers: each subsystem keeps one table of {name, opener, auto turn}
// and asks choose_backend for the one its setting names. No setting, or
// "auto", tries the entries that have a turn, lowest first, each told it was
// picked automatically; the first that opens wins.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace winplat {

// What an opener is asked for.
struct BackendRequest {
  // What follows "NAME:" in the setting; empty for auto.
  std::string argument;
  // Picked by auto: open only where the environment announces the device.
  bool automatic;
};

template <class Result>
struct BackendEntry {
  const char* name;
  Result (*open)(const BackendRequest& request);
  // Where auto tries it: 1 first, then 2, ...; 0: only when named.
  int auto_turn;
  // Shown after "NAME:" among the accepted values; null when it takes none.
  const char* argument;
};

// How a subsystem reads its setting and says why it refused one.
struct BackendSetting {
  const char* variable;  // the environment variable, "ZORV_VIDEO"
  char separator;        // between NAME and ARGUMENT; '\0': the whole value is the name
  // Who refuses, at the head of the line ("graphics: the display stand-in");
  // with say null the refusals stay silent.
  const char* refuser;
  const char* not_opened;  // the cause when the named backend does not open
  void (*say)(const char* line);
};

namespace backend_choice {

inline void refuse(const BackendSetting& setting, const std::string& value, const std::string& cause) {
  if (!setting.say) return;
  char text[256];
  std::snprintf(text, sizeof text, "%s refused %s=%.64s: %s", setting.refuser, setting.variable, value.c_str(),
                cause.c_str());
  setting.say(text);
}

}  // namespace backend_choice

// The backend the setting names, or what auto picks; Result() when it does
// not open or the name is unknown, after a refusal line.
template <class Result, std::size_t N>
Result choose_backend(const BackendEntry<Result> (&table)[N], const BackendSetting& setting) {
  const char* raw = std::getenv(setting.variable);
  const std::string value = raw ? raw : "";
  if (value.empty() || value == "auto") {
    const BackendRequest request{"", true};
    for (std::size_t turn = 1; turn <= N; ++turn)
      for (const BackendEntry<Result>& entry : table)
        if (entry.auto_turn == static_cast<int>(turn))
          if (Result opened = entry.open(request)) return opened;
    return Result();
  }
  const std::size_t split = setting.separator ? value.find(setting.separator) : std::string::npos;
  const std::string name = value.substr(0, split);
  const BackendRequest request{split == std::string::npos ? "" : value.substr(split + 1), false};
  std::string accepted = "auto";
  for (const BackendEntry<Result>& entry : table) {
    if (name == entry.name) {
      Result opened = entry.open(request);
      if (!opened) backend_choice::refuse(setting, value, setting.not_opened);
      return opened;
    }
    accepted = accepted + ", " + entry.name;
    if (entry.argument) accepted = accepted + setting.separator + entry.argument;
  }
  backend_choice::refuse(setting, value, "an unknown value; accepted: " + accepted);
  return Result();
}

}  // namespace winplat

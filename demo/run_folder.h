// Each demo runs in a folder of its own, which holds its log, its assets and
// its screenshot, so two demos on one machine never share a file.
#pragma once

#include <string>

namespace demo {

// Takes the first of base, base-2, ... base-9 that no running demo holds,
// creates it, holds it until the process ends and makes it the current
// folder. Returns its name, or empty with the reason in error.
std::string enter_run_folder(const std::string& base, std::string& error);

enum class Hold { kHeld, kBusy, kFailed };

// Holds path, creating it, until the process ends, however it ends, so a
// crashed demo leaves no stale claim. kBusy: another process holds it;
// kFailed: why says why.
Hold hold_file(const std::string& path, std::string& why);

}  // namespace demo

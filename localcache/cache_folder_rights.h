// The folder of the station caches holds every reading of the network: it is
// made for its owner alone (0700). One that others may enter or read, made so
// by hand or by an older host, is said once at start-up, with the command that
// narrows it; it is left as it is, since a site may want it so.
#pragma once

#include <optional>
#include <string>

inline constexpr const char* kWideCacheFolderLog =
    "SL323: the station caches' folder %s is open to other users (mode %04o): chmod 700 %s";

// The line for the folder, none when only its owner may use it (or it is
// missing or no folder).
std::optional<std::string> WideCacheFolderNotice(const std::string& folder);
// For SLData of the working directory.
void LogWideCacheFolder();

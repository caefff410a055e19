// What the log says about the external connection besides the lines of its
// failed statements: one line when connecting starts to fail (which data
// source, the diagnostics) and one when a connect works again, never one
// per sample; and, beside the lines of a failure whose cause a setting
// explains, one hint naming that setting, once per cause and subject.
// The external connection calls it with the external database lock held;
// what it keeps is guarded by a mutex of its own, taken after that lock.
#pragma once

#include <string>

#include "core/settings.h"
#include "core/store_result.h"
#include "odbc/status.h"

// After each connect of the external connection (OpenExtDB): done, or
// unreachable with the failed connect's diagnostics.
void NoteExtDBConnect(const SettingsValues& settings, const StoreResult& connect);
// After the lines of a failed statement.
void NoteFailedExtStatement(const std::string& text, const odbc::Status& status);
// New connection settings: their hints may be due again, and a failure that
// was counted is logged in full again (its count said first).
void ForgetExtDBHints();
// Back to the start: connected, no hint given.
void ResetExtDBReporting();

// What becomes of the outage's samples, in each mode of the catch-up: an
// integrator read "kept until it answers" as "sent when it answers".
inline constexpr const char* kExtDBUnreachableLog =
    "SL323: cannot connect to the external database %s; samples are kept in the station caches and owed, and the "
    "catch-up sends them when it answers (%s)";
inline constexpr const char* kExtDBUnreachableNoCatchUpLog =
    "SL323: cannot connect to the external database %s; samples are kept in the station caches only, and are not "
    "sent when it answers unless re-exported ([CATCHUP] ENABLE=1 sends them by itself) (%s)";
inline constexpr const char* kExtDBReachedAgainLog =
    "SL323: connected to the external database %s again, after %d failed connects";
inline constexpr const char* kHintLog = "SL323 hint: %s";

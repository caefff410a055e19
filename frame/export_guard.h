// No exception leaves the plug-in into the host: every export runs its body
// inside this guard, which logs what escaped and returns.
#pragma once

#include <exception>

// "SL323: <export> stopped by an exception: <what>"
void LogEscapedException(const char* exportName, const char* what) noexcept;

template <typename Body>
void RunGuarded(const char* exportName, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& error) {
        LogEscapedException(exportName, error.what());
    } catch (...) {
        LogEscapedException(exportName, "not a standard exception");
    }
}

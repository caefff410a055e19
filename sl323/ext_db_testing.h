// What the tests see of the external connection's inner working.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// Pause after a failed connect (kReconnectPauseSeconds unless set).
void SetExtDBReconnectPause(std::chrono::milliseconds pause);
// OpenDatabase calls made for the external connection so far.
int ExtDBConnectAttempts();
// Called with each statement text just before it is executed on the external
// connection; an empty function stops it.
void SetExtDBStatementObserver(std::function<void(const std::string&)> observer);
// Closes the connection and goes back to the start: no failed connect on
// record, the default pause, no observer, no connect attempts counted.
void ResetExtDBForTesting();

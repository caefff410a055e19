// The tests' reset of the external connection and everything around it.
#pragma once

// Closes the connection and goes back to the start: no failed connect on
// record, the default pause, no observer, no callback, no connect attempts
// counted, nothing reported.
void ResetExtDBForTesting();

// The export busy flag: set by the hand-over of a request just before the
// export thread is woken, cleared by the thread at the end of the run, once
// the request is emptied. It is the only guard of the request: whoever sees
// it clear (acquire) sees the request emptied; the thread that sees it set
// after its wake-up sees the whole request.
#pragma once

bool ExportBusy();
void SetExportBusy(bool busy);
// Sets the flag when it was clear; false, touching nothing, when a run (the
// operator's or a catch-up) has it.
bool TryClaimExportBusy();

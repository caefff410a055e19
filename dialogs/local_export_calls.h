// What the re-export dialogs need of the plug-in's frame, which stands above
// them and hands it in: the hand-over of a request to the export thread, and
// the stop of the run under way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/datetime.h"

class QObject;

struct LocalExportCalls {
    // Station keys, start, end and the progress window, on the GUI thread;
    // false when the request is refused (a run under way, or no thread).
    std::function<bool(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                       QObject* progressWindow)>
        handOver;
    // Posts the stop into the export thread's own queue.
    std::function<void()> stopRun;
};

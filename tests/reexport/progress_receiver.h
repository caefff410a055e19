// A progress window of the tests' own: any QObject may be one. It records
// the progress and done messages that reach it.
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "reexport/progress_relay.h"

namespace reexporttest {

class ProgressReceiver : public QObject {
public:
    std::vector<uintptr_t> steps;
    int done = 0;
    // Steps that arrived after done.
    int late = 0;

    bool event(QEvent* event) override
    {
        const auto type = static_cast<uint32_t>(event->type());
        if (type == kWmOutLocalProgress) {
            if (done > 0) ++late;
            steps.push_back(static_cast<OutLocalEvent*>(event)->wParam());
            return true;
        }
        if (type == kWmOutLocalDone) {
            ++done;
            return true;
        }
        return QObject::event(event);
    }

    std::string Describe() const
    {
        return std::to_string(steps.size()) + " steps, the last " +
               (steps.empty() ? std::string("none") : std::to_string(steps.back())) + ", done " + std::to_string(done);
    }
};

// The steps 1 to n.
inline std::vector<uintptr_t> StepsUpTo(uintptr_t n)
{
    std::vector<uintptr_t> steps;
    for (uintptr_t step = 1; step <= n; ++step) steps.push_back(step);
    return steps;
}

}  // namespace reexporttest

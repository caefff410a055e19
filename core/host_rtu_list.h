// The host's list of RTU definitions, owned for one scope: asked for with
// OutDBObj and given back with DestroyObA however the scope ends.
#pragma once

#include <vector>

#include "host/huxbase.h"

class HostRtuList {
public:
    // Every RTU the host defines, in ascending id.
    HostRtuList();
    ~HostRtuList();
    HostRtuList(const HostRtuList&) = delete;
    HostRtuList& operator=(const HostRtuList&) = delete;

    // The RTU definitions of the list, in its order.
    const std::vector<const CRTUDef*>& Rtus() const { return m_rtus; }

private:
    CObArray m_objects;
    std::vector<const CRTUDef*> m_rtus;
};

/*
 * Keeps typed pointers into the object list the host fills; they are borrowed and end with the
 * list in the destructor.
 */
#include "core/host_rtu_list.h"

namespace {
constexpr const char* kRtuListClause = "ORDER BY ID ASC";
}  // namespace

HostRtuList::HostRtuList()
{
    OutDBObj(kKindRTUDef, kRtuListClause, m_objects);
    for (const auto& object : m_objects) {
        if (const auto* rtu = dynamic_cast<const CRTUDef*>(object.get())) m_rtus.push_back(rtu);
    }
}

HostRtuList::~HostRtuList()
{
    DestroyObA(m_objects);
}

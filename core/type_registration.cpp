/*
 * Stores two fixed tables of types in the host through SaveDBObj, each only when the host does not
 * know one chosen id of it.
 */
#include "core/type_registration.h"

#include "host/huxbase.h"

namespace {

struct TypeRow {
    int id;
    const char* name;
};

// In the order in which they are stored.
const TypeRow kRtuTypes[] = {
    {2, "水库站"},
    {5, "河道水情"},
    {6, "泵站"},
    {7, "堰闸"},
};

const TypeRow kDataTypes[] = {
    {202, "泵站上游水位"},
    {203, "泵站下游水位"},
    {204, "堰闸上游水位"},
    {205, "堰闸下游水位"},
};

// Present in the host when the plug-in's types were registered before.
constexpr int kRtuTypeProbe = 7;
constexpr int kDataTypeProbe = 204;

constexpr const char* kDataTypeUnit = "m";
constexpr int kDataTypeAttribute = 2;
constexpr const char* kDataTypeGroup = "水位";

void RegisterRtuTypes()
{
    CRTUType record;
    for (const TypeRow& row : kRtuTypes) {
        record.m_id = row.id;
        record.m_name = row.name;
        SaveDBObj(kOpInsert, kKindRTUType, record);
    }
}

void RegisterDataTypes()
{
    // One record serves all rows: unit, attribute and group are set once, while id and name change
    // before each save.
    CDataType record;
    record.m_unit = kDataTypeUnit;
    record.m_attribute = kDataTypeAttribute;
    record.m_groupName = kDataTypeGroup;
    for (const TypeRow& row : kDataTypes) {
        record.m_id = row.id;
        record.m_name = row.name;
        SaveDBObj(kOpInsert, kKindDataType, record);
    }
}

}  // namespace

void RegisterTypes()
{
    // Each probe stands for its whole table: a row added to a table does not reach a host that
    // already holds the probe id.
    if (!GetRTUType(kRtuTypeProbe)) RegisterRtuTypes();
    if (!GetDataType(kDataTypeProbe)) RegisterDataTypes();
}

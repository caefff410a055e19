#include "mapping/station_code_map.h"

#include <map>
#include <string>

#include "core/station_keys.h"
#include "mapping/mapping_store.h"

void LoadStationCodeMap()
{
    std::map<int, std::string> codes;
    CObArray records;
    if (LoadAllMappings(records).done()) {
        for (const auto& object : records) {
            if (const auto* row = dynamic_cast<const CHUXTOSLID*>(object.get()))
                codes[row->m_rtuId] = row->m_stationCode;
        }
    }
    DestroyObA(records);
    SetStationCodeMap(std::move(codes));
}

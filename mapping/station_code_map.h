// The RTU-to-station-code map loaded from the mapping table.
#pragma once

// Fills the map from every row of HUXTOSLID; it stays empty when the table
// cannot be read. A code that holds a control byte is refused with one log
// line, and its RTU is unmapped (written under its id).
void LoadStationCodeMap();

inline constexpr const char* kControlByteCodeLog =
    "SL323: the station code of RTU %d in HUXTOSLID holds a control character (%s); the RTU is written under its "
    "id";

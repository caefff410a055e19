// The RTU-to-station-code map loaded from the mapping table.
#pragma once

// Fills the map from every row of HUXTOSLID; it stays empty when the table
// cannot be read.
void LoadStationCodeMap();

// One row of the mapping table HUXTOSLID: which host RTU writes under which
// SL 323 station code.
#pragma once

#include <memory>
#include <string>

#include "host/huxbase.h"

class CHUXTOSLID : public CDBObj {
public:
    int m_rtuId = 0;
    std::string m_stationCode;

    std::unique_ptr<CDBObj> Copy() const override;
    bool Changed(const CDBObj& other) const override;
    // Delete, update, insert or select. Update and insert carry the station
    // code as their one parameter ('?'), bound by whoever runs them; it never
    // goes into the text.
    std::string GetOPStr(int operation) const override;
    // Column 1 is the RTU id, column 2 the station code.
    void GetData(SQLHSTMT statement) override;

    // Whether the operation's statement takes the station code as parameter 1.
    static bool BindsStationCode(int operation);
};

// Hourly rainfall for database type 2: ten minutes after each full hour the
// past hour's five-minute rows of every station are summed into its hourly row.
#pragma once

#include <string>

#include "frame/stoppable_thread.h"
#include "host/datetime.h"

class CSLRainProcThread : public CStoppableThread {
public:
    CSLRainProcThread() = default;
    int LastProcessedHour() const { return m_lastProcessedHour; }

protected:
    int Run() override;

private:
    // One wake-up: triggers the computation when an hour is due.
    void CheckTrigger();

    int m_lastProcessedHour = -1;
};

void ComputeHourlyRainfall(const CDateTime& time);
void ComputeStationHourlyRainfall(const std::string& stationKey, const CDateTime& time);
void SaveHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum);
void UpdateHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum);

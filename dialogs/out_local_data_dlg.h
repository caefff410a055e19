// The export options dialog: the stations that the external database knows,
// each a check box, and a time range. Confirmed, it hands the ticked
// stations and the range to the export thread with a progress dialog for
// the run, and closes; it refuses while a run is under way, and a range
// whose start is not before its end.
#pragma once

#include <string>
#include <vector>

#include "dialogs/local_export_calls.h"
#include "dialogs/template_dialog.h"
#include "host/datetime.h"
#include "host/huxbase.h"

class QDateTimeEdit;
class QListWidget;

class COutLocalDataDlg : public TemplateDialog {
    Q_OBJECT

public:
    explicit COutLocalDataDlg(QWidget* parent = nullptr);

    // The controls of template 1003 that the dialog addresses.
    static constexpr int kStationList = 1201;
    static constexpr int kIdSelectAll = 1202;
    static constexpr int kIdClear = 1203;
    static constexpr int kStartPicker = 1135;
    static constexpr int kEndPicker = 1142;

    // The range, exchanged with the two pickers when the dialog opens and
    // when export is pressed; zero until then.
    CDateTime m_startTime;
    CDateTime m_endTime;
    // The frame's hand-over and stop.
    LocalExportCalls m_calls;

    // The station keys of the ticked items, in list order; each item
    // carries its own key, whatever its text holds.
    std::vector<std::string> TickedStationKeys() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void DoDataExchange(bool fromControls);
    void SetDefaultRange();
    void FillStationList();
    void AddStation(const CRTUDef& rtu, const std::string& stationKey);
    void TickAll(bool ticked);
    void ClearCurrentItem();
    // Opens the progress dialog and hands the request over; false, with the
    // progress dialog gone again, when the request is refused.
    bool HandOver(const std::vector<std::string>& stationKeys);

    QListWidget* StationList() const;
    QDateTimeEdit* Picker(int id) const;

    CXPButton m_btnSelectAll;
    CXPButton m_btnClear;
    CXPButton m_btnOK;
    CXPButton m_btnExit;
};

// The steps of a run: one per station and day, counted as the export thread
// walks them; saturated at the largest int, the bar's range.
int RunSteps(size_t stationCount, const CDateTime& start, const CDateTime& end);

inline constexpr const char* kStationItemForm = "%s(%s)";
inline constexpr const char* kPickerFormat = "yyyy年MM月dd日 HH:mm";
inline constexpr const char* kExportBusyMessage = "正在进行本地数据输出，请稍候再试";
inline constexpr const char* kStartNotBeforeEndMessage = "开始时间不能大于结束时间";
// The default range ends at the host clock's time rounded down to this many
// minutes, and starts this many days before.
inline constexpr int kDefaultEndMinuteStep = 5;
inline constexpr int kDefaultRangeDays = 365;

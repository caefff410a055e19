#include "dialogs/out_local_data_dlg.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <climits>

#include "core/host_rtu_list.h"
#include "core/station_keys.h"
#include "dialogs/dialog_brush.h"
#include "dialogs/out_local_progress_dlg.h"
#include "host/clock.h"
#include "reexport/export_busy.h"
#include "reexport/station_day.h"
#include "sl323/ext_db_probe.h"

namespace {

// Each list item keeps its station key under this role, so the key need not be cut out of the
// shown text.
constexpr int kStationKeyRole = Qt::UserRole;

// The pickers carry the times' calendar fields as they are: the dialog's
// times are local wall-clock times, and a picker in UTC has no hour that a
// change of daylight saving time would skip or repeat.
constexpr Qt::TimeSpec kPickerTimeSpec = Qt::UTC;

QDateTime ToPickerValue(const CDateTime& time)
{
    CDateTime::Fields fields;
    time.GetFields(fields);
    return QDateTime(QDate(fields.year, fields.month, fields.day), QTime(fields.hour, fields.minute, fields.second),
                     kPickerTimeSpec);
}

CDateTime FromPickerValue(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    return CDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

}  // namespace

COutLocalDataDlg::COutLocalDataDlg(QWidget* parent) : TemplateDialog(kLocalExportTemplate, parent)
{
    m_btnSelectAll.Attach(Control<QPushButton>(kIdSelectAll));
    m_btnClear.Attach(Control<QPushButton>(kIdClear));
    m_btnOK.Attach(Control<QPushButton>(kIdOk));
    m_btnExit.Attach(Control<QPushButton>(kIdCancel));
    connect(m_btnSelectAll.Button(), &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(m_btnClear.Button(), &QPushButton::clicked, this, [this] { TickAll(false); });
}

QListWidget* COutLocalDataDlg::StationList() const
{
    return Control<QListWidget>(kStationList);
}

QDateTimeEdit* COutLocalDataDlg::Picker(int id) const
{
    return Control<QDateTimeEdit>(id);
}

void COutLocalDataDlg::OnInitDialog()
{
    for (const int id : {kStartPicker, kEndPicker}) {
        Picker(id)->setTimeSpec(kPickerTimeSpec);
        Picker(id)->setDisplayFormat(QString::fromUtf8(kPickerFormat));
    }
    ApplyDialogBrushToList(*StationList());
    SetDefaultRange();
    FillStationList();
    DoDataExchange(false);
    ClearCurrentItem();
}

// A list that gets the focus with no current index set makes its first
// item current and draws it highlighted; an index set (none) keeps it so.
void COutLocalDataDlg::ClearCurrentItem()
{
    StationList()->setCurrentIndex(QModelIndex());
}

void COutLocalDataDlg::DoDataExchange(bool fromControls)
{
    if (fromControls) {
        m_startTime = FromPickerValue(Picker(kStartPicker)->dateTime());
        m_endTime = FromPickerValue(Picker(kEndPicker)->dateTime());
        return;
    }
    Picker(kStartPicker)->setDateTime(ToPickerValue(m_startTime));
    Picker(kEndPicker)->setDateTime(ToPickerValue(m_endTime));
}

// From the host clock, so that a host (or a test) that sets it sets these.
void COutLocalDataDlg::SetDefaultRange()
{
    CDateTime::Fields now;
    HuxClockNow().GetFields(now);
    // The minute goes down to a multiple of the step and the seconds are dropped: with a step of
    // 10, 14:37:25 would become 14:30:00. The start is then counted back from this rounded end,
    // not from the clock.
    m_endTime = CDateTime(now.year, now.month, now.day, now.hour, now.minute - now.minute % kDefaultEndMinuteStep, 0);
    m_startTime = m_endTime - CDateTimeSpan(kDefaultRangeDays, 0, 0, 0);
}

// Under the key that the station's rows are written and cached under.
void COutLocalDataDlg::FillStationList()
{
    const HostRtuList rtus;
    for (const CRTUDef* rtu : rtus.Rtus()) {
        const std::string key = WrittenStationKeyOfRtu(rtu->m_id);
        if (ExtDBStationExists(key).done()) AddStation(*rtu, key);
    }
}

void COutLocalDataDlg::AddStation(const CRTUDef& rtu, const std::string& stationKey)
{
    // Constructing the item with the list as its parent appends it and makes the list its owner.
    auto* item =
        new QListWidgetItem(QString::asprintf(kStationItemForm, rtu.m_name.c_str(), stationKey.c_str()), StationList());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The flag alone draws no check box; the list shows one once the item has a check state.
    item->setCheckState(Qt::Unchecked);
    item->setData(kStationKeyRole, QString::fromStdString(stationKey));
}

void COutLocalDataDlg::TickAll(bool ticked)
{
    QListWidget* list = StationList();
    for (int row = 0; row < list->count(); ++row) list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<std::string> COutLocalDataDlg::TickedStationKeys() const
{
    std::vector<std::string> keys;
    const QListWidget* list = StationList();
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (item->checkState() == Qt::Checked) keys.push_back(item->data(kStationKeyRole).toString().toStdString());
    }
    return keys;
}

void COutLocalDataDlg::OnOK()
{
    DoDataExchange(true);
    if (ExportBusy()) {
        ShowMessage(QString::fromUtf8(kExportBusyMessage));
        return;
    }
    // Equal times are refused as well, as the range would be empty.
    if (!(m_startTime < m_endTime)) {
        ShowMessage(QString::fromUtf8(kStartNotBeforeEndMessage));
        return;
    }
    const std::vector<std::string> keys = TickedStationKeys();
    // With nothing ticked no request is made and the dialog simply closes. A refused request
    // leaves it open, with the busy message whatever the cause.
    if (!keys.empty() && !HandOver(keys)) {
        ShowMessage(QString::fromUtf8(kExportBusyMessage));
        return;
    }
    accept();
}

// The thread hears of the request only with the progress dialog up, so the
// dialog is opened first; the hand-over stores the times and the window,
// sets the busy flag and wakes the thread, in that order.
bool COutLocalDataDlg::HandOver(const std::vector<std::string>& stationKeys)
{
    const QPointer<COutLocalProgressDlg> progress =
        COutLocalProgressDlg::OpenForRun(RunSteps(stationKeys.size(), m_startTime, m_endTime), m_calls.stopRun);
    // An empty handOver counts as a refusal.
    if (m_calls.handOver && m_calls.handOver(stationKeys, m_startTime, m_endTime, progress.data())) return true;
    // After a refusal there is no run to follow, so the progress dialog goes. If it has already
    // been destroyed the QPointer is null, and deleting null does nothing.
    delete progress.data();
    return false;
}

int RunSteps(size_t stationCount, const CDateTime& start, const CDateTime& end)
{
    const long long perStation = StationDaySteps(start, end);
    const long long stations = static_cast<long long>(std::min<size_t>(stationCount, INT_MAX));
    // The result is an int, so the product is formed in 64 bits and capped: 3 stations of 10 steps
    // give 30, while 3 of 1,000,000,000 give INT_MAX.
    return static_cast<int>(std::min<long long>(perStation * stations, INT_MAX));
}

#include "dialogs/output_station_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "base/control_bytes.h"
#include "core/host_rtu_list.h"
#include "core/sql_text.h"

namespace {

// Formatted once, as bytes: a name that holds %1 or %2 is not read as a
// place of the form.
QString EntryText(const CRTUDef& rtu)
{
    return QString::fromStdString(FormatSql(kRtuEntryForm, rtu.m_name.c_str(), rtu.m_id));
}

}  // namespace

COutputStationDlg::COutputStationDlg(QWidget* parent) : TemplateDialog(kOutputStationTemplate, parent)
{
    m_btnOK.Attach(Control<QPushButton>(kIdOk));
    m_btnCancel.Attach(Control<QPushButton>(kIdCancel));
}

QComboBox* COutputStationDlg::RtuList() const
{
    return Control<QComboBox>(kRtuCombo);
}

QLineEdit* COutputStationDlg::StationCodeEdit() const
{
    return Control<QLineEdit>(kStationCodeEdit);
}

void COutputStationDlg::OnInitDialog()
{
    StationCodeEdit()->setText(QString::fromStdString(m_stationCode));
    FillRtuList();
    RtuList()->setEnabled(m_addMode);
}

// One entry per host RTU in ascending id; the RTU of the id value is
// preselected, the first entry when none has it.
void COutputStationDlg::FillRtuList()
{
    int preselected = -1;
    {
        const HostRtuList rtus;
        for (const CRTUDef* rtu : rtus.Rtus()) {
            if (rtu->m_id == m_rtuId && preselected < 0) preselected = RtuList()->count();
            RtuList()->addItem(EntryText(*rtu));
        }
    }
    if (RtuList()->count() > 0) RtuList()->setCurrentIndex(preselected >= 0 ? preselected : 0);
}

// A text typed into the edit field counts only when it is an entry's text
// exactly: nothing may be written under an RTU the operator did not pick.
int COutputStationDlg::ChosenEntry() const
{
    const QComboBox* list = RtuList();
    const int current = list->currentIndex();
    if (current >= 0 && list->currentText() == list->itemText(current)) return current;
    return list->findText(list->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

bool COutputStationDlg::IsListed(int rtuId) const
{
    return m_listedRtuIds && m_listedRtuIds->count(rtuId) > 0;
}

void COutputStationDlg::OnOK()
{
    const int entry = ChosenEntry();
    if (entry < 0) {
        ShowMessage(QString::fromUtf8(kNoRtuChosenMessage));
        return;
    }
    m_rtuId = GetIDFromNameID(RtuList()->itemText(entry).toStdString());
    if (m_addMode && IsListed(m_rtuId)) {
        ShowMessage(QString::fromUtf8(kMappingExistsMessage));
        return;
    }
    // The table refuses a longer code; refused here, the operator can mend it.
    const QString code = StationCodeEdit()->text();
    if (code.toUcs4().size() > kMaxStationCodeLength) {
        ShowMessage(QString::fromUtf8(kStationCodeTooLongMessage));
        return;
    }
    // A NUL would cut the code when it is read back, and the station would
    // take another's rows and file.
    if (HoldsControlByte(code.toStdString())) {
        ShowMessage(QString::fromUtf8(kStationCodeControlMessage));
        return;
    }
    m_stationCode = code.toStdString();
    accept();
}

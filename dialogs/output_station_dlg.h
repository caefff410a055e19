// The output station dialog: the operator picks one host RTU and types the
// SL 323 station code under which it is written. In add mode it refuses an
// RTU that the calling dialog already lists; in modify mode the RTU is
// fixed and only the code changes.
#pragma once

#include <set>
#include <string>

#include "dialogs/template_dialog.h"
#include "host/huxbase.h"

class QComboBox;
class QLineEdit;

class COutputStationDlg : public TemplateDialog {
    Q_OBJECT

public:
    explicit COutputStationDlg(QWidget* parent = nullptr);

    // In: the RTU to preselect (0 in add mode); out: the chosen RTU.
    int m_rtuId = 0;
    bool m_addMode = true;
    // The RTU ids that the calling dialog lists; read only.
    const std::set<int>* m_listedRtuIds = nullptr;
    // In: the current code; out: the code as typed (it may be empty).
    std::string m_stationCode;

    // The controls of template 1001 that the dialog addresses.
    static constexpr int kStationCodeEdit = 1002;
    static constexpr int kRtuCombo = 1003;

    // The longest code that the mapping table holds, in characters.
    static constexpr int kMaxStationCodeLength = 10;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void FillRtuList();
    // The index of the entry that the operator chose, -1 when none is (an
    // empty list, or a text of the edit field that is no entry's).
    int ChosenEntry() const;
    bool IsListed(int rtuId) const;

    QComboBox* RtuList() const;
    QLineEdit* StationCodeEdit() const;

    CXPButton m_btnOK;
    CXPButton m_btnCancel;
};

inline constexpr const char* kRtuEntryForm = "%s(%d)";
inline constexpr const char* kMappingExistsMessage = "该遥测站对应关系定义已存在，请选择另外的站点";
inline constexpr const char* kNoRtuChosenMessage = "请在RTU列表中选择一个遥测站";
inline constexpr const char* kStationCodeTooLongMessage = "输出站号不能超过10个字符";
inline constexpr const char* kStationCodeControlMessage = "输出站号不能含有控制字符";

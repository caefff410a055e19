// The output point definition dialog: the RTU-to-station-code mappings of
// the table HUXTOSLID as a working list, with the connection settings. On
// confirm it rewrites the table from the list; the settings it hands back
// to its caller.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "dialogs/template_dialog.h"
#include "host/huxbase.h"
#include "mapping/mapping_rewrite.h"

class QTableWidget;

class COutputPointDlg : public TemplateDialog {
    Q_OBJECT

public:
    explicit COutputPointDlg(QWidget* parent = nullptr);

    // The controls of template 1000 that the dialog addresses.
    static constexpr int kIdAdd = 3;
    static constexpr int kIdDelete = 4;
    static constexpr int kIdProperties = 5;
    static constexpr int kMappingList = 1000;
    static constexpr int kTestDataCheck = 1004;
    static constexpr int kSourceNameEdit = 1005;
    static constexpr int kUserEdit = 1006;
    static constexpr int kPasswordEdit = 1007;
    static constexpr int kPreNameEdit = 1008;
    static constexpr int kErrorDataCheck = 1009;
    // The database type buttons 0, 1 and 2, one radio group.
    static constexpr int kTypeRadios[] = {1011, 1012, 1013};

    // The dialog values, exchanged with the controls when the dialog opens
    // and when it is confirmed: the two flags (check boxes), the four texts,
    // and the type as the index of the checked button, -1 when none is.
    SettingsValues m_values;
    // The RTU ids that the list shows.
    std::set<int> m_listedRtuIds;

    // The list's rows, top to bottom.
    std::vector<MappingRow> ListedMappings() const;
    // What confirm writes: the list's rows, then the mappings of RTUs that
    // the host does not know (read at opening, not shown), which stay.
    std::vector<MappingRow> MappingsToWrite() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void DoDataExchange(bool fromControls);
    void CreateColumns();
    void LoadMappings();
    void AppendRow(const CRTUDef& rtu, const std::string& stationCode);
    void RefuseMappingChanges();

    void OnAdd();
    void OnDelete();
    void OnProperties();

    QTableWidget* List() const;

    // False when the table could not be read at opening: the list then is
    // not the table, and confirm leaves the table alone.
    bool m_mappingsRead = false;
    // Mappings of RTUs that the host does not know, as read at opening.
    std::vector<MappingRow> m_unlistedMappings;

    CXPButton m_btnOK;
    CXPButton m_btnExit;
    CXPButton m_btnAdd;
    CXPButton m_btnDelete;
    CXPButton m_btnProperties;
};

inline constexpr const char* kSelectRtuMessage = "请选择需要修改的RTU";
inline constexpr const char* kMappingsUnreadMessage = "无法读取输出点号对应表(HUXTOSLID)，本次只能修改数据源相关参数";
inline constexpr const char* kRewriteUnchangedMessage = "输出点号对应表保存失败，表中内容未作修改";
inline constexpr const char* kRewritePartlyMessage = "输出点号对应表保存失败，表中只写入了一部分内容";

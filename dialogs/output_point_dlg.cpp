/*
 * Lets the operator edit, in a working list, the station code of each RTU, together with the
 * connection settings. The caller fills m_values before DoModal; opening copies them to the
 * controls and then reads the mapping table, splitting it into list rows and m_unlistedMappings.
 * Adding, deleting and changing touch only the list and m_listedRtuIds, which the station dialog
 * consults to refuse an RTU already listed. OnOK joins both parts again for the table and takes
 * the control values into m_values last, so the caller should use these only after the dialog was
 * accepted.
 */
#include "dialogs/output_point_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <utility>

#include "core/decimal_text.h"
#include "dialogs/dialog_brush.h"
#include "dialogs/output_station_dlg.h"
#include "mapping/mapping_store.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kRtuIdColumn = 1;
constexpr int kCodeColumn = 2;
constexpr const char* kColumnHeadings[] = {"测站名称", "系统站号", "SL323输出站号"};
constexpr int kColumnCount = 3;

// The row's RTU id, by decimal conversion of its text.
int RtuIdOfRow(const QTableWidget& list, int row)
{
    const QTableWidgetItem* item = list.item(row, kRtuIdColumn);
    // The id lives only as cell text: AppendRow writes 17 as "17" and this turns it back into a
    // number. A row without that cell gives 0.
    return item ? DecimalTextValue(item->text().toStdString()) : 0;
}

std::string CodeOfRow(const QTableWidget& list, int row)
{
    const QTableWidgetItem* item = list.item(row, kCodeColumn);
    return item ? item->text().toStdString() : std::string();
}

QTableWidgetItem* Cell(const std::string& text)
{
    return new QTableWidgetItem(QString::fromStdString(text));
}

// The radio group of the database type, checked at the index; none is
// checked for an index outside it.
void CheckType(QButtonGroup& group, int type)
{
    // An exclusive group ignores unchecking its checked button, so with exclusiveness left on, a
    // type of -1 could not clear the old choice.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons()) button->setChecked(group.id(button) == type);
    group.setExclusive(true);
}

}  // namespace

COutputPointDlg::COutputPointDlg(QWidget* parent) : TemplateDialog(kOutputPointTemplate, parent)
{
    m_btnOK.Attach(Control<QPushButton>(kIdOk));
    m_btnExit.Attach(Control<QPushButton>(kIdCancel));
    m_btnAdd.Attach(Control<QPushButton>(kIdAdd));
    m_btnDelete.Attach(Control<QPushButton>(kIdDelete));
    m_btnProperties.Attach(Control<QPushButton>(kIdProperties));
    connect(m_btnAdd.Button(), &QPushButton::clicked, this, &COutputPointDlg::OnAdd);
    connect(m_btnDelete.Button(), &QPushButton::clicked, this, &COutputPointDlg::OnDelete);
    connect(m_btnProperties.Button(), &QPushButton::clicked, this, &COutputPointDlg::OnProperties);
}

QTableWidget* COutputPointDlg::List() const
{
    return Control<QTableWidget>(kMappingList);
}

void COutputPointDlg::DoDataExchange(bool fromControls)
{
    auto* testData = Control<QCheckBox>(kTestDataCheck);
    auto* errorData = Control<QCheckBox>(kErrorDataCheck);
    QButtonGroup* types = Control<QRadioButton>(kTypeRadios[0])->group();
    const std::pair<int, std::string SettingsValues::*> texts[] = {
        {kSourceNameEdit, &SettingsValues::sourceName},
        {kUserEdit, &SettingsValues::user},
        {kPasswordEdit, &SettingsValues::password},
        {kPreNameEdit, &SettingsValues::preName},
    };
    if (fromControls) {
        m_values.testData = testData->isChecked();
        m_values.errorData = errorData->isChecked();
        for (const auto& [id, text] : texts) m_values.*text = Control<QLineEdit>(id)->text().toStdString();
        // Qt gives -1 when no button of the group is checked, and CheckType turns that same value
        // back into no choice.
        m_values.type = types->checkedId();
        return;
    }
    testData->setChecked(m_values.testData);
    errorData->setChecked(m_values.errorData);
    for (const auto& [id, text] : texts) Control<QLineEdit>(id)->setText(QString::fromStdString(m_values.*text));
    CheckType(*types, m_values.type);
}

void COutputPointDlg::OnInitDialog()
{
    DoDataExchange(false);
    // The columns come before the rows, because AppendRow sets items at column indexes that must
    // already exist.
    CreateColumns();
    LoadMappings();
}

// Each column a third of the list's client width, by integer division.
void COutputPointDlg::CreateColumns()
{
    QTableWidget* list = List();
    list->setColumnCount(kColumnCount);
    QStringList headings;
    for (const char* heading : kColumnHeadings) headings << QString::fromUtf8(heading);
    list->setHorizontalHeaderLabels(headings);
    // The frame takes its width on both sides: a list 301 wide with a frame of 1 leaves 299, so
    // each column gets 99 and 2 pixels stay free at the right.
    const int clientWidth = list->width() - 2 * list->frameWidth();
    for (int column = 0; column < kColumnCount; ++column) list->setColumnWidth(column, clientWidth / kColumnCount);
    list->horizontalHeader()->setStretchLastSection(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setShowGrid(true);
    ApplyDialogBrushToList(*list);
}

// Mappings of RTUs that the host does not know are not shown, and kept: an
// RTU missing from the host's network for a while keeps its station code.
void COutputPointDlg::LoadMappings()
{
    CObArray records;
    // A failed read does not stop the loop below: whatever records did arrive are still listed,
    // but the flag keeps OnOK from writing them back as the whole table.
    m_mappingsRead = LoadAllMappings(records).done();
    for (const auto& object : records) {
        const auto* mapping = dynamic_cast<const CHUXTOSLID*>(object.get());
        if (!mapping) continue;
        const std::unique_ptr<CRTUDefRT> rtu = CRTUDefRT::GetRTUDefRT(mapping->m_rtuId);
        if (rtu)
            AppendRow(*rtu, mapping->m_stationCode);
        else
            m_unlistedMappings.push_back({mapping->m_rtuId, mapping->m_stationCode});
    }
    DestroyObA(records);
    // Queued, because OnInitDialog runs before DoModal enters exec: a direct call would put the
    // message up before the dialog itself is visible.
    if (!m_mappingsRead) QMetaObject::invokeMethod(this, &COutputPointDlg::RefuseMappingChanges, Qt::QueuedConnection);
}

// Shown once the dialog is up: the list is not the table, so it cannot be
// edited, and confirm stores the settings only.
void COutputPointDlg::RefuseMappingChanges()
{
    List()->setEnabled(false);
    for (CXPButton* button : {&m_btnAdd, &m_btnDelete, &m_btnProperties}) button->Button()->setEnabled(false);
    ShowMessage(QString::fromUtf8(kMappingsUnreadMessage));
}

void COutputPointDlg::AppendRow(const CRTUDef& rtu, const std::string& stationCode)
{
    QTableWidget* list = List();
    // The count before the insertion is the index of the new last row, so rows keep the order in
    // which they were appended.
    const int row = list->rowCount();
    list->insertRow(row);
    list->setItem(row, kNameColumn, Cell(rtu.m_name));
    list->setItem(row, kRtuIdColumn, Cell(std::to_string(rtu.m_id)));
    list->setItem(row, kCodeColumn, Cell(stationCode));
    m_listedRtuIds.insert(rtu.m_id);
}

std::vector<MappingRow> COutputPointDlg::ListedMappings() const
{
    std::vector<MappingRow> rows;
    for (int row = 0; row < List()->rowCount(); ++row)
        rows.push_back({RtuIdOfRow(*List(), row), CodeOfRow(*List(), row)});
    return rows;
}

std::vector<MappingRow> COutputPointDlg::MappingsToWrite() const
{
    std::vector<MappingRow> rows = ListedMappings();
    // With three listed rows and one unlisted mapping, four go to the rewrite; without this line,
    // confirming would drop the RTUs the operator never saw.
    rows.insert(rows.end(), m_unlistedMappings.begin(), m_unlistedMappings.end());
    return rows;
}

void COutputPointDlg::OnAdd()
{
    COutputStationDlg station(this);
    station.m_addMode = true;
    station.m_rtuId = 0;
    station.m_stationCode.clear();
    // Lent, not copied: the station dialog lives only within this call, so the set outlasts it.
    station.m_listedRtuIds = &m_listedRtuIds;
    if (station.DoModal() != QDialog::Accepted) return;
    // The station dialog hands back only an id, so the RTU is fetched again for its name; if the
    // host no longer gives it, no row is added.
    if (const std::unique_ptr<CRTUDefRT> rtu = CRTUDefRT::GetRTUDefRT(station.m_rtuId))
        AppendRow(*rtu, station.m_stationCode);
}

// After a removal the same index holds the next row, and is looked at again.
void COutputPointDlg::OnDelete()
{
    QTableWidget* list = List();
    for (int row = 0; row < list->rowCount();) {
        // One selected cell is enough for a row to count. With rows 1 and 2 of four selected, row
        // 1 goes, the former row 2 is then found at index 1 and goes too, and the former row 3 is
        // looked at last.
        if (!list->selectionModel()->rowIntersectsSelection(row, QModelIndex())) {
            ++row;
            continue;
        }
        // The id has to be read before removeRow, which deletes the row's items. Once erased from
        // the set, the RTU can be added again.
        m_listedRtuIds.erase(RtuIdOfRow(*list, row));
        list->removeRow(row);
    }
}

void COutputPointDlg::OnProperties()
{
    const int row = GetListSel(List());
    if (row < 0) {
        ShowMessage(QString::fromUtf8(kSelectRtuMessage));
        return;
    }
    COutputStationDlg station(this);
    station.m_addMode = false;
    station.m_rtuId = RtuIdOfRow(*List(), row);
    station.m_stationCode = CodeOfRow(*List(), row);
    station.m_listedRtuIds = &m_listedRtuIds;
    if (station.DoModal() != QDialog::Accepted) return;
    // Only the code cell is replaced, and the table frees the old item. The row keeps its RTU id,
    // so m_listedRtuIds needs no change.
    List()->setItem(row, kCodeColumn, Cell(station.m_stationCode));
}

// A rewrite that fails keeps the dialog open, so that nothing is stored
// while the table is not what the list shows.
void COutputPointDlg::OnOK()
{
    // After an incomplete read the table is left alone, since rewriting it from a partial list
    // would lose the mappings that were not read.
    if (m_mappingsRead) {
        const MappingRewrite rewritten = RewriteMappingTable(MappingsToWrite());
        if (!rewritten.result.done()) {
            ShowMessage(QString::fromUtf8(rewritten.partlyWritten ? kRewritePartlyMessage : kRewriteUnchangedMessage));
            return;
        }
    }
    DoDataExchange(true);
    accept();
}

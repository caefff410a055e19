#include "huxhost/host_window.h"

#include <QAction>
#include <QFont>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>

#include "base/owed_record_file.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/mapping_codes.h"

namespace {

// The values are the column indexes and must stay in the order of kRtuHeadings; kColumnCount comes
// last so that it equals their number.
enum RtuColumn { kName, kId, kType, kCode, kSamples, kLastSample, kColumnCount };
constexpr const char* kRtuHeadings[kColumnCount] = {"名称", "RTU号", "类型", "SL323站号", "已送样本", "最后样本时间"};
constexpr const char* kMenuTitle = "外部数据库(&D)";
constexpr const char* kEditPropertyText = "属性设置(&P)...";
constexpr const char* kOutLocalDataText = "导出本地数据(&L)...";
constexpr const char* kQuitText = "退出(&X)";
constexpr const char* kFedForm = "已送 %1 批，%2 个样本";
constexpr const char* kFeedDone = "，回放完毕";
// What the plug-in's catch-up still owes the external database.
constexpr const char* kOwedForm = "；欠外部库 %1 个站日（%2 个站）";
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr int kRefreshMilliseconds = 500;
constexpr int kWindowWidth = 860;
constexpr int kWindowHeight = 560;

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The type's number, and the name under which the host knows it.
QString TypeText(int type)
{
    // A type the host does not know shows as its bare number. The name can appear later, once the
    // plug-in has registered it.
    const CRTUType* known = GetRTUType(type);
    return known ? QString::number(type) + " " + Utf8(known->m_name) : QString::number(type);
}

void SetCell(QTableWidget& table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table.item(row, column);
    if (!item) {
        // The table takes ownership of the new item.
        table.setItem(row, column, new QTableWidgetItem(text));
        return;
    }
    // Refresh comes twice a second, so unchanged text is left alone to spare the table needless
    // change signals and repaints.
    if (item->text() != text) item->setText(text);
}

// Without a face named for them, the window's Chinese texts take the first
// CJK face that the system has, which is the dialogs' Song face: a serif
// among the sans of the rest.
constexpr const char* kChineseSansFamily = "WenQuanYi Micro Hei";

}  // namespace

HostWindow::HostWindow(const StationNetwork& network, const PluginExports& plugin, const FeedCounters& counters,
                       const std::string& title)
    : m_network(network), m_plugin(plugin), m_counters(counters)
{
    setWindowTitle(Utf8(title));
    UseSansForChinese();
    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_rtus = new QTableWidget(splitter);
    m_log = new QPlainTextEdit(splitter);
    m_log->setReadOnly(true);
    // Long lines (a statement and its diagnostics) wrap at the pane's width,
    // so that a line is read without scrolling sideways.
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setCentralWidget(splitter);
    BuildMenu();
    BuildRtuTable();
    resize(kWindowWidth, kWindowHeight);
    connect(&m_refreshTimer, &QTimer::timeout, this, &HostWindow::Refresh);
    m_refreshTimer.start(kRefreshMilliseconds);
    Refresh();
}

void HostWindow::BuildMenu()
{
    QMenu* menu = menuBar()->addMenu(Utf8(kMenuTitle));
    m_editProperty = menu->addAction(Utf8(kEditPropertyText));
    m_outLocalData = menu->addAction(Utf8(kOutLocalDataText));
    menu->addSeparator();
    QAction* quit = menu->addAction(Utf8(kQuitText));
    connect(m_editProperty, &QAction::triggered, this, [this] { RunPluginDialog(m_plugin.EditProperty); });
    connect(m_outLocalData, &QAction::triggered, this, [this] { RunPluginDialog(m_plugin.OutLocalData); });
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

// The export returns when its dialog closes; the settings dialog may have
// rewritten the mapping table by then.
void HostWindow::RunPluginDialog(void (*openDialog)())
{
    // Blocks until the dialog closes, so the two calls below see what it has changed.
    openDialog();
    RefreshMappingCodes();
    Refresh();
}

void HostWindow::BuildRtuTable()
{
    m_rtus->setColumnCount(kColumnCount);
    QStringList headings;
    for (const char* heading : kRtuHeadings) headings << Utf8(heading);
    m_rtus->setHorizontalHeaderLabels(headings);
    m_rtus->verticalHeader()->hide();
    m_rtus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rtus->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rtus->setWordWrap(false);
    // Each column as wide as what it shows now; the last takes the rest.
    m_rtus->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_rtus->horizontalHeader()->setStretchLastSection(true);
    // One row for each RTU, in network order. Sorting is not turned on, so a row number can serve
    // as the index into rtus() in the refresh methods; sorting the table would put counts and
    // codes on the wrong RTUs.
    m_rtus->setRowCount(static_cast<int>(m_network.rtus().size()));
    for (int row = 0; row < m_rtus->rowCount(); ++row) {
        const NetworkRtu& rtu = m_network.rtus()[static_cast<size_t>(row)];
        SetCell(*m_rtus, row, kName, Utf8(rtu.name));
        SetCell(*m_rtus, row, kId, QString::number(rtu.id));
        SetCell(*m_rtus, row, kType, TypeText(rtu.type));
    }
}

void HostWindow::RefreshMappingCodes()
{
    const std::map<int, std::string> codes = ReadMappingCodes();
    for (int row = 0; row < m_rtus->rowCount(); ++row) {
        const NetworkRtu& rtu = m_network.rtus()[static_cast<size_t>(row)];
        const auto code = codes.find(rtu.id);
        // An RTU without a mapping gets an empty cell, which also wipes a code that has since been
        // removed from the table.
        SetCell(*m_rtus, row, kCode, code == codes.end() ? QString() : Utf8(code->second));
        // The plug-in registers its type names at start-up.
        SetCell(*m_rtus, row, kType, TypeText(rtu.type));
    }
}

void HostWindow::Refresh()
{
    RefreshCounts();
    RefreshLog();
}

void HostWindow::RefreshCounts()
{
    for (int row = 0; row < m_rtus->rowCount(); ++row) {
        // Each call locks the counters anew, so while feeding goes on the rows and the totals
        // below may be a batch apart.
        const FeedCounters::RtuCount count = m_counters.OfRtu(m_network.rtus()[static_cast<size_t>(row)].id);
        SetCell(*m_rtus, row, kSamples, QString::number(count.samples));
        SetCell(*m_rtus, row, kLastSample,
                count.lastSampleTime ? Utf8(count.lastSampleTime->Format(kTimeFormat)) : QString());
    }
    // The first arg fills %1 and the second %2: 3 batches with 12 samples read "已送 3 批，12 个样本".
    QString status = Utf8(kFedForm).arg(m_counters.Batches()).arg(m_counters.Samples());
    if (m_counters.Done()) status += Utf8(kFeedDone);
    // Read from disk at each refresh, so the status follows the plug-in's progress. Each line
    // counts as one owed station day, and with none owed this part is left out.
    const std::vector<OwedRecordLine> owed = ReadOwedRecordFile(kOwedRecordPath);
    if (!owed.empty()) status += Utf8(kOwedForm).arg(owed.size()).arg(OwedStationCount(owed));
    statusBar()->showMessage(status);
}

// Only what the log has gained since the last look is appended; a log that
// shrank (moved away and made again) is shown anew. The pane follows the new
// lines while it shows the last one; an operator who scrolled up to read
// keeps the place, and follows again once back at the bottom.
void HostWindow::RefreshLog()
{
    const std::string log = HostReadLog();
    if (log.size() < m_logShown) {
        m_log->clear();
        m_logShown = 0;
    }
    if (log.size() == m_logShown) return;
    std::string added = log.substr(m_logShown);
    m_logShown = log.size();
    if (!added.empty() && added.back() == '\n') added.pop_back();
    QScrollBar* bar = m_log->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    const int place = bar->value();
    m_log->appendPlainText(Utf8(added).remove(QLatin1Char('\r')));
    bar->setValue(atBottom ? bar->maximum() : place);
}

void HostWindow::UseSansForChinese()
{
    QFont windowFont = font();
    windowFont.setFamilies({windowFont.family(), QString::fromLatin1(kChineseSansFamily)});
    setFont(windowFont);
}

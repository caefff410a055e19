// The host's main window: the station network's RTUs with what has been fed
// to each, the host log as it grows, and a menu that opens the plug-in's two
// dialogs through its exports.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <string>

#include "huxhost/feed_counters.h"
#include "huxhost/plugin_loader.h"
#include "huxhost/station_network.h"

class QAction;
class QPlainTextEdit;
class QTableWidget;

class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    // The network, the plug-in and the counters outlive the window.
    HostWindow(const StationNetwork& network, const PluginExports& plugin, const FeedCounters& counters,
               const std::string& title);

    QAction* EditPropertyAction() const { return m_editProperty; }
    QAction* OutLocalDataAction() const { return m_outLocalData; }
    QTableWidget* RtuTable() const { return m_rtus; }
    QPlainTextEdit* LogView() const { return m_log; }
    const FeedCounters& Counters() const { return m_counters; }

    // The codes column from the mapping table, read now.
    void RefreshMappingCodes();
    // The fed samples and the log, as they are now (also done on a timer).
    void Refresh();

private:
    void UseSansForChinese();
    void BuildMenu();
    void BuildRtuTable();
    void RefreshCounts();
    void RefreshLog();
    void RunPluginDialog(void (*openDialog)());

    const StationNetwork& m_network;
    const PluginExports& m_plugin;
    const FeedCounters& m_counters;
    QTableWidget* m_rtus = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QAction* m_editProperty = nullptr;
    QAction* m_outLocalData = nullptr;
    QTimer m_refreshTimer;
    size_t m_logShown = 0;
};

// The progress dialog of one re-export run: modeless, owned by the host's
// main window. The export thread's progress and done reach it as events of
// the thread's message numbers (through the run's relay); it shows the share
// done as the caption of its bar, and its Stop asks the thread to end the
// run after the station-day under way. At done its window goes and the
// dialog is freed; an owner that goes first takes it along.
//
// The close box and Escape do nothing: the dialog is the operator's only
// sign of the run and holds its only Stop, so it stays until the run's done.
// Neither stops the run nor frees the dialog.
#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/template_dialog.h"
#include "host/huxbase.h"

class CCaptionProgressCtrl;

class COutLocalProgressDlg : public TemplateDialog {
    Q_OBJECT

public:
    // The controls of template 1002.
    static constexpr int kProgressBar = 4004;
    static constexpr int kStopButton = 4005;

    explicit COutLocalProgressDlg(QWidget* parent = nullptr);

    // Opens the dialog for a run of `total` steps: made on the heap under
    // the host's main window, given the export thread's stop, retitled,
    // shown, and its bar set up.
    static COutLocalProgressDlg* OpenForRun(int total, const std::function<void()>& stopWorker);

    // The export thread to stop; none until it is set (the thread id -1),
    // and Stop then asks nobody.
    void SetWorker(const std::function<void()>& stopWorker) { m_stopWorker = stopWorker; }
    // In this order: caption shown, position 0, step 1, range 0 to the
    // total, the bar black, the caption blue over the rest and green over
    // the bar.
    void SetUpBar(int total);

    CCaptionProgressCtrl* ProgressBar() const;

public slots:
    // Escape and the close box: see above.
    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    void OnProgress(uintptr_t step);
    void OnDone();
    void OnStop();

    CXPButton m_btnStop;
    std::function<void()> m_stopWorker;
};

// On the GUI thread, at the plug-in's exit once the export thread has ended:
// every progress dialog goes now, not at the next pass of the event loop,
// which may come after the library is unloaded.
void DestroyProgressDialogs();

inline constexpr const char* kProgressCaption = "导出SL323遥测站站本地数据";
inline constexpr const char* kProgressForm = "已完成 %#.1f%%";

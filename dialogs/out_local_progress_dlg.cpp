#include "dialogs/out_local_progress_dlg.h"

#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <vector>

#include "dialogs/caption_progress_ctrl.h"
#include "dialogs/gui_thread.h"
#include "reexport/outlocal_messages.h"
#include "reexport/progress_relay.h"

namespace {

const QColor kBarColor(0, 0, 0);
const QColor kTextOverBackground(0, 0, 255);
const QColor kTextOverBar(0, 255, 0);
constexpr int kFirstPosition = 0;
constexpr int kStepPerProgress = 1;

// The bar of the template is the caption progress control.
QWidget* MakeProgressControl(const ControlTemplate& control, QWidget* parent)
{
    return control.kind == ControlKind::progressBar ? MakeCaptionProgressCtrl(control, parent) : nullptr;
}

}  // namespace

COutLocalProgressDlg::COutLocalProgressDlg(QWidget* parent)
    : TemplateDialog(kProgressTemplate, parent, MakeProgressControl)
{
    m_btnStop.Attach(Control<QPushButton>(kStopButton));
    connect(m_btnStop.Button(), &QPushButton::clicked, this, &COutLocalProgressDlg::OnStop);
}

// Owned by the host's main window; without one it owns itself: it goes at
// done, or at the plug-in's exit. Once shown, its window is no longer the
// host window's transient: a dialog modal to the host's window blocks that
// window's transients too, and would keep Stop out of reach.
COutLocalProgressDlg* COutLocalProgressDlg::OpenForRun(int total, const std::function<void()>& stopWorker)
{
    auto* dialog = new COutLocalProgressDlg(HostMainWidget());
    dialog->SetWorker(stopWorker);
    dialog->setWindowTitle(QString::fromUtf8(kProgressCaption));
    dialog->show();
    dialog->windowHandle()->setTransientParent(nullptr);
    dialog->SetUpBar(total);
    return dialog;
}

void COutLocalProgressDlg::SetUpBar(int total)
{
    CCaptionProgressCtrl* bar = ProgressBar();
    bar->SetShowText(true);
    bar->SetPos(kFirstPosition);
    bar->SetStep(kStepPerProgress);
    bar->SetRange(kFirstPosition, total);
    bar->SetBarColor(kBarColor);
    bar->SetTextColorOverBackground(kTextOverBackground);
    bar->SetTextColorOverBar(kTextOverBar);
}

CCaptionProgressCtrl* COutLocalProgressDlg::ProgressBar() const
{
    return Control<CCaptionProgressCtrl>(kProgressBar);
}

void COutLocalProgressDlg::reject() {}

bool COutLocalProgressDlg::event(QEvent* event)
{
    const auto type = static_cast<uint32_t>(event->type());
    if (type == kWmOutLocalProgress) {
        if (const auto* progress = dynamic_cast<const OutLocalEvent*>(event)) OnProgress(progress->wParam());
        return true;
    }
    if (type == kWmOutLocalDone) {
        OnDone();
        return true;
    }
    return TemplateDialog::event(event);
}

// The share of the range in floating point; an empty range has nothing done
// (the division would give no number).
void COutLocalProgressDlg::OnProgress(uintptr_t step)
{
    CCaptionProgressCtrl* bar = ProgressBar();
    int lower = 0;
    int upper = 0;
    bar->GetRange(lower, upper);
    const double span = static_cast<double>(upper) - static_cast<double>(lower);
    const double percent = span > 0.0 ? static_cast<double>(step) / span * 100.0 : 0.0;
    bar->SetWindowText(QString::asprintf(kProgressForm, percent));
    bar->StepIt();
}

// Out of sight at once, freed at the next pass of the event loop: the relay
// that delivered the done is still on the stack.
void COutLocalProgressDlg::OnDone()
{
    hide();
    deleteLater();
}

void COutLocalProgressDlg::OnStop()
{
    if (m_stopWorker) m_stopWorker();
}

void DestroyProgressDialogs()
{
    if (!OnGuiThread()) return;
    std::vector<QPointer<COutLocalProgressDlg>> dialogs;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<COutLocalProgressDlg*>(widget)) dialogs.emplace_back(dialog);
    }
    for (const QPointer<COutLocalProgressDlg>& dialog : dialogs) delete dialog.data();
}

// Where the plug-in's dialogs may appear: only in a host that runs a widget
// application, on its GUI thread, owned by the host's main window.
#pragma once

class QWidget;

// A QApplication exists and the calling thread is its thread.
bool OnGuiThread();

// The host's main window, the owner of every dialog; null when it has none.
QWidget* HostMainWidget();

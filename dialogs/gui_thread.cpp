/*
 * Checks that the application object is a QApplication, which a null instance fails too, and casts
 * the host's window to a widget.
 */
#include "dialogs/gui_thread.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include "host/huxbase.h"

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(application) && QThread::currentThread() == application->thread();
}

QWidget* HostMainWidget()
{
    return static_cast<QWidget*>(GetHostMainWindow());
}

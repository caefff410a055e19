#include "dialogs/template_group_box.h"

#include <QPainter>

namespace {

// Room on either side of the title, where the frame line stops.
constexpr int kTitlePadding = 2;

}  // namespace

TemplateGroupBox::TemplateGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void TemplateGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFrame(painter, fontMetrics().height() / 2);
    PaintTitle(painter);
}

// Etched: a light rectangle one pixel down and right of a shadow one.
void TemplateGroupBox::PaintFrame(QPainter& painter, int lineY) const
{
    const QRect frame(0, lineY, width() - 1, height() - lineY - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

// Over the frame line, on the dialog's brush, one average character in.
void TemplateGroupBox::PaintTitle(QPainter& painter) const
{
    const QFontMetrics metrics = fontMetrics();
    const QRect area(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title()) + 2 * kTitlePadding,
                     metrics.height());
    painter.fillRect(area, palette().brush(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, title());
}

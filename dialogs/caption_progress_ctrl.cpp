#include "dialogs/caption_progress_ctrl.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "dialogs/dialog_template.h"

namespace {

constexpr const char* kPercentForm = "%d%%";
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextSingleLine;
constexpr const char* kBorderStyle = "border";
constexpr int kBorderWidth = 1;

// Truncated toward zero; a value beyond int saturates, as converting it
// would be undefined.
int TruncatedToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int SaturatedSum(int a, int b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QColor SystemColor(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(role);
}

}  // namespace

CCaptionProgressCtrl::CCaptionProgressCtrl(QWidget* parent)
    : QProgressBar(parent),
      m_barColor(SystemColor(QPalette::Highlight)),
      m_backgroundColor(SystemColor(QPalette::Base)),
      m_textOverBackground(SystemColor(QPalette::Highlight)),
      m_textOverBar(SystemColor(QPalette::Base)),
      m_borderColor(SystemColor(QPalette::WindowText))
{
    // Every pixel is painted here: Qt erases nothing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCaptionProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CCaptionProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CCaptionProgressCtrl::SetPos(int position)
{
    if (!HasWindow()) return -1;
    const int previous = m_position;
    m_position = position;
    const int width = BarWidth(contentsRect().width());
    if (width != m_lastBarWidth) {
        m_lastBarWidth = width;
        repaint();
    }
    return previous;
}

int CCaptionProgressCtrl::StepIt()
{
    return SetPos(SaturatedSum(m_position, m_step));
}

int CCaptionProgressCtrl::SetStep(int step)
{
    return std::exchange(m_step, step);
}

void CCaptionProgressCtrl::SetShowText(bool show)
{
    const bool changed = show != m_showText;
    m_showText = show;
    if (changed && HasWindow()) update();
}

void CCaptionProgressCtrl::SetBarColor(const QColor& color)
{
    m_barColor = color;
}

void CCaptionProgressCtrl::SetTextColorOverBackground(const QColor& color)
{
    m_textOverBackground = color;
}

void CCaptionProgressCtrl::SetTextColorOverBar(const QColor& color)
{
    m_textOverBar = color;
}

// The caption follows in changeEvent, so that setWindowTitle() works alike.
void CCaptionProgressCtrl::SetWindowText(const QString& text)
{
    setWindowTitle(text);
}

int CCaptionProgressCtrl::GetWindowText(QChar* buffer, int bufferSize) const
{
    if (!buffer || bufferSize <= 0) return 0;
    int count = static_cast<int>(std::min<qsizetype>(m_caption.size(), bufferSize - 1));
    if (count > 0 && count < m_caption.size() && m_caption.at(count - 1).isHighSurrogate()) --count;
    std::copy_n(m_caption.constData(), count, buffer);
    buffer[count] = QChar(0);
    return count;
}

QString CCaptionProgressCtrl::text() const
{
    if (!m_showText || !HasRange()) return {};
    return CaptionText();
}

void CCaptionProgressCtrl::changeEvent(QEvent* event)
{
    QProgressBar::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange) return;
    // A null title counts as empty: QString compares them equal.
    const QString title = windowTitle();
    if (title == m_caption) return;
    m_caption = title;
    update();
}

void CCaptionProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QProgressBar::resizeEvent(event);
    m_lastBarWidth = -1;
}

// Drawn whole into a pixmap the size of the update area's bounding box and
// copied in one go, so that the bar never shows half drawn.
void CCaptionProgressCtrl::paintEvent(QPaintEvent* event)
{
    if (!HasRange()) {
        // Nothing to show; the border lies outside the client area.
        if (contentsRect() != rect()) {
            QPainter screen(this);
            PaintBorder(screen);
        }
        return;
    }
    const QRect box = event->rect();
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(box.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    {
        QPainter memory(&pixmap);
        memory.translate(-box.topLeft());
        PaintBorder(memory);
        PaintBar(memory);
    }
    QPainter screen(this);
    screen.drawPixmap(box.topLeft(), pixmap);
}

bool CCaptionProgressCtrl::HasWindow() const
{
    return testAttribute(Qt::WA_WState_Created);
}

bool CCaptionProgressCtrl::HasRange() const
{
    return m_lower < m_upper;
}

// In floating point throughout: the differences of two ints may not fit one.
// A range that paints nothing has nothing done, whatever the position; an
// empty one would divide by zero.
double CCaptionProgressCtrl::Fraction() const
{
    if (!HasRange()) return 0.0;
    return (static_cast<double>(m_position) - m_lower) / (static_cast<double>(m_upper) - m_lower);
}

int CCaptionProgressCtrl::BarWidth(int clientWidth) const
{
    return TruncatedToInt(Fraction() * clientWidth);
}

QString CCaptionProgressCtrl::CaptionText() const
{
    if (!m_caption.isEmpty()) return m_caption;
    return QString::asprintf(kPercentForm, TruncatedToInt(Fraction() * 100.0));
}

// A position outside the range gives a done part beyond an edge, which
// shows as a bar all done or all to do.
void CCaptionProgressCtrl::PaintBar(QPainter& painter) const
{
    const QRect client = contentsRect();
    const int doneWidth = std::clamp(BarWidth(client.width()), 0, client.width());
    const QRect done(client.left(), client.top(), doneWidth, client.height());
    const QRect rest(client.left() + doneWidth, client.top(), client.width() - doneWidth, client.height());
    painter.fillRect(done, m_barColor);
    painter.fillRect(rest, m_backgroundColor);
    if (m_showText) PaintCaption(painter, done, rest);
}

// The same caption in the same place twice, each time clipped to one side
// of the edge in that side's colour.
void CCaptionProgressCtrl::PaintCaption(QPainter& painter, const QRect& done, const QRect& rest) const
{
    const QString caption = CaptionText();
    painter.setFont(font());
    painter.setBackgroundMode(Qt::TransparentMode);
    const std::pair<QRect, QColor> sides[] = {{done, m_textOverBar}, {rest, m_textOverBackground}};
    for (const auto& [clip, color] : sides) {
        if (clip.isEmpty()) continue;
        painter.setClipRect(clip);
        painter.setPen(color);
        painter.drawText(contentsRect(), kCaptionFlags, caption);
    }
    painter.setClipping(false);
}

void CCaptionProgressCtrl::PaintBorder(QPainter& painter) const
{
    for (const QRect& part : QRegion(rect()).subtracted(QRegion(contentsRect()))) painter.fillRect(part, m_borderColor);
}

QWidget* MakeCaptionProgressCtrl(const ControlTemplate& control, QWidget* parent)
{
    auto* bar = new CCaptionProgressCtrl(parent);
    if (control.HasStyle(kBorderStyle)) bar->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    return bar;
}

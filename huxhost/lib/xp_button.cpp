// The host's dialog button: a push button painted with a rounded face, an
// orange rim under the mouse and a blue rim on the default or focused button.
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "host/huxbase.h"

namespace {

const QColor kBorder(0, 60, 116);
const QColor kDisabledBorder(201, 199, 186);
const QColor kDisabledText(161, 161, 146);
const QColor kFaceTop(255, 255, 255);
const QColor kFaceBottom(226, 223, 214);
const QColor kPressedTop(226, 225, 218);
const QColor kPressedBottom(242, 241, 238);
const QColor kHoverRim(248, 179, 48);
const QColor kDefaultRim(105, 130, 238);
constexpr qreal kCornerRadius = 3.0;
constexpr int kFocusInset = 3;

// Paints instead of the button's own paint handler, for as long as it lives
// and the button does.
class XPPainter : public QObject {
public:
    explicit XPPainter(QPushButton* button) : m_watched(button), m_button(button)
    {
        // With the hover attribute Qt repaints the button when the mouse enters or leaves, which
        // the orange rim depends on.
        button->setAttribute(Qt::WA_Hover);
        button->installEventFilter(this);
        button->update();
    }

    ~XPPainter() override
    {
        // The pointer is null once the button has been destroyed, and then there is no filter to
        // take off. Otherwise the update makes the button draw itself again in its own style.
        if (!m_button) return;
        m_button->removeEventFilter(this);
        m_button->update();
    }

    XPPainter(const XPPainter&) = delete;
    XPPainter& operator=(const XPPainter&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as objects: events reach the filter while the button is
        // being destroyed, when it is a QPushButton no more.
        if (watched != m_watched || event->type() != QEvent::Paint) return false;
        Paint();
        // True ends the event here; otherwise the button's own handler would paint over the face.
        return true;
    }

private:
    // An invalid colour means no rim. The order of the tests sets the precedence: a disabled or
    // pressed button has none, and the mouse wins over default and focus.
    QColor Rim() const
    {
        if (!m_button->isEnabled() || m_button->isDown()) return {};
        if (m_button->underMouse()) return kHoverRim;
        if (m_button->isDefault() || m_button->hasFocus()) return kDefaultRim;
        return {};
    }

    void PaintFace(QPainter& painter) const
    {
        // The half-pixel inset puts the one-pixel border on pixel centres, so that antialiasing
        // does not blur its straight edges: an 80 by 24 button gets a face from (0.5, 0.5) to
        // (79.5, 23.5).
        const QRectF face = QRectF(m_button->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(face.topLeft(), face.bottomLeft());
        gradient.setColorAt(0, m_button->isDown() ? kPressedTop : kFaceTop);
        gradient.setColorAt(1, m_button->isDown() ? kPressedBottom : kFaceBottom);
        painter.setPen(m_button->isEnabled() ? kBorder : kDisabledBorder);
        painter.setBrush(gradient);
        painter.drawRoundedRect(face, kCornerRadius, kCornerRadius);
        const QColor rim = Rim();
        if (!rim.isValid()) return;
        painter.setPen(QPen(rim, 2));
        painter.setBrush(Qt::NoBrush);
        // The two-pixel pen is centred 1.5 inside the border line and so covers 0.5 to 2.5,
        // starting just where the border ends.
        painter.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1, kCornerRadius - 1);
    }

    void PaintText(QPainter& painter) const
    {
        QRect area = m_button->rect();
        if (m_button->isDown()) area.translate(1, 1);
        painter.setPen(m_button->isEnabled() ? m_button->palette().color(QPalette::ButtonText) : kDisabledText);
        painter.setFont(m_button->font());
        painter.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, m_button->text());
        if (!m_button->hasFocus()) return;
        painter.setPen(QPen(m_button->palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
        // right and bottom give up one more to keep three pixels free on all sides.
        painter.drawRect(m_button->rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    }

    void Paint() const
    {
        QPainter painter(m_button);
        // The corners outside the rounded face show the dialog's background.
        painter.fillRect(m_button->rect(), m_button->palette().brush(QPalette::Window));
        painter.setRenderHint(QPainter::Antialiasing);
        PaintFace(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        PaintText(painter);
    }

    // Kept for comparing addresses only; access to the button goes through m_button, which turns
    // null when the button is destroyed.
    QObject* const m_watched;
    const QPointer<QPushButton> m_button;
};

}  // namespace

struct CXPButton::Binding {
    QPointer<QPushButton> button;
    std::unique_ptr<XPPainter> painter;
};

CXPButton::CXPButton() : m_binding(std::make_unique<Binding>()) {}

CXPButton::~CXPButton() = default;

void CXPButton::Attach(QPushButton* button)
{
    // The old filter comes off before another button is taken; a null button only detaches.
    m_binding->painter.reset();
    m_binding->button = button;
    if (button) m_binding->painter = std::make_unique<XPPainter>(button);
}

QPushButton* CXPButton::Button() const
{
    return m_binding->button.data();
}

// A progress bar that paints itself: the done part and the rest of its
// client area in two solid colours, and a caption centred across the whole
// bar, in one colour where it lies over the done part and in another where
// it lies over the rest. The caption is the control's window text when that
// is not empty, otherwise the percentage done. Drawing goes through an
// off-screen pixmap.
//
// The control keeps its own position, range and step; QProgressBar's value,
// range and format are not used. The control has a window once Qt has
// created it (when it or its dialog is first shown); before that, setting
// the position changes nothing.
#pragma once

#include <QColor>
#include <QProgressBar>
#include <QString>

struct ControlTemplate;

class CCaptionProgressCtrl : public QProgressBar {
    Q_OBJECT

public:
    // The colours start as the application palette's highlight (the bar,
    // and the caption over the rest) and base (the rest, and the caption
    // over the bar), read here once.
    explicit CCaptionProgressCtrl(QWidget* parent = nullptr);

    // Stores both bounds; no redraw. The position is never clamped to them.
    // A range whose lower bound is not below its upper one (an empty one
    // above all) has nothing done whatever the position, and the bar paints
    // nothing.
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Gives the previous position and redraws at once when the done part's
    // width in pixels changes; -1 and no change while the control has no
    // window.
    int SetPos(int position);
    int GetPos() const { return m_position; }
    // Sets the position to position plus step, as SetPos does.
    int StepIt();
    // Gives the previous step.
    int SetStep(int step);
    int GetStep() const { return m_step; }

    // Invalidates the control when the value changes.
    void SetShowText(bool show);
    bool GetShowText() const { return m_showText; }

    // No redraw for any of them.
    void SetBarColor(const QColor& color);
    void SetTextColorOverBackground(const QColor& color);
    void SetTextColorOverBar(const QColor& color);
    QColor GetBarColor() const { return m_barColor; }
    QColor GetBackgroundColor() const { return m_backgroundColor; }
    QColor GetTextColorOverBackground() const { return m_textOverBackground; }
    QColor GetTextColorOverBar() const { return m_textOverBar; }

    // The window text: the widget's window title, and the caption copied
    // from it. A text that differs from the caption invalidates the control;
    // setWindowTitle() has the same effect.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_caption; }
    // Copies at most bufferSize - 1 UTF-16 units of the caption (never half
    // of a surrogate pair) and a terminating zero; gives the units copied.
    // A buffer of no room is left untouched.
    int GetWindowText(QChar* buffer, int bufferSize) const;

    // The caption as painted now: the window text, or the percentage done;
    // empty when no text is shown or the range is empty.
    QString text() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasWindow() const;
    bool HasRange() const;
    // (position - lower) / (upper - lower); 0 unless lower < upper.
    double Fraction() const;
    // The done part's width for the fraction, unclamped, saturated to int.
    int BarWidth(int clientWidth) const;
    QString CaptionText() const;
    void PaintBar(QPainter& painter) const;
    void PaintCaption(QPainter& painter, const QRect& done, const QRect& rest) const;
    void PaintBorder(QPainter& painter) const;

    int m_position = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    QString m_caption;
    bool m_showText = true;
    // The done width at the last redraw request; -1 forces the next one.
    int m_lastBarWidth = -1;
    QColor m_barColor;
    QColor m_backgroundColor;
    QColor m_textOverBackground;
    QColor m_textOverBar;
    QColor m_borderColor;
};

// The control for a progress bar of a dialog template, for the builder's
// control factory: a template's "border" becomes a one-pixel line around
// the client area.
QWidget* MakeCaptionProgressCtrl(const ControlTemplate& control, QWidget* parent);

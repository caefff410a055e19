// A group box drawn as a dialog template's: the title's text begins at the
// top of the box and the etched frame line runs through its middle, and the
// inside is left to the dialog's background, so that the dialog's brush
// shows there as on every other surface. The style's own group box puts the
// title above the frame and shades its inside.
#pragma once

#include <QGroupBox>

class TemplateGroupBox : public QGroupBox {
    Q_OBJECT

public:
    TemplateGroupBox(const QString& title, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintFrame(QPainter& painter, int lineY) const;
    void PaintTitle(QPainter& painter) const;
};

// The style of a template dialog's check boxes and radio buttons: the
// application's, with the narrower gap between the indicator and the text
// that a template's button has. A text that fills the template's width,
// such as 测试数据写库 in its 64 units, then fits beside its indicator.
#pragma once

#include <QProxyStyle>

class TemplateButtonStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Owned by `owner`, which must outlive the buttons that use the style.
    explicit TemplateButtonStyle(QObject* owner);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

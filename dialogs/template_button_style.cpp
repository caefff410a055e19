#include "dialogs/template_button_style.h"

namespace {

constexpr int kLabelSpacing = 3;

}  // namespace

// No base style given: the proxy follows the application's style.
TemplateButtonStyle::TemplateButtonStyle(QObject* owner)
{
    setParent(owner);
}

int TemplateButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing) return kLabelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

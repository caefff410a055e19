// A dialog template as the plug-in carries it: caption, font, size and
// style of the dialog, and its controls in template order (which is also
// the tab order), each with id, kind, text, position and style. Positions
// and sizes are in dialog units.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class ControlKind {
    pushButton,
    defPushButton,
    checkBox,
    radioButton,
    groupBox,
    label,
    edit,
    listView,
    comboBox,
    listBox,
    dateTimePicker,
    progressBar,
};

// The id of a control that the dialog never addresses (labels, group boxes).
inline constexpr int kStaticControlId = -1;

struct ControlTemplate {
    int id = kStaticControlId;
    ControlKind kind = ControlKind::label;
    QString text;
    QRect units;
    std::set<std::string> styles;

    bool HasStyle(const std::string& style) const { return styles.count(style) > 0; }
};

struct DialogTemplate {
    int id = 0;
    QString caption;
    QString fontFace;
    int pointSize = 0;
    QSize units;
    std::set<std::string> styles;
    std::vector<ControlTemplate> controls;
};

// Ids of the templates that the plug-in carries.
inline constexpr int kOutputPointTemplate = 1000;
inline constexpr int kOutputStationTemplate = 1001;
inline constexpr int kProgressTemplate = 1002;
inline constexpr int kLocalExportTemplate = 1003;

// The template compiled into the plug-in, or none when it has no template of
// that id or the template does not read.
std::optional<DialogTemplate> LoadDialogTemplate(int id);

// Reads a template from its text; none when any part of it is malformed.
std::optional<DialogTemplate> ParseDialogTemplate(const QByteArray& text);

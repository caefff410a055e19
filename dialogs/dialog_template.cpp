/*
 * Reads dialog templates from JSON into plain structs. LoadDialogTemplate finds the resource by id
 * and hands its bytes to ParseDialogTemplate, which fills the dialog's own fields and passes each
 * entry of the controls array through ControlOf. An unknown kind or a bad rectangle fails its
 * control, and one failed control fails the whole template, so a caller gets no dialog with
 * controls silently left out.
 */
#include "dialogs/dialog_template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

// The templates are a resource of this static library: registered once,
// here, since nothing else references the generated registration code.
static void RegisterTemplateResource()
{
    // The macro declares the generated function in the scope where it is used, so it has to stand
    // in a function outside any namespace.
    Q_INIT_RESOURCE(dialog_templates);
}

namespace {

constexpr const char* kTemplatePathForm = ":/dialogs/dialog_%1.json";

struct KindName {
    const char* name;
    ControlKind kind;
};

const KindName kKindNames[] = {
    {"pushbutton", ControlKind::pushButton},
    {"defpushbutton", ControlKind::defPushButton},
    {"checkbox", ControlKind::checkBox},
    {"radio", ControlKind::radioButton},
    {"groupbox", ControlKind::groupBox},
    {"label", ControlKind::label},
    {"edit", ControlKind::edit},
    {"listview", ControlKind::listView},
    {"combobox", ControlKind::comboBox},
    {"listbox", ControlKind::listBox},
    {"datetimepicker", ControlKind::dateTimePicker},
    {"progress", ControlKind::progressBar},
};

std::optional<ControlKind> KindOf(const QString& name)
{
    for (const KindName& entry : kKindNames) {
        if (name == QLatin1String(entry.name)) return entry.kind;
    }
    return std::nullopt;
}

// Four non-negative integers: x, y, width, height.
std::optional<QRect> RectOf(const QJsonValue& value)
{
    const QJsonArray numbers = value.toArray();
    // A missing rectangle, or a value that is not an array, reads as an empty array and fails here
    // too.
    if (numbers.size() != 4) return std::nullopt;
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        // toInt(-1) also gives -1 for a fraction or a number beyond int, so 2.5 is refused just as
        // -3 is.
        if (!numbers[i].isDouble() || numbers[i].toInt(-1) < 0) return std::nullopt;
        parts[i] = numbers[i].toInt();
    }
    return QRect(parts[0], parts[1], parts[2], parts[3]);
}

std::set<std::string> StylesOf(const QJsonValue& value)
{
    std::set<std::string> styles;
    for (const QJsonValue& style : value.toArray()) styles.insert(style.toString().toStdString());
    return styles;
}

std::optional<ControlTemplate> ControlOf(const QJsonObject& object)
{
    const std::optional<ControlKind> kind = KindOf(object.value("kind").toString());
    const std::optional<QRect> units = RectOf(object.value("rect"));
    if (!kind || !units) return std::nullopt;
    ControlTemplate control;
    // A control without a whole-number id gets kStaticControlId, so a label can leave its id out.
    control.id = object.value("id").toInt(kStaticControlId);
    control.kind = *kind;
    control.text = object.value("text").toString();
    control.units = *units;
    control.styles = StylesOf(object.value("style"));
    return control;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const QByteArray& text)
{
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    const QJsonObject font = root.value("font").toObject();
    const QJsonArray size = root.value("size").toArray();
    // The root is empty when the text is not JSON or its top level is not an object. A missing
    // point size reads as 0 and is refused with the rest.
    if (root.isEmpty() || size.size() != 2 || font.value("points").toInt() <= 0) return std::nullopt;
    DialogTemplate dialog;
    dialog.id = root.value("id").toInt();
    dialog.caption = root.value("caption").toString();
    dialog.fontFace = font.value("face").toString();
    dialog.pointSize = font.value("points").toInt();
    dialog.units = QSize(size[0].toInt(), size[1].toInt());
    dialog.styles = StylesOf(root.value("style"));
    for (const QJsonValue& value : root.value("controls").toArray()) {
        std::optional<ControlTemplate> control = ControlOf(value.toObject());
        if (!control) return std::nullopt;
        dialog.controls.push_back(std::move(*control));
    }
    return dialog;
}

std::optional<DialogTemplate> LoadDialogTemplate(int id)
{
    static std::once_flag registered;
    // Several threads may load templates at once; the flag keeps the registration to a single run.
    std::call_once(registered, RegisterTemplateResource);
    QFile file(QString::fromLatin1(kTemplatePathForm).arg(id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(file.readAll());
    // The id inside the file must match the one in its name: dialog_1002.json has to hold id 1002.
    if (dialog && dialog->id != id) return std::nullopt;
    return dialog;
}

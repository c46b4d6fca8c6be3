#include "screens/stock_control_check.h"

#include "platform/views/browser_picker.h"
#include "widgets/buttons/button_paint.h"
#include "widgets/style/field_face.h"

#include <QComboBox>
#include <QStringList>
#include <QPushButton>

namespace quorl::testing {

QString stockControl(QWidget &scene)
{
    for (QPushButton *button : scene.findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(&scene))
            continue;
        // A push button of its own class draws its own face, but for the
        // menu button of choices, which draws the style's.
        const bool plain = button->metaObject() == &QPushButton::staticMetaObject;
        if (qobject_cast<BrowserPicker *>(button)) {
            if (!drawsOnFieldFace(*button))
                return QStringLiteral("the choice \u201c%1\u201d").arg(button->text());
        } else if (plain && !qobject_cast<ButtonPaintStyle *>(button->style())) {
            return QStringLiteral("the button \u201c%1\u201d").arg(button->text());
        }
    }
    for (QComboBox *choice : scene.findChildren<QComboBox *>())
        if (choice->isVisibleTo(&scene) && !drawsOnFieldFace(*choice))
            return QStringLiteral("the choice \u201c%1\u201d").arg(choice->currentText());
    return {};
}

bool heldToTheKit(const QString &area, const QString &scene)
{
    static const QStringList areas{QStringLiteral("git"), QStringLiteral("library"), QStringLiteral("settings"),
                                   QStringLiteral("surfaces")};
    return areas.contains(area) || scene.startsWith(QStringLiteral("quit-alert"));
}

} // namespace quorl::testing

#include "registry/views/registry_one_line.h"

#include "core/text/visible_path.h"
#include "widgets/style/assistive_names.h"

#include <QLabel>

namespace quorl {

void showOnOneLine(QLabel &label, const QString &text)
{
    label.setText(visiblePath(text));
    setAssistiveName(label, text);
    // A minimum of its own stands in for QLabel's, the whole text's width.
    label.setMinimumWidth(1);
}

} // namespace quorl

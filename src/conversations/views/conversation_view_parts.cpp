#include "conversations/views/conversation_view_parts.h"

#include "core/time/interface_locale.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>

namespace quorl::ConversationViewParts {

QString abbreviatedDateTime(const QDateTime &moment)
{
    const QLocale locale = interfaceLocale();
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    return locale.toString(moment.date(), QStringLiteral("d MMM yyyy")) + u' ' + locale.toString(moment.time(), time);
}

QLabel *text(const QString &value, const QFont &font, ThemeColour colour, bool selectable, QWidget *parent)
{
    auto *label = new ThemedLabel(value, colour, font, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *symbolLine(const QString &symbol, double size, ThemeColour colour, QLabel *label, int spacing,
                    QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto *mark = new SymbolView(symbol, size, colour, line);
    row->addWidget(mark, 0, Qt::AlignTop);
    label->setParent(line);
    row->addWidget(label, 1);
    return line;
}

} // namespace quorl::ConversationViewParts

#include "shell/views/unavailable_content.h"

#include "lifecycle/views/symbol_view.h"
#include "lifecycle/views/themed_label.h"
#include "platform/quorl_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

UnavailableContent::UnavailableContent(const QString &title, const QString &symbol, const QString &description,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unavailableContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);
    column->addStretch(1);
    auto *mark = new SymbolView(symbol, 40, QuorlTheme::muted, this);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    auto *heading = new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(20, QFont::DemiBold), this);
    heading->setObjectName(QStringLiteral("unavailableTitle"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *sentence = new ThemedLabel(description, QuorlTheme::muted, QuorlTheme::font(14), this);
    sentence->setObjectName(QStringLiteral("unavailableDescription"));
    sentence->setWordWrap(true);
    sentence->setAlignment(Qt::AlignHCenter);
    column->addWidget(sentence, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void UnavailableContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl

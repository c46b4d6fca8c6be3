#include "window_kit/unavailable_content.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

UnavailableContent::UnavailableContent(const QString &title, const QString &symbol, const QString &description,
                                       QWidget *parent)
    : QWidget(parent), m_actions(new QHBoxLayout)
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
    // Across the whole width: a wrapping label given only its own size
    // hint would break a short sentence into clipped lines.
    column->addWidget(sentence);
    m_actions->setSpacing(10);
    column->addSpacing(4);
    column->addLayout(m_actions);
    m_actions->setAlignment(Qt::AlignHCenter);
    column->addStretch(1);
}

QPushButton *UnavailableContent::addAction(const QString &title, std::function<void()> action)
{
    auto *button = new QPushButton(title, this);
    button->setFont(QuorlTheme::font(14));
    button->setMinimumSize(button->sizeHint() + QSize(24, 8));
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    m_actions->addWidget(button);
    return button;
}

void UnavailableContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl

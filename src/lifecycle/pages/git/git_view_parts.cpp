#include "lifecycle/pages/git/git_view_parts.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/theme/symbols.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "widgets/buttons/button_looks.h"

#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl::GitViewParts {

QLabel *text(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent)
{
    auto *label = new ThemedLabel(text, colour, font, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QIcon symbolIcon(const QString &symbol, double size, const QWidget &on, ThemeColour colour)
{
    return QIcon(QPixmap::fromImage(drawSymbol(symbol, size, colour.in(on.palette()), on.devicePixelRatioF())));
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette colours = line->palette();
    colours.setColor(QPalette::WindowText, QuorlTheme::border.in(colours));
    line->setPalette(colours);
    return line;
}

QWidget *centred(QWidget *inside, QWidget *parent)
{
    auto *area = new QWidget(parent);
    auto *column = new QVBoxLayout(area);
    column->addStretch(1);
    column->addWidget(inside, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return area;
}

QWidget *progress(QWidget *parent)
{
    auto *busy = new QProgressBar(parent);
    busy->setObjectName(QStringLiteral("loading"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(120, 6);
    return busy;
}

QWidget *emptyState(const QString &title, const QString &symbol, const QString &description, QWidget *parent)
{
    auto *state = new QWidget;
    state->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(state);
    column->setSpacing(8);
    column->addWidget(new SymbolView(symbol, 32, QuorlTheme::muted), 0, Qt::AlignHCenter);
    QLabel *heading = text(title, QuorlTheme::ink, QuorlTheme::font(17, QFont::DemiBold));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel *details = text(description, QuorlTheme::muted, QuorlTheme::font(13));
    details->setAlignment(Qt::AlignHCenter);
    details->setFixedWidth(centredTextWidth);
    // Centred, it is given the height of its size hint, not measured at its
    // width, which cut a sentence of several lines; an empty one keeps the
    // blank line of its size hint.
    if (!description.isEmpty())
        details->setFixedHeight(details->heightForWidth(centredTextWidth));
    column->addWidget(details);
    return centred(state, parent);
}

QWidget *doneButton(std::function<void()> close, QWidget *parent)
{
    auto *done = inVerdictLook(new QPushButton(QStringLiteral("Done"), parent));
    done->setObjectName(QStringLiteral("done"));
    QObject::connect(done, &QPushButton::clicked, done, [close = std::move(close)] {
        if (close)
            close();
    });
    return done;
}

QWidget *scrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    passTabThrough(*scroll, QStringLiteral("Files"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

void showDocument(TranscriptView &pane, std::string id, std::string role, std::string text)
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.role = std::move(role);
    entry.text = std::move(text);
    TranscriptViewInput input;
    input.entries = {std::move(entry)};
    input.assistantName = QStringLiteral("Assistant");
    pane.update(input);
}

RoundedFill::RoundedFill(ThemeColour fill, double radius, QWidget *parent, bool outlined)
    : QWidget(parent), m_fill(fill), m_radius(radius), m_outlined(outlined)
{
}

void RoundedFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill.in(palette()));
    if (m_outlined)
        painter.setPen(QPen(QuorlTheme::border.in(palette()), 1));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace quorl::GitViewParts

#include "conversations/views/transcript/cut_short_callout.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "conversations/views/transcript/fitted_lines.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorl {

namespace {

// Text wrapped on at most `lines` lines, the last cut with an ellipsis
// when more would follow; text() keeps the whole text.
class LineLimitedLabel final : public QLabel {
public:
    LineLimitedLabel(const QString &text, const QFont &font, ThemeColour colour, int lines)
        : QLabel(text), m_colour(colour), m_lines(lines)
    {
        setFont(font);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(fitted(width).size()) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override
    {
        const int width = fontMetrics().horizontalAdvance(text());
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_colour.in(palette()));
        const int spacing = fontMetrics().lineSpacing();
        int top = 0;
        for (const QString &line : fitted(width())) {
            painter.drawText(QRect(0, top, width(), spacing), Qt::AlignLeading | Qt::AlignVCenter, line);
            top += spacing;
        }
    }

private:
    QStringList fitted(int width) const { return fittedLines(text(), font(), width, m_lines); }

    ThemeColour m_colour;
    int m_lines;
};

// A borderless button showing only its symbol in the muted ink, the ink
// itself while the pointer is over it.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(QString symbol, double size) : m_symbol(std::move(symbol)), m_size(size)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    const QString &symbol() const { return m_symbol; }
    QSize sizeHint() const override
    {
        const int side = int(m_size) + 8;
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor tint = (underMouse() ? QuorlTheme::ink : QuorlTheme::muted).in(palette());
        const QImage image = drawSymbol(m_symbol, m_size, tint, devicePixelRatioF());
        const QSizeF drawn = QSizeF(image.size()) / image.devicePixelRatio();
        painter.drawImage(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), image);
    }

private:
    QString m_symbol;
    double m_size;
};

QPushButton *smallButton(const QString &title, const QString &name)
{
    auto *button = new QPushButton(title);
    button->setObjectName(name);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
    return button;
}

} // namespace

CutShortCallout::CutShortCallout(AppModel &model, QLocale locale, QTimeZone zone, QWidget *parent)
    : QWidget(parent), m_model(&model), m_locale(std::move(locale)), m_zone(std::move(zone))
{
    setObjectName(QStringLiteral("cutShortCallout"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 6);
    // The system orange, faint behind the whole notice.
    auto *box = new FilledPanel(PromptParts::orange, 0.08, 8);
    outer->addWidget(box);
    m_stack = new QVBoxLayout(box);
    m_stack->setContentsMargins(10, 10, 10, 10);
    m_stack->setSpacing(6);
    // The model announces a change before it makes it, so the callout reads
    // the marks once the change is done.
    connect(&model, &AppModel::willChange, this, [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    rebuild();
}

void CutShortCallout::rebuild()
{
    m_rebuildQueued = false;
    emptyLayoutLater(*m_stack);
    const auto pairs = m_model ? m_model->cutShortConversations()
                               : std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>>();
    if (pairs.empty()) {
        hide();
        return;
    }
    // Only a hide of its own is undone: showing a callout that its host has
    // not placed yet would open it as a window of its own.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        show();

    auto *header = new QHBoxLayout;
    auto *symbol = new SymbolView(QStringLiteral("pause.circle"), 14, QuorlTheme::ink);
    symbol->setObjectName(QStringLiteral("symbol"));
    header->addWidget(symbol);
    auto *count = new ThemedLabel(QString::number(pairs.size()) + QStringLiteral(" cut short"), QuorlTheme::ink,
                                  QuorlTheme::font(13, QFont::DemiBold));
    count->setObjectName(QStringLiteral("count"));
    header->addWidget(count);
    header->addStretch(1);
    QPushButton *all = smallButton(QStringLiteral("Resume all"), QStringLiteral("resumeAll"));
    connect(all, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        // Taken afresh: what is listed now, not what was drawn.
        std::vector<QUuid> ids;
        for (const auto &[runtime, mark] : m_model->cutShortConversations())
            ids.push_back(runtime->id());
        m_model->resumeCutShort(ids);
    });
    header->addWidget(all);
    m_stack->addLayout(header);

    const Date now = m_model->services().clock.now();
    for (const auto &[runtime, mark] : pairs)
        m_stack->addWidget(row(runtime->id(), QString::fromStdString(runtime->record().title),
                               QString::fromStdString(mark.line(now, m_locale, m_zone))));
}

QWidget *CutShortCallout::row(const QUuid &conversation, const QString &title, const QString &summaryLine)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("row"));
    line->setProperty("conversation", conversation);
    // The buttons share the title's line, so the summary below has the
    // row's whole width for its two lines.
    auto *text = new QVBoxLayout(line);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(1);
    auto *layout = new QHBoxLayout;
    layout->setSpacing(6);
    text->addLayout(layout);
    auto *name = new LineLimitedLabel(title, QuorlTheme::font(12), QuorlTheme::ink, 1);
    name->setObjectName(QStringLiteral("title"));
    layout->addWidget(name, 1, Qt::AlignVCenter);
    auto *summary = new LineLimitedLabel(summaryLine, QuorlTheme::font(11), LifecycleStyle::mutedForeground, 2);
    summary->setObjectName(QStringLiteral("line"));

    QPushButton *resume = smallButton(QStringLiteral("Resume"), QStringLiteral("resume"));
    connect(resume, &QPushButton::clicked, this, [this, conversation] {
        if (m_model)
            m_model->resumeCutShort({conversation});
    });
    layout->addWidget(resume, 0, Qt::AlignVCenter);

    auto *dismiss = new SymbolButton(QStringLiteral("xmark"), 12);
    dismiss->setObjectName(QStringLiteral("dismiss"));
    dismiss->setToolTip(QStringLiteral("Leave it; do not resume"));
    setAssistiveName(*dismiss, QStringLiteral("Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, [this, conversation] {
        if (m_model)
            m_model->dismissCutShort(conversation);
    });
    layout->addWidget(dismiss, 0, Qt::AlignVCenter);
    text->addWidget(summary);
    return line;
}

} // namespace quorl

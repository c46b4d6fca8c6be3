#include "governance/views/governance_reading.h"

#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "governance/governance_category.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/long_text_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

QString readingText(const std::string &text)
{
    return QString::fromStdString(text);
}

QString readingSymbol(GovernanceKind kind)
{
    return kind == GovernanceKind::principles ? QStringLiteral("book.closed")
                                              : QStringLiteral("doc.text.magnifyingglass");
}

// A hairline in the theme's border colour, resolved at each paint so it
// follows the appearance.
class GovernanceReadingDivider final : public QWidget {
public:
    GovernanceReadingDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QuorlTheme::border.in(palette()));
    }
};

} // namespace

GovernanceReading::GovernanceReading(std::filesystem::path project, TranscriptViewport &viewport,
                                     const TranscriptLinkActions &links, Clock &clock, QWidget *parent)
    : QWidget(parent), m_project(std::move(project))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *heading = new QWidget;
    heading->setObjectName(QStringLiteral("readingHeading"));
    auto *lines = new QVBoxLayout(heading);
    lines->setContentsMargins(20, 20, 20, 20);
    lines->setSpacing(6);
    // The name and summary come from the file, from whoever wrote it.
    m_name = new LongTextLabel(QuorlTheme::ink, QuorlTheme::font(28, QFont::DemiBold));
    m_name->setObjectName(QStringLiteral("readingName"));
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(m_name);
    // The summary takes the surrounding font; only its colour is its own.
    m_summary = new LongTextLabel(LifecycleStyle::mutedForeground, QFont());
    // A font with nothing set of its own: the label inherits its host's.
    m_summary->setFont(QFont());
    m_summary->setAttribute(Qt::WA_SetFont, false);
    m_summary->setObjectName(QStringLiteral("readingSummary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(m_summary);
    m_details = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(13));
    m_details->setObjectName(QStringLiteral("readingDetails"));
    m_details->setWordWrap(true);
    lines->addWidget(m_details);
    column->addWidget(heading);

    auto *divider = new GovernanceReadingDivider;
    divider->setObjectName(QStringLiteral("readingDivider"));
    column->addWidget(divider);

    // In the column before anything is put in it, so no page is ever a window.
    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("readingEmpty"));
    auto *panel = new QVBoxLayout(m_empty);
    panel->setContentsMargins(32, 32, 32, 32);
    panel->setSpacing(8);
    panel->addStretch(1);
    m_emptySymbol = new SymbolView(readingSymbol(GovernanceKind::patterns), 36, LifecycleStyle::mutedForeground);
    panel->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyTitle = new ThemedLabel(QString(), QuorlTheme::ink, QuorlTheme::font(18, QFont::DemiBold));
    m_emptyTitle->setObjectName(QStringLiteral("readingEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    panel->addWidget(m_emptyTitle);
    m_emptyHint = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(13));
    m_emptyHint->setObjectName(QStringLiteral("readingEmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignHCenter);
    m_emptyHint->setWordWrap(true);
    panel->addWidget(m_emptyHint);
    panel->addStretch(1);
    m_content->addWidget(m_empty);
    // The transcript scrolls by itself; nothing is wrapped around it.
    m_body = new TranscriptView(viewport, links, clock, true);
    m_body->setObjectName(QStringLiteral("readingBody"));
    m_content->addWidget(m_body);
}

void GovernanceReading::showDocument(const GovernanceItem &item, const QString &empty, const QString &hint)
{
    m_name->setWrappedText(readingText(item.name));
    m_summary->setWrappedText(readingText(item.summary));
    m_summary->setVisible(!item.summary.empty());
    m_details->setText(details(item));
    m_emptyTitle->setText(empty);
    m_emptyHint->setText(hint);
    // Whitespace is still a body: only a file with nothing at all is empty.
    if (item.content.empty()) {
        if (m_emptySymbol->name() != readingSymbol(item.kind)) {
            auto *symbol = new SymbolView(readingSymbol(item.kind), 36, LifecycleStyle::mutedForeground);
            delete m_empty->layout()->replaceWidget(m_emptySymbol, symbol);
            delete m_emptySymbol;
            m_emptySymbol = symbol;
        }
        m_content->setCurrentWidget(m_empty);
        m_shown.reset();
        return;
    }
    TranscriptEntry shown = entry(item);
    if (m_shown != shown) {
        TranscriptViewInput input;
        input.entries = {shown};
        input.documentMode = true;
        input.assistantName = QStringLiteral("Assistant");
        input.imageRoots = imageRoots(m_project, item);
        m_body->update(input);
        m_shown = std::move(shown);
    }
    m_content->setCurrentWidget(m_body);
}

QString GovernanceReading::details(const GovernanceItem &item)
{
    QStringList pieces{QStringLiteral("Version %1").arg(item.version)};
    if (!item.folder.empty())
        pieces << readingText(item.folder);
    for (const std::string &id : item.categories)
        pieces << readingText(GovernanceCategory::label(id));
    if (!item.match.empty())
        pieces << QStringLiteral("Applies to: ") + readingText(item.match);
    return pieces.join(QStringLiteral(" \u00b7 "));
}

TranscriptEntry GovernanceReading::entry(const GovernanceItem &item)
{
    return TranscriptEntry::message(item.url.string(), std::string(), item.content);
}

std::vector<std::filesystem::path> GovernanceReading::imageRoots(const std::filesystem::path &project,
                                                                 const GovernanceItem &item)
{
    return {item.url.parent_path(), project};
}

const QLabel &GovernanceReading::nameLabel() const { return *m_name; }
const QLabel &GovernanceReading::summaryLabel() const { return *m_summary; }
const QLabel &GovernanceReading::detailsLabel() const { return *m_details; }
const QLabel &GovernanceReading::emptyTitle() const { return *m_emptyTitle; }
const QLabel &GovernanceReading::emptyHint() const { return *m_emptyHint; }

bool GovernanceReading::showsBody() const
{
    return m_content->currentWidget() == m_body;
}

} // namespace quorl

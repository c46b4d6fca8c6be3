#include "lifecycle/pages/governance/governance_view_parts.h"

#include "core/time/interface_locale.h"
#include "governance/views/governance_paper_card.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "registry/views/registry_sync_badge.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/disclosure_toggle.h"
#include "widgets/layout/lazy_grid.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace GovernanceViewText {

QString singular(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? QStringLiteral("pattern") : QStringLiteral("principle");
}

QString plural(GovernanceKind kind)
{
    return singular(kind) + QLatin1Char('s');
}

QString matchNote(std::size_t count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" match") : QStringLiteral(" matches"));
}

QString unreadableTitle(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" files could not be read");
}

QString reviewRequest(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns
               ? QStringLiteral("Review Patterns: does the code still follow each one, and is any out of date with "
                                "the registry?")
               : QStringLiteral("Review Principles: does the code still hold to each one, and is any stale?");
}

QString emptyTitle(GovernanceKind kind, bool loading, bool hasFilter)
{
    if (loading)
        return QStringLiteral("Loading…");
    if (hasFilter)
        return QStringLiteral("No matching ") + plural(kind);
    const QString heading =
        kind == GovernanceKind::patterns ? QStringLiteral("Reusable Patterns") : QStringLiteral("Project Principles");
    return QStringLiteral("No ") + heading.toLower() + QStringLiteral(" yet");
}

QString emptyDescription(GovernanceKind kind, bool hasFilter)
{
    if (hasFilter)
        return QStringLiteral("Try another search or sync status.");
    return kind == GovernanceKind::patterns ? QStringLiteral("Portable ways of building, reusable across projects.")
                                            : QStringLiteral("The ideas and conventions this project holds true.");
}

QString emptyButton(GovernanceKind kind, bool hasFilter)
{
    return hasFilter ? QStringLiteral("Clear filters") : QStringLiteral("Create first ") + singular(kind);
}

QString removalTitle(const GovernanceItem &item)
{
    return QStringLiteral("Remove “") + QString::fromStdString(item.name) + QStringLiteral("” from this project?");
}

QString removalMessage(const GovernanceItem &item)
{
    return item.registryID
               ? QStringLiteral("The file moves to the Trash. Its registry copy stays, so it can be imported again.")
               : QStringLiteral("The file moves to the Trash. You can restore it from the file manager.");
}

std::vector<std::pair<PatternSyncState, QString>> syncFilterOptions()
{
    return {{PatternSyncState::local, QStringLiteral("Not published")},
            {PatternSyncState::synced, QStringLiteral("Up to date")},
            {PatternSyncState::modified, QStringLiteral("Changes to publish")},
            {PatternSyncState::update, QStringLiteral("Update available")},
            {PatternSyncState::conflict, QStringLiteral("Conflict")},
            {PatternSyncState::unchecked, QStringLiteral("Not checked")}};
}

QSize quickLookSize(QSize page)
{
    return {std::min(page.width() - 48, 860), std::max(page.height() - 40, 300)};
}

} // namespace GovernanceViewText

GovernanceSyncSummary GovernanceSyncSummary::of(const std::vector<PatternSyncState> &states)
{
    GovernanceSyncSummary summary;
    for (const PatternSyncState state :
         {PatternSyncState::conflict, PatternSyncState::update, PatternSyncState::modified, PatternSyncState::local}) {
        const auto count = std::count(states.begin(), states.end(), state);
        if (count > 0)
            summary.chips.emplace_back(state, count);
    }
    summary.upToDate = summary.chips.empty() && !states.empty() &&
                       std::all_of(states.begin(), states.end(),
                                   [](PatternSyncState state) { return state == PatternSyncState::synced; });
    return summary;
}

namespace {

// One chip of the sync summary: the count in the state's words and symbol
// on a capsule of its colour, fuller while the page is narrowed to it.
class GovernanceSyncChip final : public QAbstractButton {
public:
    GovernanceSyncChip(PatternSyncState state, long long count, bool active, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_state(state), m_active(active)
    {
        setObjectName(QStringLiteral("syncChip"));
        setText(QString::fromStdString(patternSyncCount(state, count)));
        setToolTip(QStringLiteral("Show only these"));
        setCursor(Qt::PointingHandCursor);
        setCheckable(false);
        setFont(QuorlTheme::font(13, QFont::Medium));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(5);
        auto *mark = new SymbolView(RegistrySyncBadge::symbol(state), 13, RegistrySyncBadge::ink(state));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark);
        auto *label = new ThemedLabel(text(), RegistrySyncBadge::ink(state), font());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    bool active() const { return m_active; }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = RegistrySyncBadge::fill(m_state).in(palette());
        fill.setAlphaF(m_active ? 0.22 : 0.09);
        QPainterPath capsule;
        const QRectF area(rect());
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.fillPath(capsule, fill);
    }

private:
    PatternSyncState m_state;
    bool m_active;
};

} // namespace

GovernanceSyncRow::GovernanceSyncRow(const GovernanceSyncSummary &summary, std::optional<PatternSyncState> filter,
                                     std::optional<Date> lastChecked, std::function<void(PatternSyncState)> toggle,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("syncSummary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!summary.chips.empty()) {
        for (const auto &[state, count] : summary.chips) {
            auto *chip = new GovernanceSyncChip(state, count, filter == state, this);
            connect(chip, &QAbstractButton::clicked, this, [toggle, state = state] { toggle(state); });
            row->addWidget(chip);
        }
        row->addStretch(1);
        if (lastChecked) {
            const QDateTime checked = QDateTime::fromMSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::milliseconds>(lastChecked->time_since_epoch()).count());
            auto *note = new ThemedLabel(QStringLiteral("Registry checked ") +
                                             interfaceLocale().toString(checked.time(), QLocale::ShortFormat),
                                         QuorlTheme::muted, QuorlTheme::font(12), this);
            note->setObjectName(QStringLiteral("registryChecked"));
            row->addWidget(note);
        }
        return;
    }
    if (!summary.upToDate) {
        m_empty = true;
        hide();
        return;
    }
    row->addWidget(new SymbolView(QStringLiteral("checkmark.circle"), 13, RegistrySyncBadge::ink(PatternSyncState::synced),
                                  this));
    auto *clear = new ThemedLabel(QStringLiteral("Everything is up to date with the registry"),
                                  RegistrySyncBadge::ink(PatternSyncState::synced), QuorlTheme::font(13), this);
    clear->setObjectName(QStringLiteral("upToDate"));
    row->addWidget(clear);
    row->addStretch(1);
}

GovernanceEmptyState::GovernanceEmptyState(const QString &symbol, const QString &title, const QString &description,
                                           const QString &button, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryEmpty"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 32, 0, 32);
    column->setSpacing(10);
    column->addWidget(new SymbolView(symbol, 40, QuorlTheme::muted, this), 0, Qt::AlignHCenter);
    auto *heading = new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(20, QFont::DemiBold), this);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *sentence = new ThemedLabel(description, QuorlTheme::muted, QuorlTheme::font(14), this);
    sentence->setObjectName(QStringLiteral("emptyDescription"));
    sentence->setWordWrap(true);
    sentence->setAlignment(Qt::AlignHCenter);
    column->addWidget(sentence);
    column->addSpacing(4);
    auto *press = inVerdictLook(new QPushButton(button, this));
    press->setObjectName(QStringLiteral("emptyAction"));
    connect(press, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    column->addWidget(press, 0, Qt::AlignHCenter);
}

QWidget *governanceGroupHeader(const QString &name, std::size_t count, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("groupHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    const QFont font = QuorlTheme::font(13, QFont::DemiBold);
    row->addWidget(new SymbolView(QStringLiteral("folder"), 13, SystemColours::secondary, header));
    auto *title = new ThemedLabel(name.isEmpty() ? QStringLiteral("Project root") : name, SystemColours::secondary,
                                  font, header);
    title->setObjectName(QStringLiteral("groupName"));
    row->addWidget(title);
    auto *number = new ThemedLabel(QString::number(count), QuorlTheme::muted, font, header);
    number->setObjectName(QStringLiteral("groupCount"));
    row->addWidget(number);
    row->addStretch(1);
    return header;
}

GovernanceIssuesDisclosure::GovernanceIssuesDisclosure(QWidget *parent)
    : QWidget(parent), m_title(new ThemedLabel(QString(), SystemColours::secondary, QuorlTheme::font(13))),
      m_details(new ThemedLabel(QString(), QuorlTheme::ink, QuorlTheme::font(13, QFont::Normal, true)))
{
    setObjectName(QStringLiteral("unreadableFiles"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *toggle = new DisclosureToggle(m_title, QuorlTheme::muted, m_details, this);
    toggle->setObjectName(QStringLiteral("issuesToggle"));
    m_toggle = toggle;
    column->addWidget(toggle);
    m_details->setObjectName(QStringLiteral("unreadableReasons"));
    m_details->setParent(this);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->hide();
    column->addWidget(m_details);
}

void GovernanceIssuesDisclosure::setIssues(const std::vector<std::string> &issues)
{
    m_title->setText(GovernanceViewText::unreadableTitle(issues.size()));
    QStringList texts;
    for (const std::string &issue : issues)
        texts << QString::fromStdString(issue);
    m_details->setText(texts.join(QStringLiteral("\n\n")));
    setVisible(!issues.empty());
}

void GovernanceIssuesDisclosure::setOpen(bool open)
{
    static_cast<QAbstractButton *>(m_toggle)->setChecked(open);
}

bool GovernanceIssuesDisclosure::isOpen() const
{
    return static_cast<QAbstractButton *>(m_toggle)->isChecked();
}

LazyGrid *governanceCardGrid(std::vector<GovernanceItem> items,
                             std::function<QWidget *(const GovernanceItem &item)> makeCard, QWidget *parent)
{
    LazyGrid::Cells cells;
    cells.count = int(items.size());
    cells.minimumWidth = 272;
    cells.spacing = 14;
    cells.outside = GovernancePaperCard::shadowMargins;
    // Most papers are no taller than their least height.
    cells.estimate = GovernancePaperCard::minimumPaperHeight + cells.outside.top() + cells.outside.bottom();
    cells.make = [items = std::move(items), makeCard = std::move(makeCard)](int cell) {
        return makeCard(items[std::size_t(cell)]);
    };
    auto *grid = new LazyGrid(std::move(cells), parent);
    grid->setObjectName(QStringLiteral("cardGrid"));
    return grid;
}

} // namespace quorl

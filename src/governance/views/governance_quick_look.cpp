#include "governance/views/governance_quick_look.h"

#include "app/detached_task.h"
#include "conversations/views/conversation_toolbar.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/processes/background_work.h"
#include "governance/governance_notifications.h"
#include "governance/governance_store.h"
#include "governance/views/governance_reading.h"
#include "governance/views/governance_registry_action.h"
#include "platform/theme/quorl_theme.h"
#include "platform/watching/project_file_events.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/registry_review_target.h"
#include "registry/views/registry_review.h"
#include "registry/views/registry_sync_badge.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_glass_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <optional>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The hairline between the header and the reading view, in the border
// colour of the appearance in force at each paint.
class QuickLookDivider final : public QWidget {
public:
    QuickLookDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QuorlTheme::border.in(palette())); }
};

QString quickLookKindWord(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? QStringLiteral("pattern") : QStringLiteral("principle");
}

} // namespace

GovernanceQuickLook::GovernanceQuickLook(fs::path project, GovernanceItem initial, Actions actions, Services services,
                                         QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_item(std::move(initial)), m_actions(std::move(actions)),
      m_services(std::move(services)), m_viewport(std::make_unique<TranscriptViewport>())
{
    setObjectName(QStringLiteral("governanceQuickLook"));
    announceAsPane(*this, QString::fromStdString(m_item.name));
    setFont(QuorlTheme::font(16));
    setFocusPolicy(Qt::StrongFocus);
    const bool pattern = m_item.kind == GovernanceKind::patterns;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 9, 20, 9);
    header->setSpacing(12);
    auto *kind = new QHBoxLayout;
    kind->setSpacing(6);
    kind->addWidget(new SymbolView(pattern ? QStringLiteral("doc.text.magnifyingglass") : QStringLiteral("book.closed"),
                                   14, LifecycleStyle::mutedForeground));
    m_kindText = new ThemedLabel(pattern ? QStringLiteral("Reusable pattern") : QStringLiteral("Project principle"),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(14));
    m_kindText->setObjectName(QStringLiteral("quickLookKind"));
    kind->addWidget(m_kindText);
    header->addLayout(kind);
    if (pattern) {
        m_badge = new RegistrySyncBadge(PatternSyncState::unchecked);
        header->addWidget(m_badge);
    }
    header->addStretch(1);
    if (pattern) {
        m_review = new WorkspaceGlassAction(QString(), QString(), [this] { openReview(); });
        m_review->setObjectName(QStringLiteral("quickLookReview"));
        m_review->setToolTip(QStringLiteral("Review against the registry copy before anything changes"));
        header->addWidget(m_review);
    }
    m_edit = new WorkspaceGlassAction(QStringLiteral("arrow.up.right.square"), QStringLiteral("Edit"), [this] {
        if (m_actions.edit)
            m_actions.edit();
    });
    m_edit->setObjectName(QStringLiteral("quickLookEdit"));
    m_edit->setToolTip(QStringLiteral("Open in a window to edit it or work on it with Claude"));
    header->addWidget(m_edit);

    auto *stepping = new ConversationToolbarGroup;
    m_previous = new ConversationToolbarIcon(QStringLiteral("chevron.left"), false);
    m_next = new ConversationToolbarIcon(QStringLiteral("chevron.right"), false);
    const QString word = quickLookKindWord(m_item.kind);
    setAssistiveName(*m_previous, QStringLiteral("Previous ") + word);
    setAssistiveName(*m_next, QStringLiteral("Next ") + word);
    m_previous->setToolTip(m_previous->accessibleName());
    m_next->setToolTip(m_next->accessibleName());
    m_previous->setEnabled(bool(m_actions.previous));
    m_next->setEnabled(bool(m_actions.next));
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_actions.previous)
            m_actions.previous();
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_actions.next)
            m_actions.next();
    });
    stepping->addControl(m_previous);
    stepping->addControl(m_next);
    header->addWidget(stepping);

    const auto close = [this] {
        if (m_actions.close)
            m_actions.close();
    };
    m_close = new WorkspaceGlassButton(QStringLiteral("xmark"), QStringLiteral("Close preview"), close);
    m_close->setObjectName(QStringLiteral("quickLookClose"));
    header->addWidget(m_close);
    auto *escape = new QShortcut(QKeySequence::Cancel, this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, close);
    column->addLayout(header);

    column->addWidget(new QuickLookDivider);
    m_reading = new GovernanceReading(m_project, *m_viewport, m_services.links, m_services.clock);
    column->addWidget(m_reading, 1);

    connect(&m_services.registry, &RegistryLibrary::changed, this, &GovernanceQuickLook::redraw);
    connect(&m_services.registry.account(), &RegistryAccount::changed, this, &GovernanceQuickLook::redraw);
    const fs::path watched = m_project;
    m_subscriptions.push_back(m_services.hub.subscribeToPath(
        std::string(ProjectFileEvents::changedNotification), [this, watched](const fs::path &object) {
            if (object == watched)
                startDetached(reload());
        }));
    m_subscriptions.push_back(
        m_services.hub.subscribe(governanceSavedNotification, [this](QObject *) { startDetached(reload()); }));
    redraw();
}

GovernanceQuickLook::~GovernanceQuickLook()
{
    // The reading view draws through the viewport, which goes with the
    // members before the children would.
    delete m_reading;
}

bool GovernanceQuickLook::mine(const GovernanceItem &item, const RegistryLibrary &registry)
{
    if (!item.registryID)
        return true;
    const auto copy = registry.remote().find(*item.registryID);
    if (copy == registry.remote().end())
        return false;
    const std::optional<RegistryUser> &user = registry.account().user();
    return user && user->userId == copy->second.authorId;
}

QCoro::Task<void> GovernanceQuickLook::reload()
{
    return reloading(this, ++m_reloads, GovernanceStore(m_project, m_item.kind));
}

QCoro::Task<void> GovernanceQuickLook::reloading(QPointer<GovernanceQuickLook> self, std::uint64_t ticket,
                                                 GovernanceStore store)
{
    auto listing = std::make_shared<std::optional<GovernanceListing>>();
    auto job = runInBackground([store, listing] {
        // A library that cannot be listed leaves the document as last read.
        try {
            *listing = store.list();
        } catch (...) {
        }
    });
    co_await std::move(job);
    if (!self)
        co_return;
    if (ticket == self->m_reloads && *listing) {
        const std::string shown = self->m_item.url.string();
        for (const GovernanceItem &listed : (*listing)->items) {
            if (listed.url.string() == shown) {
                self->adopt(listed);
                break;
            }
        }
    }
    Q_EMIT self->reloaded();
}

void GovernanceQuickLook::adopt(GovernanceItem item)
{
    m_item = std::move(item);
    redraw();
}

void GovernanceQuickLook::redraw()
{
    if (m_badge)
        m_badge->setState(m_services.registry.state(m_item));
    if (m_review) {
        const std::optional<GovernanceRegistryAction> action =
            governanceRegistryAction(m_services.registry.state(m_item), mine(m_item, m_services.registry));
        m_review->setVisible(action.has_value());
        if (action) {
            m_review->setText(action->title);
            setAssistiveName(*m_review, action->title);
            m_review->setSymbol(action->symbol);
            m_review->updateGeometry();
        }
    }
    m_reading->showDocument(m_item, QStringLiteral("Nothing written yet"),
                            QStringLiteral("Edit opens it with its conversation."));
}

RegistryReview *GovernanceQuickLook::reviewSheet() const
{
    return m_sheet;
}

void GovernanceQuickLook::openReview()
{
    if (m_sheet)
        return;
    QPointer<GovernanceQuickLook> self(this);
    NotificationHub *hub = &m_services.hub;
    // What the review wrote is shown at once, and every view of the library
    // hears of it.
    m_sheet = new RegistryReview(
        m_project, RegistryReviewTarget{m_item, std::nullopt},
        [self, hub](const GovernanceItem &written) {
            if (self)
                self->adopt(written);
            hub->post(governanceSavedNotification, nullptr);
        },
        RegistryReview::Services{m_services.registry, m_services.clock, m_services.hub, m_services.updates,
                                 m_services.links.openWeb},
        this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->open();
}

void GovernanceQuickLook::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QuorlTheme::card.in(palette()));
}

void GovernanceQuickLook::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_observation)
        m_observation = std::make_unique<ProjectFileEvents>(m_project, m_services.hub, m_services.clock);
    // Escape closes the quick look from wherever the page's focus was.
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void GovernanceQuickLook::hideEvent(QHideEvent *event)
{
    m_observation.reset();
    QWidget::hideEvent(event);
}

} // namespace quorl

#include "shell/project_window/workspace_header.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "core/text/qt_text.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "workspace/terminal_session.h"
#include "workspace_kit/tab_count_badge.h"
#include "workspace_kit/workspace_activity_observer.h"
#include "workspace_kit/workspace_navigation.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double leadingRoom = 80;
constexpr double trailingRoom = 150;
constexpr double iconTrailing = 19.2;
constexpr double iconGap = 2;
constexpr double symbolSide = 14;
constexpr double symbolSideRoom = 9.6;
constexpr double symbolTopRoom = 7.2;

} // namespace

HeaderIconButton::HeaderIconButton(WorkspaceSection section, QWidget *parent)
    : QAbstractButton(parent), m_section(section)
{
    // A tab before it announces anything: assistive technology keeps what
    // it first read of a widget.
    announceAsTab(*this);
    setObjectName(QStringLiteral("headerButton-") + qtext(rawValue(section)));
    setAssistiveName(*this, qtext(title(section)));
    setCursor(Qt::PointingHandCursor);
    // Checked to hold the selection, which assistive technology reads as a
    // selected page tab.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HeaderIconButton::show(bool selected, std::optional<int> count, const QColor &foreground)
{
    m_selected = selected;
    m_count = count;
    m_foreground = foreground;
    setChecked(selected);
    update();
}

QSize HeaderIconButton::sizeHint() const
{
    return QSize(int(std::ceil(symbolSide + 2 * symbolSideRoom)), int(std::ceil(symbolSide + 2 * symbolTopRoom)));
}

void HeaderIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF label(0, (height() - sizeHint().height()) / 2.0, sizeHint().width(), sizeHint().height());
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(label, 10, 10);
        painter.fillPath(shape, faded(m_foreground, 0.09));
    }
    const QColor tint = m_selected ? m_foreground : faded(m_foreground, 0.65);
    painter.drawImage(QRectF(label.left() + symbolSideRoom, label.top() + symbolTopRoom, symbolSide, symbolSide),
                      drawSymbol(qtext(symbol(m_section)), symbolSide, tint, devicePixelRatioF()));
    if (m_count && *m_count > 0) {
        const auto shown = tabCountShown(TabCount{*m_count, std::nullopt, {}}, false);
        if (shown) {
            const QSizeF badge = tabCountBadgeSize(*shown);
            // Inside the label's top trailing corner, moved 2 down.
            const QPointF corner(label.right() - badge.width(), label.top() + 2);
            paintTabCountBadge(painter, corner, *shown);
        }
    }
}

WorkspaceHeader::WorkspaceHeader(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(&model), m_activity(new WorkspaceActivityObserver(this)),
      m_catalogCounts(counts({}, WorkspaceSnapshot{})), m_background(QuorlTheme::header.in(palette())),
      m_foreground(QuorlTheme::ink.in(palette()))
{
    setObjectName(QStringLiteral("workspaceHeader"));
    FocusRing::setGround(*this, m_background);
    setFixedHeight(int(std::round(barHeight)));
    for (std::size_t index = 0; index < iconSections.size(); ++index) {
        const WorkspaceSection section = iconSections[index];
        auto *button = new HeaderIconButton(section, this);
        connect(button, &QAbstractButton::clicked, this, [this, section] {
            if (m_model)
                m_model->navigate(section);
            refresh();
        });
        m_icons[index] = button;
    }
    m_activity->drive(model, *this, [this] { refresh(); });
    refresh();
}

WorkspaceHeader::~WorkspaceHeader() = default;

std::optional<int> WorkspaceHeader::count(const AppModel &model, WorkspaceSection section,
                                          std::optional<int> gitChanges)
{
    switch (section) {
    case WorkspaceSection::conversations: {
        int busy = 0;
        for (const auto &runtime : model.projectConversations())
            busy += runtime->busy() ? 1 : 0;
        return busy;
    }
    case WorkspaceSection::git:
        return gitChanges;
    case WorkspaceSection::processes: {
        int running = 0;
        for (const auto &terminal : model.workspaceTerminals())
            running += terminal->running() ? 1 : 0;
        for (const auto &runtime : model.projectConversations())
            running += int(runtime->claudeActivity().tasks.size() + runtime->activeCommands().size());
        return running;
    }
    default:
        return std::nullopt;
    }
}

std::string WorkspaceHeader::help(WorkspaceSection section, std::optional<int> count)
{
    const std::string name(title(section));
    if (!count || *count < 1)
        return name;
    const std::string k = std::to_string(*count);
    switch (section) {
    case WorkspaceSection::conversations:
    case WorkspaceSection::processes:
        return name + " · " + k + " running";
    case WorkspaceSection::git:
        return name + " · " + k + " uncommitted file" + (*count == 1 ? "" : "s");
    default:
        return name;
    }
}

void WorkspaceHeader::setTabs(Counts tabs)
{
    m_tabs = std::move(tabs);
    refresh();
}

WorkspaceHeader::Counts WorkspaceHeader::counts(Counts tabs, const WorkspaceSnapshot &snapshot)
{
    const int patterns = int(snapshot.documentsOf(WorkspaceDocument::Kind::pattern).size());
    const int principles = int(snapshot.documentsOf(WorkspaceDocument::Kind::principle).size());
    const PatternSyncCounts &sync = snapshot.patternSync;
    tabs[WorkspaceSection::patterns] =
        TabCount{sync.updateAvailable + sync.localChanges, patterns, sync.help(patterns)};
    tabs[WorkspaceSection::principles] = TabCount{0, principles, std::to_string(principles) + " principles"};
    return tabs;
}

void WorkspaceHeader::setCatalog(const WorkspaceSnapshot &snapshot)
{
    m_catalogCounts = counts({}, snapshot);
    m_gitChanges = snapshot.gitChanges;
    refresh();
}

void WorkspaceHeader::setColours(const QColor &background, const QColor &foreground)
{
    if (background == m_background && foreground == m_foreground)
        return;
    m_background = background;
    m_foreground = foreground;
    FocusRing::setGround(*this, m_background);
    // The strip takes its colour when it is built.
    m_shownSection.reset();
    refresh();
}

HeaderIconButton *WorkspaceHeader::iconButton(WorkspaceSection section) const
{
    for (HeaderIconButton *button : m_icons)
        if (button->section() == section)
            return button;
    return nullptr;
}

QWidget *WorkspaceHeader::names(WorkspaceSection section) const
{
    if (SectionTab *tab = m_navigation ? m_navigation->tab(section) : nullptr)
        return tab;
    if (HeaderIconButton *button = iconButton(section); button && button->isVisibleTo(this))
        return button;
    return nullptr;
}

void WorkspaceHeader::refresh()
{
    if (!m_model)
        return;
    const WorkspaceSection section = m_model->section();
    for (HeaderIconButton *button : m_icons) {
        const std::optional<int> number = count(*m_model, button->section(), m_gitChanges);
        button->show(button->section() == section, number, m_foreground);
        button->setToolTip(QString::fromStdString(help(button->section(), number)));
    }
    Counts shown = m_tabs;
    for (const auto &[key, entry] : m_catalogCounts)
        shown[key] = entry;
    if (!m_navigation || m_shownSection != section || m_shownCounts != shown)
        rebuildNavigation(shown);
    update();
}

void WorkspaceHeader::rebuildNavigation(const Counts &shown)
{
    // The tab that has the focus goes with the strip, the one just chosen
    // among them; its place in the new strip takes the focus, which would
    // otherwise be on nothing and start again at the first tab.
    const auto *focused = qobject_cast<const SectionTab *>(QApplication::focusWidget());
    if (focused && !(m_navigation && m_navigation->isAncestorOf(focused)))
        focused = nullptr;
    // Kept as plain values: the tab goes with the strip.
    const bool keepFocus = focused != nullptr;
    const WorkspaceSection focusSection = focused ? focused->section() : WorkspaceSection{};
    // Given back as it came: a tab the mouse chose shows no ring.
    const Qt::FocusReason focusReason = focused ? keptFocusReason(*focused) : Qt::OtherFocusReason;
    delete m_navigation;
    m_navigation = new WorkspaceNavigation(quorl::navigation(*m_model), shown, m_foreground, m_background, this);
    m_navigation->setObjectName(QStringLiteral("sectionTabs"));
    m_shownSection = m_model ? std::optional(m_model->section()) : std::nullopt;
    m_shownCounts = shown;
    place();
    m_navigation->show();
    // Made again after the rest of the window, the tabs would otherwise be
    // the last thing Tab reaches.
    if (m_icons.front())
        placeInTabOrderBefore(*m_icons.front(), *m_navigation);
    if (SectionTab *tab = keepFocus ? m_navigation->tab(focusSection) : nullptr)
        tab->setFocus(focusReason);
}

void WorkspaceHeader::place()
{
    if (m_navigation) {
        const int room = std::max(0, int(width() - leadingRoom - trailingRoom));
        const int stripHeight = std::min(height(), m_navigation->sizeHint().height());
        const int top = (height() - stripHeight) / 2;
        // The strip shows the widest of its variants that fits the room;
        // it is given just that variant's width so it sits centred.
        int shown = m_navigation->variant(WorkspaceNavigation::variantCount - 1)->sizeHint().width();
        for (int index = 0; index < WorkspaceNavigation::variantCount; ++index)
            if (const int width = m_navigation->variant(index)->sizeHint().width(); width <= room) {
                shown = width;
                break;
            }
        shown = std::min(room, shown);
        m_navigation->setGeometry(int(leadingRoom) + (room - shown) / 2, top, shown, stripHeight);
    }
    double x = width() - iconTrailing;
    for (auto it = m_icons.rbegin(); it != m_icons.rend(); ++it) {
        if ((*it)->isHidden())
            continue;
        const QSize size = (*it)->sizeHint();
        x -= size.width();
        (*it)->setGeometry(int(std::round(x)), (height() - size.height()) / 2, size.width(), size.height());
        x -= iconGap;
    }
}

void WorkspaceHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WorkspaceHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

} // namespace quorl

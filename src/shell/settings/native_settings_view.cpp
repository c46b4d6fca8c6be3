#include "shell/settings/native_settings_view.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr int settingsColumnSpacing = 26;
constexpr int settingsSymbolSize = 16;

QString settingsText(const std::string &value)
{
    return QString::fromStdString(value);
}

} // namespace

NativeSettingsView::NativeSettingsView(AppModel &root, Services services, QWidget *parent)
    : QWidget(parent), m_root(root), m_services(std::move(services)),
      m_listed(SettingsSections::visible(m_services.registryHasTestAPI)), m_sidebar(new QListWidget(this)),
      m_detail(new QScrollArea(this))
{
    setObjectName(QStringLiteral("nativeSettingsView"));
    setMinimumSize(minimumWindowSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    m_sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    setAssistiveName(*m_sidebar, QStringLiteral("Sections"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setFont(QuorlTheme::font(13));
    m_sidebar->setIconSize(QSize(settingsSymbolSize, settingsSymbolSize));
    // The sidebar is drawn on the window's ground, with a clear strip along
    // the list's top edge, its rows inset from both sides of the column as
    // a sidebar list stands.
    m_sidebar->setBackgroundRole(QPalette::Window);
    m_sidebar->viewport()->setBackgroundRole(QPalette::Window);
    auto *sidebarColumn = new QWidget(this);
    sidebarColumn->setObjectName(QStringLiteral("settingsSidebarColumn"));
    sidebarColumn->setMinimumWidth(sidebarMinimumWidth);
    sidebarColumn->setMaximumWidth(sidebarMaximumWidth);
    auto *sidebarLines = new QVBoxLayout(sidebarColumn);
    sidebarLines->setContentsMargins(sidebarRowInset, 20, sidebarRowInset, 0);
    sidebarLines->setSpacing(0);
    sidebarLines->addWidget(m_sidebar);
    for (SettingsSection section : m_listed) {
        auto *item = new QListWidgetItem(settingsText(SettingsSections::title(section)), m_sidebar);
        item->setData(Qt::UserRole, settingsText(SettingsSections::rawValue(section)));
        item->setSizeHint(QSize(0, 28));
    }
    split->addWidget(sidebarColumn);

    m_detail->setObjectName(QStringLiteral("settingsDetail"));
    m_detail->setFrameShape(QFrame::NoFrame);
    passTabThrough(*m_detail, QStringLiteral("Settings"));
    m_detail->setWidgetResizable(true);
    m_detail->setFont(QuorlTheme::font(13));
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({sidebarIdealWidth, defaultWindowSize.width() - sidebarIdealWidth});

    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_syncing)
            return;
        const QList<QListWidgetItem *> chosen = m_sidebar->selectedItems();
        if (chosen.isEmpty()) {
            select(std::nullopt);
            return;
        }
        select(SettingsSections::fromRawValue(chosen.front()->data(Qt::UserRole).toString().toStdString()));
    });
    // The model announces before it changes: read it once the change is in.
    connect(&m_root.shared(), &ObservableModel::willChange, this,
            [this] {
                showIssue();
                takeRequestedSection();
            },
            Qt::QueuedConnection);

    syncSidebar();
    showSection();
}

QLabel *NativeSettingsView::issueLine() const
{
    return m_issue;
}

void NativeSettingsView::select(std::optional<SettingsSection> section)
{
    m_selection = section;
    syncSidebar();
    showSection();
}

void NativeSettingsView::takeRequestedSection()
{
    const std::optional<std::string> requested = m_root.shared().requestedSettingsSection();
    if (!requested)
        return;
    // A raw value no section has is dropped like any other request.
    const std::optional<SettingsSection> section = SettingsSections::fromRawValue(*requested);
    m_root.shared().setRequestedSettingsSection(std::nullopt);
    if (section)
        select(section);
}

void NativeSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        takeRequestedSection();
}

void NativeSettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        syncSidebar();
}

void NativeSettingsView::syncSidebar()
{
    m_syncing = true;
    // The chosen row is a light wash of the ink, so its words and symbol
    // keep their colour in both schemes.
    QPalette list = palette();
    list.setColor(QPalette::Highlight, faded(QuorlTheme::ink.in(palette()), 0.1));
    list.setColor(QPalette::HighlightedText, QuorlTheme::ink.in(palette()));
    m_sidebar->setPalette(list);
    const QColor tint = QuorlTheme::ink.in(palette());
    for (int row = 0; row < m_sidebar->count(); ++row) {
        QListWidgetItem *item = m_sidebar->item(row);
        const auto section = SettingsSections::fromRawValue(item->data(Qt::UserRole).toString().toStdString());
        item->setIcon(QIcon(QPixmap::fromImage(drawSymbol(settingsText(SettingsSections::symbol(*section)),
                                                          settingsSymbolSize, tint, devicePixelRatioF()))));
        item->setSelected(section == m_selection);
        if (section == m_selection)
            m_sidebar->setCurrentItem(item);
    }
    if (!m_selection || std::find(m_listed.begin(), m_listed.end(), *m_selection) == m_listed.end())
        m_sidebar->clearSelection();
    m_syncing = false;
}

void NativeSettingsView::showSection()
{
    const SettingsSection shown = shownSection();
    if (m_built == shown)
        return;
    m_built = shown;
    // Each section is made afresh whenever it is shown.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(24, 20, 24, 32);
    lines->setSpacing(settingsColumnSpacing);

    auto *header = new QWidget(column);
    header->setObjectName(QStringLiteral("settingsHeader"));
    auto *headerLines = new QVBoxLayout(header);
    headerLines->setContentsMargins(0, 0, 0, 0);
    headerLines->setSpacing(4);
    m_title = new ThemedLabel(settingsText(SettingsSections::title(shown)), QuorlTheme::ink,
                              QuorlTheme::font(22, QFont::DemiBold), header);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    m_subtitle = new ThemedLabel(settingsText(SettingsSections::subtitle(shown)), QuorlTheme::muted,
                                 QuorlTheme::font(13), header);
    m_subtitle->setObjectName(QStringLiteral("settingsSubtitle"));
    m_subtitle->setWordWrap(true);
    m_issue = new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(12), header);
    m_issue->setObjectName(QStringLiteral("settingsIssue"));
    m_issue->setWordWrap(true);
    m_issue->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    headerLines->addWidget(m_title);
    headerLines->addWidget(m_subtitle);
    headerLines->addWidget(m_issue);
    lines->addWidget(header);

    m_sectionView = m_services.makeSection ? m_services.makeSection(shown, column) : nullptr;
    if (m_sectionView)
        lines->addWidget(m_sectionView);
    lines->addStretch(1);
    // Replacing the scroll area's widget deletes the section shown before.
    m_detail->setWidget(column);
    m_column = column;
    showIssue();
}

void NativeSettingsView::showIssue()
{
    if (!m_issue)
        return;
    const std::optional<std::string> &issue = m_root.shared().settingsIssue();
    m_issue->setText(issue ? settingsText(*issue) : QString());
    m_issue->setVisible(issue.has_value());
}

} // namespace quorl

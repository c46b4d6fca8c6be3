#include "conversations/windows/conversation_sidebar.h"

#include "app/conversations/conversation_list_model.h"
#include "app/conversations/conversation_listing.h"
#include "app/conversations/conversation_navigation.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/conversation_link.h"
#include "conversations/views/conversation_subject_window.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/windows/conversation_row.h"
#include "conversations/windows/rename_conversation_dialog.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/views/scene_registry.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_activity_observer.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace quorl {

namespace {

QIcon symbolIcon(const QString &name, const QPalette &palette)
{
    return QIcon(QPixmap::fromImage(drawSymbol(name, 16, QuorlTheme::ink.in(palette))));
}

} // namespace

ConversationSidebar::ConversationSidebar(AppModel &model, ConversationNavigationState &navigation,
                                         SceneRegistry &scenes, Clock &clock, QTimeZone zone, QWidget *parent)
    : QWidget(parent), m_model(&model), m_navigation(navigation), m_scenes(scenes), m_clock(clock),
      m_zone(std::move(zone)), m_activity(new WorkspaceActivityObserver(this)), m_rows(new ConversationListModel(this)),
      m_delegate(new ConversationRow(*m_rows, this)), m_list(new QListView(this)), m_empty(new QWidget(this)),
      m_emptyText(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13), m_empty)), m_clearFilters(new QPushButton(QStringLiteral("Clear filters"), m_empty))
{
    setObjectName(QStringLiteral("conversationSidebar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_list->setObjectName(QStringLiteral("conversationList"));
    setAssistiveName(*m_list, QStringLiteral("Conversations"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_Hover);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // The window's background shows through the list.
    QPalette clear = m_list->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(clear);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_list, 1);

    m_empty->setObjectName(QStringLiteral("conversationListEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(12, 8, 12, 8);
    empty->setSpacing(8);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    empty->addWidget(m_emptyText, 0, Qt::AlignLeft);
    m_clearFilters->setObjectName(QStringLiteral("clearFilters"));
    m_clearFilters->setFont(QuorlTheme::font(13));
    empty->addWidget(m_clearFilters, 0, Qt::AlignLeft);
    empty->addStretch(1);
    column->addWidget(m_empty, 1);

    m_delegate->togglePin = [this](ConversationRuntime &runtime) {
        if (m_model)
            m_model->togglePin(runtime);
    };
    connect(m_clearFilters, &QPushButton::clicked, this, [this] {
        // The project scope stays as the person chose it.
        m_navigation.setQuery({});
        m_navigation.setFilter(ConversationListFilter::all);
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (current.isValid() && !m_rows->row(current.row()).runtime) {
                    passHeader(current, previous);
                    return;
                }
                if (m_showingSelection || !current.isValid() || !m_model)
                    return;
                if (const auto &runtime = m_rows->row(current.row()).runtime)
                    m_model->select(runtime->id());
            });
    connect(m_list, &QListView::customContextMenuRequested, this, &ConversationSidebar::showMenu);

    refreshAfterChanges(navigation, *this, [this] { refresh(); });
    m_activity->drive(model, *this, [this] { refresh(); });
    refresh();
    scheduleTick();
}

ConversationSidebar::~ConversationSidebar() = default;

void ConversationSidebar::scheduleTick()
{
    m_tick = m_clock.schedule(refreshInterval, [this] {
        refresh();
        scheduleTick();
    });
}

void ConversationSidebar::refresh()
{
    if (!m_model)
        return;
    const ConversationListing listing = ConversationListing::of(*m_model, m_navigation, m_clock.now(), m_zone);
    m_delegate->setShowProject(m_navigation.allProjects());
    m_rows->setListing(listing);
    const bool empty = listing.groups.empty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    if (empty) {
        m_emptyText->setText(listing.anyCandidates ? QStringLiteral("No matching conversations.")
                                                   : QStringLiteral("No conversations yet."));
        m_clearFilters->setVisible(!m_navigation.query().empty()
                                   || m_navigation.filter() != ConversationListFilter::all);
    }
    showSelection();
}

void ConversationSidebar::showSelection()
{
    m_showingSelection = true;
    const auto &selection = m_model->selection();
    const std::optional<int> row = selection ? m_rows->rowOf(*selection) : std::nullopt;
    if (row)
        m_list->selectionModel()->setCurrentIndex(m_rows->index(*row), QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->clear();
    m_showingSelection = false;
}

void ConversationSidebar::passHeader(const QModelIndex &header, const QModelIndex &previous)
{
    // A header ("Today") only names the conversations under it: where the
    // list puts its current row on one (the first row as the list takes the
    // focus, a key moving past it), a screen reader would hear the header
    // as where the focus is. The current row goes on to the conversation
    // beyond it the way the move went, or stays where it was at the list's
    // end; a click on a header leaves it where it was.
    const bool clicked = QGuiApplication::mouseButtons() != Qt::NoButton;
    const int step = previous.isValid() && previous.row() > header.row() ? -1 : 1;
    std::optional<int> target;
    for (int row = header.row() + step; !clicked && !target && row >= 0 && row < m_rows->rowCount(); row += step)
        if (m_rows->row(row).runtime)
            target = row;
    if (!target && previous.isValid() && m_rows->row(previous.row()).runtime)
        target = previous.row();
    if (!target)
        return;
    // As the list takes the focus, no conversation is chosen yet.
    const bool choosing = previous.isValid() && !clicked;
    const bool showing = std::exchange(m_showingSelection, m_showingSelection || !choosing);
    m_list->selectionModel()->setCurrentIndex(m_rows->index(*target), choosing ? QItemSelectionModel::ClearAndSelect
                                                                              : QItemSelectionModel::NoUpdate);
    m_showingSelection = showing;
}

QMenu *ConversationSidebar::contextMenu(const std::shared_ptr<ConversationRuntime> &runtime)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPalette &colours = palette();
    std::weak_ptr<ConversationRuntime> weak = runtime;
    menu->addAction(symbolIcon(QStringLiteral("pencil"), colours), QStringLiteral("Rename…"), this, [this, weak] {
        if (const auto shown = weak.lock())
            rename(shown);
    });
    const bool pinned = runtime->record().pinned.value_or(false);
    menu->addAction(pinned ? QStringLiteral("Unpin conversation") : QStringLiteral("Pin conversation"), this,
                    [this, weak] {
                        if (const auto shown = weak.lock(); shown && m_model)
                            m_model->togglePin(*shown);
                    });
    const QUuid id = runtime->id();
    menu->addAction(symbolIcon(QStringLiteral("arrow.up.forward.square"), colours), QStringLiteral("Open in window"),
                    this, [this, id] { ConversationSubjectWindow::openConversation(m_scenes, id, false); });
    menu->addAction(symbolIcon(QStringLiteral("link"), colours), QStringLiteral("Copy Quorl URL"), this, [id] {
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromStdString(ConversationLink::of(id)));
    });
    return menu;
}

void ConversationSidebar::rename(const std::shared_ptr<ConversationRuntime> &runtime)
{
    auto *dialog = new RenameConversationDialog(QString::fromStdString(runtime->record().title), this);
    std::weak_ptr<ConversationRuntime> weak = runtime;
    connect(dialog, &RenameConversationDialog::saved, this, [this, weak](const QString &title) {
        if (const auto shown = weak.lock(); shown && m_model)
            m_model->rename(*shown, title.toStdString());
    });
    dialog->open();
}

void ConversationSidebar::showMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid() || !m_rows->row(index.row()).runtime)
        return;
    contextMenu(m_rows->row(index.row()).runtime)->popup(m_list->viewport()->mapToGlobal(position));
}

} // namespace quorl

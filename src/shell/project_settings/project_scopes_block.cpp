#include "shell/project_settings/project_scopes_block.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "platform/theme/quorl_theme.h"
#include "shell/project_settings/scope_card_view.h"
#include "widgets/layout/cell_rows.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/settings_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

QLabel *scopesBlockLine(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

void scopesBlockColour(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

QCoro::Task<ProjectScopes> scopesBlockRead(std::shared_ptr<ProjectStore> store, Date)
{
    auto loading = ProjectScopes::load(std::move(store));
    co_return co_await std::move(loading);
}

QCoro::Task<void> scopesBlockWrite(QPointer<ProjectScopesBlock> block, ScopeCard card,
                                   std::shared_ptr<ProjectStore> store, bool create)
{
    std::optional<QString> failure;
    try {
        auto writing = create ? ProjectScopes::create(std::move(card), std::move(store))
                              : ProjectScopes::save(std::move(card), std::move(store));
        co_await std::move(writing);
    } catch (...) {
        failure = QString::fromStdString(errorDescription(std::current_exception()));
    }
    if (block)
        block->written(create, std::move(failure));
}

} // namespace

ProjectScopesBlock::ProjectScopesBlock(AppModel &model, Clock &clock, NotificationHub &hub, Report report,
                                       QWidget *parent)
    : QWidget(parent), m_model(&model), m_report(std::move(report)), m_loader(clock), m_column(new QVBoxLayout(this)),
      m_issue(scopesBlockLine(QString(), QuorlTheme::font(12), this))
{
    setObjectName(QStringLiteral("projectScopes"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(scopesBlockLine(QStringLiteral("Scopes"), QuorlTheme::font(15, QFont::DemiBold), this));
    QLabel *explainer = scopesBlockLine(
        QStringLiteral("What a story is scoped to: an app (ios, api) or a feature that can run across apps (week, "
                       "sign-in), with its paths, the tests that cover it and where it shows. Click a card to edit "
                       "it."),
        QuorlTheme::font(12), this);
    scopesBlockColour(explainer, QuorlTheme::muted.in(palette()));
    heading->addWidget(explainer);
    m_column->addLayout(heading);
    m_issue->setObjectName(QStringLiteral("scopesIssue"));
    m_issue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_issue->hide();
    m_column->addWidget(m_issue);
    connect(&m_loader, &LifecycleLoading::published, this, &ProjectScopesBlock::presentRead);
    m_reload = new ShownReload(
        *this, model,
        [session = m_model] { return session ? session->record() : std::shared_ptr<ProjectStore>(); }, clock, hub,
        [this] { return reload(); });
    present();
}

ProjectScopesBlock::~ProjectScopesBlock() = default;

QCoro::Task<void> ProjectScopesBlock::reload()
{
    const std::shared_ptr<ProjectStore> store = m_model ? m_model->record() : nullptr;
    if (!store)
        return []() -> QCoro::Task<void> { co_return; }();
    return m_loader.load(store, scopesBlockRead);
}

void ProjectScopesBlock::edit(const ScopeCard &card)
{
    m_editing = card;
    presentFocusing([this] { return editorName(QStringLiteral("scopeEditor")); });
}

void ProjectScopesBlock::startNewScope()
{
    m_editing.reset();
    m_creating = ScopeCard{QUuid::createUuid(), std::string(), ScopeKind::app, {}, {}, {}};
    presentFocusing([this] { return editorName(QStringLiteral("newScopeEditor")); });
}

void ProjectScopesBlock::save(const ScopeCard &card)
{
    const std::shared_ptr<ProjectStore> store = m_model ? m_model->record() : nullptr;
    if (!store)
        return;
    startDetached(scopesBlockWrite(this, card, store, false));
}

void ProjectScopesBlock::create(const ScopeCard &card)
{
    const std::shared_ptr<ProjectStore> store = m_model ? m_model->record() : nullptr;
    if (!store)
        return;
    startDetached(scopesBlockWrite(this, card, store, true));
}

void ProjectScopesBlock::written(bool created, std::optional<QString> failure)
{
    if (!failure) {
        // A new scope's card comes with the next read.
        const std::optional<QUuid> saved = created || !m_editing ? std::nullopt : std::optional(m_editing->id);
        if (created)
            m_creating.reset();
        else
            m_editing.reset();
        presentFocusing([this, saved]() -> QWidget * { return saved ? cardOf(*saved) : m_newScope; });
    }
    if (m_report)
        m_report(std::move(failure));
    Q_EMIT writeEnded();
}

void ProjectScopesBlock::presentRead()
{
    // The scopes come again every 5 s, equal or not: drawn anew each time,
    // an editor being typed in lost the keyboard, and its cursor, at once.
    if (!m_drawn.news(m_loader))
        return;
    // The keyboard stays on "New scope", or on a scope's card, where that
    // still stands: a scope the read brought or took moves the places.
    const std::optional<FocusPlace> focused = focusedPlace(*this);
    const QWidget *had = window()->focusWidget();
    const auto *card = qobject_cast<const ScopeCardView *>(had);
    const std::optional<QUuid> scope = card ? std::optional(card->card().id) : std::nullopt;
    const bool onNewScope = had && had == m_newScope;
    present();
    if (!focused)
        return;
    if (QWidget *same = scope ? cardOf(*scope) : onNewScope ? m_newScope : nullptr)
        focusControl(*same, focused->reason);
    else
        focusAtPlace(*this, *focused);
}

void ProjectScopesBlock::presentFocusing(const std::function<QWidget *()> &next)
{
    // The pressed control goes with the old drawing.
    const QWidget *focused = window()->focusWidget();
    const bool inside = focused && isAncestorOf(focused);
    const Qt::FocusReason reason = inside ? keptFocusReason(*focused) : Qt::OtherFocusReason;
    present();
    if (QWidget *control = inside ? next() : nullptr)
        focusControl(*control, reason);
}

QWidget *ProjectScopesBlock::editorName(const QString &editor) const
{
    const auto *found = m_grid ? m_grid->findChild<ScopeEditor *>(editor) : nullptr;
    return found ? found->nameField() : nullptr;
}

QWidget *ProjectScopesBlock::cardOf(const QUuid &scope) const
{
    if (m_grid)
        for (ScopeCardView *card : m_grid->findChildren<ScopeCardView *>())
            if (card->card().id == scope)
                return card;
    return nullptr;
}

void ProjectScopesBlock::present()
{
    m_drawn.news(m_loader);
    // Later: the press that asked for this may come from inside it.
    if (m_state) {
        m_state->hide();
        m_state->setParent(nullptr);
        m_state->deleteLater();
    }
    m_state = nullptr;
    m_grid = nullptr;
    m_newScope = nullptr;
    const QColor red = LifecycleStyle::destructive.in(palette());
    scopesBlockColour(m_issue, red);
    if (m_loader.issue()) {
        m_issue->setText(QString::fromStdString(*m_loader.issue()));
        m_issue->show();
        return;
    }
    m_issue->hide();
    if (!m_loader.value())
        return;
    const ProjectScopes &all = *m_loader.value();
    m_state = new QWidget(this);
    auto *column = new QVBoxLayout(m_state);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (all.scopes.empty() && !m_creating) {
        auto *box = new SettingsBox(m_state);
        box->addRow(SettingsRow::value(QStringLiteral("Scopes"), QStringLiteral("None yet")));
        column->addWidget(box);
    } else {
        m_grid = new QWidget(m_state);
        m_grid->setObjectName(QStringLiteral("scopesGrid"));
        auto *cells = new LifecycleParts::Columns(288, 14.4, m_grid);
        cells->setContentsMargins(0, 0, 0, 0);
        for (const ScopeCard &card : all.scopes) {
            if (m_editing && m_editing->id == card.id) {
                auto *editor = new ScopeEditor(*m_editing, all, m_grid);
                connect(editor, &ScopeEditor::edited, this, [this](const ScopeCard &edited) { m_editing = edited; });
                connect(editor, &ScopeEditor::saveRequested, this, &ProjectScopesBlock::save);
                connect(editor, &ScopeEditor::cancelled, this, [this, scope = card.id] {
                    m_editing.reset();
                    presentFocusing([this, scope] { return cardOf(scope); });
                });
                cells->addWidget(editor);
                continue;
            }
            auto *view = new ScopeCardView(card, m_grid);
            connect(view, &ScopeCardView::clicked, this, [this, card] { edit(card); });
            cells->addWidget(view);
        }
        if (m_creating) {
            auto *editor = new ScopeEditor(*m_creating, all, m_grid);
            editor->setObjectName(QStringLiteral("newScopeEditor"));
            connect(editor, &ScopeEditor::edited, this, [this](const ScopeCard &edited) { m_creating = edited; });
            connect(editor, &ScopeEditor::saveRequested, this, &ProjectScopesBlock::create);
            connect(editor, &ScopeEditor::cancelled, this, [this] {
                m_creating.reset();
                presentFocusing([this] { return m_newScope; });
            });
            cells->addWidget(editor);
        }
        column->addWidget(m_grid);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_newScope = new QPushButton(QStringLiteral("New scope"), m_state);
    m_newScope->setObjectName(QStringLiteral("newScope"));
    m_newScope->setToolTip(QStringLiteral("A scope the code is grouped by: its paths, the tests that cover it, where "
                                          "it shows"));
    m_newScope->setEnabled(!m_creating);
    connect(m_newScope, &QPushButton::clicked, this, &ProjectScopesBlock::startNewScope);
    buttons->addWidget(m_newScope, 0, Qt::AlignVCenter);
    buttons->addWidget(new ProjectManagerCommand(QStringLiteral("Review scopes"),
                                                 QStringLiteral("Review scopes: do they still match the code?"), false,
                                                 m_state),
                       0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_column->addWidget(m_state);
}

} // namespace quorl

#include "lifecycle/pages/surfaces/surface_popout.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "lifecycle/models/store_change_watch.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/pages/surfaces/surface_form.h"
#include "lifecycle/pages/surfaces/surface_line_stack.h"
#include "lifecycle/views/cards/lean_line.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/cards/release_cards.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/work/runs_pane.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/store_enum.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/heads.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/facts.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr double popoutFontSize = 15.6;

QPushButton *popoutButton(const QString &title, VerdictButtonStyle::Style style)
{
    auto *button = new QPushButton(title);
    button->setObjectName(title.toLower());
    button->setFont(QuorlTheme::font(12));
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

} // namespace

void SurfaceLines::open(AppModel &model, const LeanStory &row, const std::function<void()> &after)
{
    if (row.isStory)
        WorkRoute::shared().open(row.subject, row.epicID, model);
    else
        model.navigate(WorkspaceSection::planning);
    if (after)
        after();
}

namespace {

QWidget *surfaceLine(AppModel &model, const LeanStory &row, const std::function<void()> &after)
{
    auto *widget = new LifecycleParts::LeanLine(row);
    widget->setObjectName(QStringLiteral("line.") + row.id.toString(QUuid::WithoutBraces));
    widget->setCursor(Qt::PointingHandCursor);
    new ClickOpens(*widget, [session = QPointer<AppModel>(&model), row, after] {
        if (session)
            SurfaceLines::open(*session, row, after);
    });
    return widget;
}

QWidget *queuedHeading()
{
    return new BoardGroupHeading(QStringLiteral("Queued"));
}

// What sets a line's height: a story's card or an item's pill, and the
// chips beside the title.
std::string surfaceLineLook(const LeanStory &row)
{
    std::string look = std::to_string(row.bar.index());
    look += row.input ? 'i' : '-';
    look += row.warnings.empty() ? '-' : 'w';
    return look;
}

} // namespace

std::vector<QWidget *> SurfaceLines::rows(AppModel &model, const std::vector<LeanStory> &showing,
                                          const std::vector<LeanStory> &queued, std::function<void()> after)
{
    std::vector<QWidget *> made;
    for (const LeanStory &row : showing)
        made.push_back(surfaceLine(model, row, after));
    if (!queued.empty())
        made.push_back(queuedHeading());
    for (const LeanStory &row : queued)
        made.push_back(surfaceLine(model, row, after));
    return made;
}

SurfaceLineStack *SurfaceLines::stack(AppModel &model, Rows showing, Rows queued, int spacing, bool natural,
                                      std::function<void()> after)
{
    // The heading stands between the showing rows and the queued ones.
    const int shown = int(showing->size());
    const int heading = queued->empty() ? -1 : shown;
    const auto rowOf = [showing, queued, shown](int line) -> const LeanStory & {
        return line < shown ? (*showing)[std::size_t(line)] : (*queued)[std::size_t(line - shown - 1)];
    };
    SurfaceLineStack::Lines lines;
    lines.count = shown + (heading >= 0 ? 1 + int(queued->size()) : 0);
    lines.spacing = spacing;
    lines.natural = natural;
    lines.look = [heading, rowOf](int line) {
        return line == heading ? std::string("heading") : surfaceLineLook(rowOf(line));
    };
    lines.make = [session = QPointer<AppModel>(&model), heading, rowOf, after](int line) -> QWidget * {
        if (line == heading || !session)
            return line == heading ? queuedHeading() : new QWidget;
        return surfaceLine(*session, rowOf(line), after);
    };
    return new SurfaceLineStack(std::move(lines));
}

std::string SurfacePopout::retireRefusal(const std::string &name)
{
    return name + " is showing or has a queue; it can go once those shows are judged.";
}

SurfacePopout::SurfacePopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid surfaceID, bool windowed,
                             Hooks hooks, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_surfaceID(surfaceID), m_windowed(windowed),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("surfacePopout"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Every commit of this popout's own record reloads it, whatever it
    // touched; the loads run alongside and the last to end is shown.
    m_changes = watchStoreChanges(model.services().hub, m_store.get(), [self = QPointer<SurfacePopout>(this)] {
        if (self)
            startDetached(self->load());
    });
    rebuild();
}

SurfacePopout::~SurfacePopout() = default;

void SurfacePopout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    startDetached(load());
}

QCoro::Task<void> SurfacePopout::load()
{
    if (!m_model || !m_store)
        co_return;
    // Nothing of this popout is touched after the wait: it may be gone.
    auto reading = loading(QPointer<SurfacePopout>(this), m_store, m_surfaceID, m_model->services().clock.now(),
                           m_model->shared().browserCatalog());
    co_await std::move(reading);
}

QCoro::Task<void> SurfacePopout::loading(QPointer<SurfacePopout> popout, std::shared_ptr<ProjectStore> store,
                                         QUuid surface, Date now, const BrowserCatalog &browsers)
{
    std::optional<SurfaceDetail> loaded;
    std::optional<QString> failure;
    try {
        auto reading = SurfaceDetail::load(surface, store, now, browsers);
        loaded = co_await std::move(reading);
    } catch (...) {
        failure = QString::fromStdString(errorDescription(std::current_exception()));
    }
    if (!popout)
        co_return;
    // An unchanged record leaves the view alone, so a draft being typed
    // keeps its place.
    if (loaded == popout->m_detail && failure == popout->m_error)
        co_return;
    popout->m_detail = std::move(loaded);
    popout->m_error = std::move(failure);
    popout->rebuild();
}

void SurfacePopout::edit()
{
    if (!m_detail)
        return;
    m_editing = m_detail->surface;
    rebuild();
}

void SurfacePopout::cancel()
{
    m_editing.reset();
    rebuild();
}

void SurfacePopout::save(Surface draft)
{
    runStoreWrite(
        m_store, [draft](StoreSession &session) { session.update(draft); }, *this,
        [this](std::optional<QString> failure) {
            if (failure)
                return failed(std::move(failure));
            m_editing.reset();
            rebuild();
        });
}

void SurfacePopout::retire()
{
    runStoreWrite(
        m_store,
        [id = m_surfaceID](StoreSession &session) {
            session.transaction([&] {
                const SurfaceLoad load = surfaceLoad(session, id);
                if (!load.showing.empty() || !load.queued.empty())
                    throw QuorlError(retireRefusal(load.surface.name));
                session.remove<Surface>(id);
            });
        },
        *this,
        [this](std::optional<QString> failure) {
            if (failure)
                return failed(std::move(failure));
            if (m_hooks.close)
                m_hooks.close();
        });
}

void SurfacePopout::failed(std::optional<QString> failure)
{
    m_error = std::move(failure);
    rebuild();
}

SurfaceFields *SurfacePopout::fields() const
{
    return m_fields;
}

QPushButton *SurfacePopout::button(const QString &text) const
{
    for (const QPointer<QPushButton> &each : m_buttons)
        if (each && each->text() == text)
            return each;
    return nullptr;
}

void SurfacePopout::rebuild()
{
    // Drawn anew ("Edit", "Cancel", a save, the record's new facts), the
    // pop-out keeps the keyboard at its place among its controls: the
    // control that had it goes with the old parts, and the focus would go
    // to nothing, so the next Tab would start again at the window's first.
    redrawKeepingFocus(*this, [this] { rebuildParts(); });
}

void SurfacePopout::rebuildParts()
{
    emptyLayout(*m_column);
    m_title = nullptr;
    m_fields = nullptr;
    m_save = nullptr;
    m_buttons.clear();
    m_column->addWidget(makeHead());
    if (!m_detail) {
        auto *holder = new QWidget;
        auto *inset = new QVBoxLayout(holder);
        const int margin = px(28.8);
        inset->setContentsMargins(margin, margin, margin, margin);
        if (m_error) {
            auto *message = new ThemedLabel(*m_error, LifecycleStyle::destructive, QuorlTheme::font(popoutFontSize));
            message->setObjectName(QStringLiteral("loadError"));
            message->setWordWrap(true);
            message->setTextInteractionFlags(Qt::TextSelectableByMouse);
            inset->addWidget(message, 0, Qt::AlignLeft | Qt::AlignTop);
        } else {
            auto *spinner = new QProgressBar;
            spinner->setObjectName(QStringLiteral("loading"));
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(px(48), px(6));
            inset->addWidget(spinner, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        inset->addStretch(1);
        m_column->addWidget(holder, 1);
        return;
    }
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(makeDocument(), 1);
    left->addWidget(makeActions());
    row->addLayout(left, 1);
    auto *runs = new LifecycleParts::RunsPane(QStringLiteral("eye"), QStringLiteral("Shows"),
                                              QStringLiteral("waited \u00b7 verdict"), m_detail->shows);
    runs->setObjectName(QStringLiteral("shows"));
    row->addWidget(runs);
    m_column->addWidget(body, 1);
}

QWidget *SurfacePopout::makeHead()
{
    QWidget *leading = nullptr;
    if (m_detail) {
        leading = new QWidget;
        auto *row = new QHBoxLayout(leading);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(9.6));
        const SurfaceKind kind = m_detail->surface.kind;
        // In its window the head stands on the project's colours.
        const QRgb projectMuted = m_model ? m_model->projectPalette().muted.rgba() : QRgb(0);
        const ThemeColour muted =
            m_windowed && m_model ? ThemeColour{projectMuted, projectMuted} : LifecycleStyle::mutedForeground;
        row->addWidget(new SymbolView(QString::fromLatin1(surfaceSymbol(kind)), 13, muted));
        const QString kindWord = QString::fromStdString(std::string(rawValue(kind)));
        auto *tag = m_windowed && m_model ? new KindTag(kindWord, m_model->projectPalette().muted) : new KindTag(kindWord);
        tag->setObjectName(QStringLiteral("kindTag"));
        row->addWidget(tag);
    }
    if (m_windowed) {
        QWidget *trail = nullptr;
        if (m_hooks.trail && m_model) {
            std::optional<std::string> item;
            if (m_detail)
                item = m_detail->surface.name;
            trail = m_hooks.trail(WindowPlace(WorkspaceSection::surfaces, "Surfaces", item));
        }
        return new LifecycleParts::PopoutHead(m_model ? m_model->projectPalette() : ProjectPalette{}, trail, nullptr,
                                              leading);
    }
    LifecycleParts::PopoutHead::Inline actions;
    actions.openWindow = [this] {
        if (m_hooks.open)
            m_hooks.open();
    };
    actions.close = [this] {
        if (m_hooks.close)
            m_hooks.close();
    };
    return new LifecycleParts::PopoutHead(std::move(actions), nullptr, leading);
}

QWidget *SurfacePopout::makeDocument()
{
    auto *document = new LifecycleParts::Document(QStringLiteral("Surface"), documentGap);
    document->setObjectName(QStringLiteral("document"));
    const Surface &shown = m_editing ? *m_editing : m_detail->surface;
    m_title = new LifecycleParts::Title(QString::fromStdString(shown.name));
    m_title->setObjectName(QStringLiteral("title"));
    document->column().addWidget(m_title);
    if (m_editing) {
        m_fields = new SurfaceFields(*m_editing, m_model->shared().browserCatalog(), [this](const Surface &draft) {
            // Only the title and "Save" follow the typing: a redraw would
            // take the person's place in the field away.
            m_editing = draft;
            if (m_title)
                m_title->setText(QString::fromStdString(draft.name));
            if (m_save)
                m_save->setEnabled(SurfaceFields::ready(draft));
        });
        m_fields->setFont(QuorlTheme::font(popoutFontSize));
        document->column().addWidget(m_fields);
    } else {
        auto *facts = new LifecycleParts::Facts(m_detail->facts, factLabelWidth);
        facts->setObjectName(QStringLiteral("facts"));
        document->column().addWidget(facts);
    }
    if (!m_detail->showing.empty())
        document->column().addWidget(block(QStringLiteral("Showing now"), m_detail->showing));
    if (!m_detail->queued.empty())
        document->column().addWidget(block(QStringLiteral("Queued"), m_detail->queued));
    document->column().addStretch(1);
    return document;
}

QWidget *SurfacePopout::block(const QString &label, const std::vector<LeanStory> &rows)
{
    auto *block = new LifecycleParts::Block(label);
    block->setObjectName(label == QStringLiteral("Queued") ? QStringLiteral("queued") : QStringLiteral("showingNow"));
    auto *holder = new QWidget;
    holder->setMaximumWidth(px(linesWidth));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4.8));
    for (QWidget *line : SurfaceLines::rows(*m_model, rows, {}, [this] {
             if (m_hooks.close)
                 m_hooks.close();
         }))
        column->addWidget(line);
    block->column().addWidget(holder);
    return block;
}

QWidget *SurfacePopout::makeActions()
{
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("actions"));
    auto *column = new QVBoxLayout(actions);
    const int side = px(28.8);
    column->setContentsMargins(side, px(12), side, px(19.2));
    column->setSpacing(px(6));
    auto *row = new QHBoxLayout;
    row->setSpacing(px(9.6));
    const auto add = [&](QPushButton *button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, std::move(action));
        m_buttons.emplace_back(button);
        row->addWidget(button);
    };
    if (m_editing) {
        m_save = popoutButton(QStringLiteral("Save"), VerdictButtonStyle::Style::good);
        m_save->setEnabled(SurfaceFields::ready(*m_editing));
        add(m_save, [this] {
            if (m_editing)
                save(*m_editing);
        });
        add(popoutButton(QStringLiteral("Cancel"), VerdictButtonStyle::Style::plain), [this] { cancel(); });
        row->addStretch(1);
    } else {
        add(popoutButton(QStringLiteral("Edit"), VerdictButtonStyle::Style::plain), [this] { edit(); });
        add(popoutButton(QStringLiteral("Retire"), VerdictButtonStyle::Style::plain), [this] { retire(); });
        row->addStretch(1);
        auto *review = new ProjectManagerCommand(
            QStringLiteral("Review"),
            QStringLiteral("Review ") + QString::fromStdString(m_detail->surface.name) +
                QStringLiteral(": does it install, show and stop?"),
            false);
        review->setObjectName(QStringLiteral("review"));
        row->addWidget(review);
    }
    column->addLayout(row);
    if (m_error) {
        auto *message = new ThemedLabel(*m_error, LifecycleStyle::destructive, QuorlTheme::font(11));
        message->setObjectName(QStringLiteral("error"));
        message->setWordWrap(true);
        // At most two lines.
        message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(message);
    }
    return actions;
}

void SurfacePopout::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl

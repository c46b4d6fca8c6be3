#include "lifecycle/windows/decision/input_popout.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/composer/input_popout_target.h"
#include "conversations/conversation_window_target.h"
#include "core/quorl_error.h"
#include "lifecycle/models/input_kind_look.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/windows/decision/decision_verdict_bar.h"
#include "lifecycle/windows/decision/input_popout_document.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "widgets/layout/heads.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "window_kit/window_trail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The ground behind the scrolling page.
class PopoutGround final : public QWidget {
public:
    PopoutGround(ThemeColour colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
        painter.fillRect(rect(), m_colour.in(palette()));
    }

private:
    ThemeColour m_colour;
};

WindowPlace popoutPlace(const std::optional<InputDetail> &detail)
{
    std::optional<std::string> item;
    if (detail)
        item = detail->title.value_or(chipTitle(detail->kind).toStdString());
    return WindowPlace(WorkspaceSection::home, "Home", item);
}

} // namespace

InputPopout::InputPopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid inputID, bool windowed,
                         std::function<void()> close, DecisionServices services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_inputID(inputID), m_windowed(windowed),
      m_close(std::move(close)), m_services(std::move(services)), m_column(new QVBoxLayout(this))
{
    begin();
    show(std::nullopt, std::nullopt);
    startDetached(loadTask(QPointer<InputPopout>(this), m_inputID, m_store, m_services.clock.now(), m_services.git));
}

InputPopout::InputPopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid inputID, bool windowed,
                         std::function<void()> close, DecisionServices services, InputDetail loaded, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_inputID(inputID), m_windowed(windowed),
      m_close(std::move(close)), m_services(std::move(services)), m_column(new QVBoxLayout(this))
{
    begin();
    show(std::move(loaded), std::nullopt);
}

void InputPopout::begin()
{
    setObjectName(QStringLiteral("inputPopout"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(makeHead());
}

QCoro::Task<void> InputPopout::loadTask(QPointer<InputPopout> view, QUuid inputID, std::shared_ptr<ProjectStore> store,
                                        Date now, InputDetail::GitRun git)
{
    std::optional<InputDetail> detail;
    std::optional<std::string> error;
    try {
        auto loading = InputDetail::load(inputID, store, now, std::move(git));
        detail = co_await std::move(loading);
    } catch (const QuorlError &failure) {
        error = failure.message();
    } catch (const std::exception &failure) {
        error = failure.what();
    }
    if (view)
        view->show(std::move(detail), std::move(error));
}

QWidget *InputPopout::makeHead()
{
    auto *kind = new QWidget(this);
    kind->setObjectName(QStringLiteral("headKind"));
    m_kind = new QHBoxLayout(kind);
    m_kind->setContentsMargins(0, 0, 0, 0);
    m_kind->setSpacing(px(9.6));
    if (!m_windowed)
        return new LifecycleParts::PopoutHead({[this] { openOwnWindow(); }, [this] { close(); }, false}, nullptr, kind,
                                              this);
    m_trail = new WindowTrail(*m_model, popoutPlace(std::nullopt), m_model->projectPalette(), this);
    auto *head = new LifecycleParts::PopoutHead(m_model->projectPalette(), m_trail, nullptr, kind, this);
    head->setFixedHeight(px(LifecycleParts::HeadFrame::windowHeight));
    return head;
}

void InputPopout::fillKind()
{
    if (!m_detail || !m_kind)
        return;
    QWidget *owner = m_kind->parentWidget();
    m_kind->addWidget(new SymbolView(symbol(m_detail->kind), 13, LifecycleStyle::foreground, owner));
    m_kind->addWidget(new KindTag(chipTitle(m_detail->kind), owner));
    if (m_trail)
        m_trail->setPlace(popoutPlace(m_detail));
}

void InputPopout::show(std::optional<InputDetail> detail, std::optional<std::string> error)
{
    m_detail = std::move(detail);
    m_error = std::move(error);
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_bar = nullptr;
    if (m_detail) {
        m_body = new QWidget(this);
        auto *stack = new QVBoxLayout(m_body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto *scroll = new QScrollArea(m_body);
        passTabThrough(*scroll, QStringLiteral("Decision"));
        scroll->setObjectName(QStringLiteral("decisionScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *ground = new PopoutGround(LifecycleStyle::windowTint, scroll);
        auto *groundColumn = new QVBoxLayout(ground);
        groundColumn->setContentsMargins(0, 0, 0, 0);
        std::function<void(bool)> openConversation;
        if (const auto conversation = m_detail->conversation; conversation && m_services.scenes) {
            bool known = false;
            for (const auto &runtime : m_model->conversations())
                known = known || runtime->id() == *conversation;
            QPointer<SceneRegistry> scenes(m_services.scenes);
            if (known)
                openConversation = [scenes, id = *conversation](bool files) {
                    if (scenes)
                        scenes->open(QStringLiteral("conversation"),
                                     windowValue(ConversationWindowTarget{
                                         id, false, files ? std::optional(ConversationInspectorTab::files) : std::nullopt}));
                };
        }
        groundColumn->addWidget(
            new InputPopoutDocument(*m_detail, {m_services.shows, m_services.browsers, openConversation}, ground));
        scroll->setWidget(ground);
        stack->addWidget(scroll, 1);
        m_bar = new DecisionVerdictBar(*m_model, m_store, m_inputID, *m_detail, [this] { close(); }, m_body);
        stack->addWidget(m_bar);
        fillKind();
    } else {
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("decisionPlaceholder"));
        auto *placeholder = new QVBoxLayout(m_body);
        placeholder->setContentsMargins(px(28.8), px(28.8), px(28.8), px(28.8));
        if (m_error) {
            auto *sentence = new ThemedLabel(QString::fromStdString(*m_error), LifecycleStyle::destructive,
                                             QuorlTheme::font(13), m_body);
            sentence->setObjectName(QStringLiteral("decisionError"));
            sentence->setWordWrap(true);
            sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
            placeholder->addWidget(sentence, 0, Qt::AlignTop | Qt::AlignLeft);
        } else {
            auto *progress = new QProgressBar(m_body);
            progress->setObjectName(QStringLiteral("decisionLoading"));
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setFixedWidth(px(96));
            placeholder->addWidget(progress, 0, Qt::AlignTop | Qt::AlignLeft);
        }
        placeholder->addStretch(1);
    }
    m_column->addWidget(m_body, 1);
    if (m_detail || m_error)
        Q_EMIT loaded();
}

void InputPopout::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

void InputPopout::openOwnWindow()
{
    if (m_model && m_services.scenes)
        if (const auto &project = m_model->project())
            m_services.scenes->open(QStringLiteral("lifecycle-input"),
                                    windowValue(InputPopoutTarget{project->string(), m_inputID}));
    close();
}

void InputPopout::close()
{
    if (m_close)
        m_close();
}

} // namespace quorl

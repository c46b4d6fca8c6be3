#include "lifecycle/windows/project_manager/project_manager_dock.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/project_manager.h"
#include "app/project_window_target.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/theme/system_motion.h"
#include "platform/views/scene_registry.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/reading_tab_order.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double cardRadius = 12;
constexpr double shadowBlur = 25;
constexpr double shadowDrop = 18;
constexpr double shadowOpacity = 0.45;
const QString projectManagerScene = QStringLiteral("project-manager");

QPainterPath cardShape(const QRectF &box)
{
    QPainterPath path;
    path.addRoundedRect(box, cardRadius, cardRadius);
    return path;
}

// The card's soft shadow, drawn beside the card on the content below it:
// black at 45 %, dropped 18 below and blurred 25 around. It never takes
// the pointer. It is painted once for each size, since whatever redraws
// beneath it redraws it too.
class DockShadow final : public QWidget {
public:
    explicit DockShadow(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("projectManagerDockShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    static QMargins reach()
    {
        const int side = int(std::ceil(shadowBlur));
        return QMargins(side, int(std::ceil(shadowBlur - shadowDrop)), side, int(std::ceil(shadowBlur + shadowDrop)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        if (m_painted.isNull() || m_painted.size() != size() * ratio)
            m_painted = drawn(ratio);
        QPainter(this).drawImage(QPoint(0, 0), m_painted);
    }

private:
    // A blurred shape fades out across its edge: at a distance d outside
    // it a Gaussian blur of deviation half the radius leaves
    // ½·erfc(d / (σ√2)) of its darkness, more inside it. Nested shapes
    // from the blur's outer reach to the depth the drop uncovers below the
    // card, each adding what the next step inwards lacks, give that
    // falloff.
    QImage drawn(qreal ratio) const
    {
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(reach())).translated(0, shadowDrop);
        const double deviation = shadowBlur / 2;
        const auto darkness = [deviation](double outside) {
            return shadowOpacity * 0.5 * std::erfc(outside / (deviation * std::sqrt(2.0)));
        };
        constexpr double step = 1.5;
        double covered = 0;
        for (double spread = shadowBlur; spread > -shadowDrop; spread -= step) {
            const double wanted = darkness(spread - step / 2);
            const double added = 1 - (1 - wanted) / (1 - covered);
            covered = wanted;
            QColor black(Qt::black);
            black.setAlphaF(float(std::clamp(added, 0.0, 1.0)));
            painter.setBrush(black);
            const double radius = std::max(0.0, cardRadius + spread);
            painter.drawRoundedRect(card.adjusted(-spread, -spread, spread, spread), radius, radius);
        }
        return image;
    }

    QImage m_painted;
};

// The card's 1-point border, laid over the conversation so its corners
// stay drawn.
class DockBorder final : public QWidget {
public:
    explicit DockBorder(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cardShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

} // namespace

void openProjectManagerWindow(AppModel &session, SceneRegistry *scenes)
{
    session.projectManager().setOpen(false);
    const auto &project = session.project();
    if (!project || !scenes || !scenes->scene(projectManagerScene))
        return;
    scenes->open(projectManagerScene, windowValue(ProjectWindowTarget{standardProjectPath(*project)}));
}

ProjectManagerDock::ProjectManagerDock(AppModel &model, ProjectManagerPanel &panel,
                                       const ConversationViewServices &services, SceneRegistry *scenes, QWidget *area)
    : QWidget(area), m_model(&model), m_panel(&panel), m_services(services), m_scenes(scenes), m_area(area),
      m_shadow(new DockShadow(area)), m_viewport(new TranscriptViewport(this)), m_project(model.project())
{
    setObjectName(QStringLiteral("projectManagerDock"));
    setAssistiveName(*this, QStringLiteral("Project manager"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *border = new DockBorder(this);
    border->setObjectName(QStringLiteral("projectManagerDockBorder"));
    hide();
    m_shadow->hide();
    area->installEventFilter(this);
    refreshAfterChanges(model, *this, [this] { evaluate(); });
    refreshAfterChanges(panel, *this, [this] { evaluate(); });
    evaluate();
}

ProjectManagerDock::~ProjectManagerDock()
{
    m_area->removeEventFilter(this);
    delete m_shadow;
}

QSizeF ProjectManagerDock::cardSize(QSizeF area)
{
    return QSizeF(std::max(0.0, std::min(area.width() - 28.8, 480.0)),
                  std::max(0.0, std::min(0.72 * area.height(), 652.8)));
}

QRectF ProjectManagerDock::cardGeometry() const
{
    const QSizeF area = m_area->size();
    const QSizeF card = cardSize(area);
    return QRectF(QPointF(area.width() - trailingInset - card.width(), area.height() - bottomInset - card.height()),
                  card);
}

ConversationView *ProjectManagerDock::conversationView() const
{
    return m_view;
}

void ProjectManagerDock::evaluate()
{
    if (!m_model || !m_panel)
        return;
    if (m_model->project() != m_project) {
        m_project = m_model->project();
        m_panel->setOpen(false);
    }
    const std::shared_ptr<ConversationRuntime> conversation = m_model->projectManagerConversation();
    if (!m_panel->open() || !conversation) {
        if (m_shown)
            leave();
        return;
    }
    if (!m_shown) {
        // Before the card's composer can take the focus: where it goes back
        // to once the card closes.
        QWidget *focused = window()->focusWidget();
        m_opener = focused && !isAncestorOf(focused) ? focused : nullptr;
        // The page may be drawn anew while the card is open (a section's
        // shortcut, the record changing): the control made in the opener's
        // place then takes the keyboard back.
        m_openerPlace = m_opener ? StandingPlace(*m_opener) : StandingPlace();
    }
    if (!m_view || m_conversationID != conversation->id()) {
        delete m_view;
        ConversationViewOptions options;
        options.windowViewport = m_viewport;
        QPointer<ProjectManagerDock> self(this);
        options.dock = ConversationDock{[self] {
                                            if (self)
                                                self->popOut();
                                        },
                                        [self] {
                                            if (self)
                                                self->close();
                                        }};
        m_view = new ConversationView(*m_model, conversation, m_services, std::move(options), this);
        m_conversationID = conversation->id();
        static_cast<QVBoxLayout *>(layout())->addWidget(m_view);
        if (auto *border = findChild<QWidget *>(QStringLiteral("projectManagerDockBorder")))
            border->raise();
    }
    if (!m_shown)
        enter();
}

void ProjectManagerDock::place()
{
    const QRect card = cardGeometry().toRect();
    if (!m_motion)
        setGeometry(card);
    else
        resize(card.size());
    m_shadow->setGeometry(card.marginsAdded(DockShadow::reach()));
}

void ProjectManagerDock::enter()
{
    settleMotion();
    m_shown = true;
    place();
    m_shadow->stackUnder(this);
    show();
    raise();
    m_shadow->show();
    m_shadow->stackUnder(this);
    if (m_services.motion.reducedMotion())
        return;
    const QRect card = cardGeometry().toRect();
    m_shadow->hide();
    startMotion(QPoint(card.x(), m_area->height()), card.topLeft(), 0, 1, [this] {
        m_shadow->show();
        m_shadow->stackUnder(this);
        // Risen to where it stands, the card is read there: after the
        // content it lies over and before the status bar.
        ReadingTabOrder::order(*window());
    });
}

void ProjectManagerDock::leave()
{
    settleMotion();
    m_shown = false;
    // The keyboard leaves a closing card for the control that opened it
    // (the status bar's launcher, or wherever the menu was asked from), or
    // the one standing in its place now, rather than for whatever follows
    // the card once it hides: the status bar.
    const QPointer<QWidget> opener = std::exchange(m_opener, nullptr);
    const StandingPlace openerPlace = std::exchange(m_openerPlace, StandingPlace());
    if (isAncestorOf(window()->focusWidget())) {
        if (opener && opener->isVisible() && opener->isEnabled())
            opener->setFocus(Qt::PopupFocusReason);
        else
            openerPlace.focus(Qt::PopupFocusReason);
    }
    m_shadow->hide();
    auto gone = [this] {
        hide();
        // A reopened card gets a fresh conversation view on the same
        // viewport.
        delete m_view;
        m_conversationID = QUuid();
    };
    if (m_services.motion.reducedMotion() || !isVisible()) {
        gone();
        return;
    }
    const QRect card = cardGeometry().toRect();
    startMotion(card.topLeft(), QPoint(card.x(), m_area->height()), 1, 0, [this, gone] {
        if (!m_shown)
            gone();
    });
}

void ProjectManagerDock::startMotion(QPoint from, QPoint to, double fromOpacity, double toOpacity,
                                     std::function<void()> finished)
{
    auto *fading = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fading);
    m_motion = new QParallelAnimationGroup(this);
    auto *slide = new QPropertyAnimation(this, "pos", m_motion);
    slide->setStartValue(from);
    slide->setEndValue(to);
    auto *fade = new QPropertyAnimation(fading, "opacity", m_motion);
    fade->setStartValue(fromOpacity);
    fade->setEndValue(toOpacity);
    for (QPropertyAnimation *part : {slide, fade}) {
        part->setDuration(motionMilliseconds);
        part->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(m_motion, &QAbstractAnimation::finished, this, [this, finished = std::move(finished)] {
        settleMotion();
        finished();
    });
    move(from);
    m_motion->start();
}

void ProjectManagerDock::settleMotion()
{
    if (m_motion) {
        QParallelAnimationGroup *motion = std::exchange(m_motion, nullptr);
        motion->disconnect(this);
        motion->stop();
        motion->deleteLater();
    }
    setGraphicsEffect(nullptr);
    if (m_shown)
        place();
}

void ProjectManagerDock::bringForward()
{
    m_shadow->raise();
    raise();
}

void ProjectManagerDock::finishMotion()
{
    if (!m_motion)
        return;
    m_motion->setCurrentTime(m_motion->duration());
}

void ProjectManagerDock::popOut()
{
    if (m_model)
        openProjectManagerWindow(*m_model, m_scenes);
}

void ProjectManagerDock::close()
{
    if (m_panel)
        m_panel->setOpen(false);
}

bool ProjectManagerDock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize && m_shown)
        place();
    return QWidget::eventFilter(watched, event);
}

void ProjectManagerDock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    setMask(QRegion(cardShape(box).toFillPolygon().toPolygon()));
    if (auto *border = findChild<QWidget *>(QStringLiteral("projectManagerDockBorder"))) {
        border->setGeometry(rect());
        border->raise();
    }
}

void ProjectManagerDock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LifecycleStyle::background.in(palette()));
    painter.drawPath(cardShape(QRectF(rect())));
}

} // namespace quorl

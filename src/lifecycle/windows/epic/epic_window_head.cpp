#include "lifecycle/windows/epic/epic_window_head.h"

#include "app/model/app_model.h"
#include "lifecycle/engine/snapshot/epic_progress_text.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/pages/releases/epic_release_pointer_view.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/views/project_manager_action.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The story count in its outlined capsule.
class EpicHeadCount final : public QWidget {
public:
    EpicHeadCount(std::size_t stories, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("storyCount"));
        setToolTip(EpicWindowHead::countHelp(stories));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(px(7.2), px(1), px(7.2), px(1));
        auto *label = new ThemedLabel(QString::number(stories), LifecycleStyle::mutedForeground, QuorlTheme::font(12),
                                      this);
        label->setObjectName(QStringLiteral("count"));
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);
    }
};

QIcon epicHeadIcon(const QString &symbol)
{
    return QIcon(QPixmap::fromImage(drawSymbol(symbol, 12, Qt::black, 2.0)));
}

} // namespace

QString EpicWindowHead::askRequest(const std::string &title)
{
    return QStringLiteral("Where does the epic ") + QString::fromStdString(title)
           + QStringLiteral(" stand, and is anything in its way?");
}

QString EpicWindowHead::countHelp(std::size_t stories)
{
    return QString::number(stories) + (stories == 1 ? QStringLiteral(" story") : QStringLiteral(" stories"));
}

EpicWindowHead::EpicWindowHead(AppModel &model, const EpicEntry &epic, const WorkSnapshot &snapshot, bool windowed,
                               std::function<void()> popOut, SceneRegistry *scenes, QWidget *parent)
    : QWidget(parent), m_ruled(epic.pickedUpAt.has_value())
{
    setObjectName(QStringLiteral("sidebarHead"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(14.4), px(12), px(14.4), px(12) + (m_ruled ? 1 : 0));
    column->setSpacing(px(7.2));

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(px(7.2));
    const QString title = QString::fromStdString(epic.title);
    auto *titleLabel =
        new ElidedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(16.8, QFont::DemiBold), this);
    titleLabel->setObjectName(QStringLiteral("epicTitle"));
    titleLabel->setToolTip(title);
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(new EpicHeadCount(epic.stories.size(), this));
    const QPointer<QWidget> self(this);
    const QString request = askRequest(epic.title);
    m_actions = new LifecycleParts::MoreMenu(
        QStringLiteral("Epic actions"),
        [self, windowed, popOut, request](QMenu &menu) {
            if (!windowed && popOut)
                QObject::connect(menu.addAction(epicHeadIcon(QStringLiteral("arrow.up.right.square")),
                                                QStringLiteral("Open in its own window")),
                                 &QAction::triggered, &menu, popOut);
            QObject::connect(menu.addAction(epicHeadIcon(QStringLiteral("person.badge.gearshape")),
                                            QStringLiteral("Ask the project manager about it")),
                             &QAction::triggered, &menu, [self, request] {
                                 if (self)
                                     askProjectManager(self).run(request.toStdString());
                             });
        },
        this);
    titleRow->addWidget(m_actions);
    column->addLayout(titleRow);

    std::vector<std::string> phases;
    for (const PhaseEntry &phase : epic.phases)
        phases.push_back(phase.name);
    auto *bar = new StageBar(epic.segments, StageBarForm::compressed, false, phases, std::nullopt, this);
    bar->setContentsMargins(0, px(2), 0, px(2));
    column->addWidget(bar);
    if (!epic.warnings.empty())
        column->addWidget(new WarningChip(epic.warnings, this), 0, Qt::AlignLeft);
    if (epic.buildStartedAt) {
        auto *progress = new ThemedLabel(QString::fromStdString(EpicProgressText::line(epic, snapshot)),
                                         LifecycleStyle::mutedForeground, QuorlTheme::font(13.2), this);
        progress->setObjectName(QStringLiteral("progressLine"));
        progress->setWordWrap(true);
        progress->setToolTip(QString::fromUtf8(EpicProgressText::numbersHelp));
        column->addWidget(progress);
    }
    if (epic.releasePointer)
        column->addWidget(new EpicReleasePointerView(model, *epic.releasePointer, scenes, this));
}

void EpicWindowHead::paintEvent(QPaintEvent *)
{
    if (m_ruled)
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
}

} // namespace quorl

#include "lifecycle/views/epic/epic_sections.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/snapshot/retro_rows.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/views/epic/epic_next_step.h"

namespace quorl {

namespace {

const QString epicSectionsNotStarted = QStringLiteral("not started");

EpicSection epicSectionOf(EpicSection::Kind kind)
{
    return EpicSection{kind, std::nullopt};
}

} // namespace

EpicSection EpicSections::shown(const EpicEntry &epic, const EpicSection &picked)
{
    using Kind = EpicSection::Kind;
    if (!epic.pickedUpAt) {
        switch (picked.kind) {
        case Kind::performance:
        case Kind::retro:
            return epicSectionOf(Kind::plan);
        case Kind::planner:
            return epicSectionOf(epic.plannedHere ? Kind::planner : Kind::plan);
        default:
            return picked;
        }
    }
    if (picked.kind == Kind::planner)
        return epicSectionOf(Kind::coordinator);
    return picked;
}

QString EpicSections::planBadge(const EpicEntry &epic)
{
    switch (planStage(epic)) {
    case EpicPlanStage::unplanned:
        return QStringLiteral("none");
    case EpicPlanStage::planning:
        return epic.planHash ? QStringLiteral("draft") : QStringLiteral("none");
    case EpicPlanStage::awaitingSignOff:
        return QStringLiteral("sign off");
    case EpicPlanStage::sentBack:
        return QStringLiteral("sent back");
    case EpicPlanStage::outOfDate:
        return QStringLiteral("out of date");
    case EpicPlanStage::signedOff:
    case EpicPlanStage::buildStarted:
        return QStringLiteral("signed off");
    }
    return QString();
}

std::vector<EpicNavEntry> EpicSections::entries(const EpicEntry &epic)
{
    using Kind = EpicSection::Kind;
    const EpicNavEntry settings{epicSectionOf(Kind::settings), QStringLiteral("gearshape"), QStringLiteral("Settings")};
    std::vector<EpicNavEntry> list;
    if (!epic.pickedUpAt) {
        if (epic.plannedHere) {
            EpicNavEntry planner{epicSectionOf(Kind::planner), QStringLiteral("lightbulb"), QStringLiteral("Planner")};
            planner.working = epic.plannerWorking;
            if (!epic.plannerConversationID)
                planner.badge = epicSectionsNotStarted;
            list.push_back(std::move(planner));
        }
        EpicNavEntry plan{epicSectionOf(Kind::plan), QStringLiteral("doc.text"), QStringLiteral("Plan")};
        plan.badge = planBadge(epic);
        plan.attention = planStage(epic) == EpicPlanStage::awaitingSignOff;
        list.push_back(std::move(plan));
        EpicNavEntry coordinator{epicSectionOf(Kind::coordinator), QStringLiteral("bubble.left"),
                                 QStringLiteral("Coordinator")};
        coordinator.badge = epic.buildStartedAt ? QStringLiteral("queued") : epicSectionsNotStarted;
        list.push_back(std::move(coordinator));
        list.push_back(settings);
        return list;
    }
    list.push_back({epicSectionOf(Kind::coordinator), QStringLiteral("bubble.left"), QStringLiteral("Coordinator")});
    EpicNavEntry approved{epicSectionOf(Kind::plan), QStringLiteral("doc.text"), QStringLiteral("Plan as approved")};
    approved.badge = QString::fromStdString(WorkFormat::date(epic.buildStartedAt.value_or(epic.createdAt)));
    list.push_back(std::move(approved));
    EpicNavEntry performance{epicSectionOf(Kind::performance), QStringLiteral("chart.bar.xaxis"),
                             QStringLiteral("Performance")};
    performance.live = epic.live;
    if (!epic.live && epic.readyAt)
        performance.badge = QStringLiteral("final");
    list.push_back(std::move(performance));
    if (epic.readyAt) {
        EpicNavEntry retro{epicSectionOf(Kind::retro), QStringLiteral("doc.richtext"), QStringLiteral("Retro")};
        retro.badge = QString::fromStdString(RetroTexts::badge(epic));
        list.push_back(std::move(retro));
    }
    list.push_back(settings);
    return list;
}

QString EpicSections::plannerNote(const EpicEntry &epic)
{
    return epic.plannerConversationID ? QStringLiteral("its conversation is not in this app") : epicSectionsNotStarted;
}

QString EpicSections::coordinatorNote(const EpicEntry &epic)
{
    if (epic.pickedUpAt)
        return QStringLiteral("its conversation is not in this app");
    return epic.buildStartedAt ? QStringLiteral("queued") : epicSectionsNotStarted;
}

} // namespace quorl

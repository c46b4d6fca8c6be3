#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/conversation_time.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_day_row.h"
#include "conversations/views/conversation_fork_control.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/inspector/conversation_inspector.h"
#include "core/time/clock.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

using ConversationViewParts::qt;

QLabel *detailsText(const QString &value, double size, ThemeColour colour, QWidget *parent)
{
    return ConversationViewParts::text(value, QuorlTheme::font(size), colour, false, parent);
}

// The epic's plan as a link: a long plan wraps within the column rather
// than widen it.
class PlanLink final : public QAbstractButton {
public:
    PlanLink(const QString &plan, QWidget *parent) : QAbstractButton(parent)
    {
        setText(plan);
        setFont(QuorlTheme::font(12));
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2 * FocusRing::clearance,
                     metrics.height() + 2 * FocusRing::clearance);
    }
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height() + 2 * FocusRing::clearance); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return textRect(width - 2 * FocusRing::clearance).height() + 2 * FocusRing::clearance;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(LifecycleStyle::link.in(palette()));
        // The focus ring runs along the link's inner edge, clear of the text.
        painter.drawText(rect().adjusted(FocusRing::clearance, FocusRing::clearance, -FocusRing::clearance,
                                         -FocusRing::clearance),
                         Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    QRect textRect(int width) const
    {
        return fontMetrics().boundingRect(QRect(0, 0, std::max(1, width), 100000),
                                          Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, text());
    }
};

// One test of the story's gate: its name and its median, over a faint rule;
// the whole row opens the test.
class GateTestRow final : public QAbstractButton {
public:
    GateTestRow(const ConversationLifecycle::GateTest &test, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("gateTest"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Open ") + qt(test.name) + QStringLiteral("; Run now runs this story's gate"));
        setAssistiveName(*this, qt(test.name));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 5, 6, 4);
        row->setSpacing(8);
        auto *name = ConversationViewParts::text(qt(test.name), QuorlTheme::font(12), LifecycleStyle::foreground,
                                                 false, this);
        name->setWordWrap(false);
        row->addWidget(name, 1);
        auto *median = ConversationViewParts::text(qt(test.median), QuorlTheme::font(12), LifecycleStyle::foreground, false, this);
        median->setWordWrap(false);
        row->addWidget(median, 0);
        // The labels show; the row takes the clicks.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        median->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), faded(LifecycleStyle::border.in(palette()), 0.6));
    }
};

std::string detailsRoleWord(ConversationRole role)
{
    if (role == ConversationRole::adhoc)
        return "ad hoc";
    return QString::fromUtf8(title(role).data(), qsizetype(title(role).size())).toLower().toStdString();
}

} // namespace

std::optional<std::string> ConversationInspector::gateText(std::size_t tests, int minutes)
{
    if (tests == 0)
        return std::nullopt;
    return std::to_string(tests) + " test" + (tests == 1 ? "" : "s") + " · ~" + std::to_string(minutes) + " min";
}

std::string ConversationInspector::gateRunsText(int runs)
{
    if (runs <= 0)
        return "no gate runs yet";
    return std::to_string(runs) + " gate run" + (runs == 1 ? "" : "s");
}

std::string ConversationInspector::forkSourceName(const AppModel &model, const QUuid &source)
{
    for (const auto &runtime : model.conversations())
        if (runtime->id() == source)
            return runtime->record().title;
    return "another conversation";
}

void ConversationInspector::openGateTest(const QUuid &test, const QUuid &story) const
{
    // Without a project folder there is no window to name.
    if (!m_model || !m_model->project() || !m_services.openDetail)
        return;
    m_services.openDetail(
        LifecycleDetailTarget{m_model->project()->string(), LifecycleDetailTarget::Kind::test, test, story});
}

void ConversationInspector::fillDetails()
{
    auto *column = static_cast<QVBoxLayout *>(m_redrawn->layout());
    const Conversation &record = m_runtime->record();
    const auto &facts = m_lifecycle.facts();

    auto *conversation = new InspectorBlock(QStringLiteral("Conversation"), std::nullopt, m_redrawn);
    conversation->setObjectName(QStringLiteral("conversation"));
    if (facts) {
        conversation->add(new InspectorRows(facts->conversation));
    } else {
        const Date now = m_model ? m_model->services().clock.now() : Date();
        conversation->add(new InspectorRows({{"role", detailsRoleWord(record.role)},
                                             {"started", ConversationTime::when(record.created, now)},
                                             {"folder", record.project}}));
    }
    if (record.forkedFrom) {
        const std::string name = m_model ? forkSourceName(*m_model, *record.forkedFrom) : "another conversation";
        auto *link = new QPushButton(QStringLiteral("Forked from ") + qt(name));
        link->setObjectName(QStringLiteral("forkedFrom"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(QuorlTheme::font(12));
        // The focus ring runs along the link's inner edge, clear of the text.
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 %1px; text-align: left; color: %2; }")
                                .arg(FocusRing::clearance)
                                .arg(LifecycleStyle::link.in(palette()).name()));
        const QUuid source = *record.forkedFrom;
        connect(link, &QPushButton::clicked, this, [this, source] {
            if (m_services.openConversation)
                m_services.openConversation(source, m_preview);
        });
        conversation->add(link);
    }
    if (m_model) {
        auto *holder = new QWidget;
        auto *inset = new QVBoxLayout(holder);
        inset->setContentsMargins(0, 4, 0, 0);
        auto *fork = new ConversationForkControl(*m_model, m_runtime, m_preview, m_services.openConversation, holder);
        fork->setFont(QuorlTheme::font(12));
        inset->addWidget(fork, 0, Qt::AlignLeft);
        conversation->add(holder);
    }
    column->addWidget(conversation);

    if (facts && facts->story) {
        const ConversationLifecycle::Story &story = *facts->story;
        if (!story.facts.empty()) {
            auto *block = new InspectorBlock(QStringLiteral("Story"), std::nullopt, m_redrawn);
            block->setObjectName(QStringLiteral("story"));
            block->add(new InspectorRows(story.facts));
            column->addWidget(block);
        }
        const auto trailing = gateText(story.gate.size(), story.gateMinutes);
        auto *gate = new InspectorBlock(QStringLiteral("Story gate"),
                                        trailing ? std::optional<QString>(qt(*trailing)) : std::nullopt, m_redrawn);
        gate->setObjectName(QStringLiteral("gate"));
        if (story.gate.empty())
            gate->add(new InspectorNone(QStringLiteral("None")));
        auto *tests = new QWidget;
        auto *rows = new QVBoxLayout(tests);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const ConversationLifecycle::GateTest &test : story.gate) {
            auto *row = new GateTestRow(test, tests);
            connect(row, &QAbstractButton::clicked, this,
                    [this, id = test.id, storyId = story.id] { openGateTest(id, storyId); });
            rows->addWidget(row);
        }
        if (!story.gate.empty())
            gate->add(tests);
        else
            delete tests;
        if (story.trimmed) {
            auto *note = detailsText(qt(*story.trimmed), 11, LifecycleStyle::mutedForeground, gate);
            note->setObjectName(QStringLiteral("trimmed"));
            gate->add(note);
        }
        column->addWidget(gate);

        auto *day = new InspectorBlock(QStringLiteral("Last 24 hours"), qt(gateRunsText(story.day.gateRuns)), m_redrawn);
        day->setObjectName(QStringLiteral("day"));
        day->add(new ConversationDayRow(story.day));
        column->addWidget(day);
    }

    if (facts && !facts->item.empty()) {
        auto *item = new InspectorBlock(QStringLiteral("Item"), std::nullopt, m_redrawn);
        item->setObjectName(QStringLiteral("item"));
        item->add(new InspectorRows(facts->item));
        column->addWidget(item);
    }

    if (facts && facts->epic) {
        auto *epic = new InspectorBlock(QStringLiteral("Epic"), std::nullopt, m_redrawn);
        epic->setObjectName(QStringLiteral("epic"));
        auto *plan = new QWidget;
        auto *lines = new QVBoxLayout(plan);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(detailsText(QStringLiteral("plan"), 11, LifecycleStyle::mutedForeground, plan));
        auto *planLink = new PlanLink(qt(facts->epic->plan), plan);
        planLink->setObjectName(QStringLiteral("plan"));
        planLink->setToolTip(QStringLiteral("Open Epics"));
        connect(planLink, &QAbstractButton::clicked, this, [this] {
            if (m_model)
                m_model->navigate(WorkspaceSection::epics);
        });
        lines->addWidget(planLink);
        epic->add(plan);
        auto *started = new QWidget;
        auto *inset = new QVBoxLayout(started);
        inset->setContentsMargins(0, 4, 0, 0);
        inset->addWidget(new InspectorRows({{"build started", facts->epic->greenLight}}, started));
        epic->add(started);
        column->addWidget(epic);
    }
}

} // namespace quorl

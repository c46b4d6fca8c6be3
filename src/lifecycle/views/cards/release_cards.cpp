#include "lifecycle/views/cards/release_cards.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "record/vocabulary/vocabulary_work.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/face_button.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

ThemedLabel *releaseCardMuted(const QString &text, double size)
{
    return new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(size));
}

QHBoxLayout *releaseCardRow(QWidget *owner, double spacing)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(spacing));
    return row;
}

QWidget *releaseCardHeader(const ReleasesSnapshot::Entry &entry)
{
    auto *header = new QWidget;
    QHBoxLayout *row = releaseCardRow(header, 7.2);
    auto *version = new ThemedLabel(QString::fromStdString(entry.version), LifecycleStyle::foreground,
                                    QuorlTheme::font(15.6, QFont::DemiBold));
    version->setObjectName(QStringLiteral("version"));
    version->setToolTip(entry.versionFixed ? QStringLiteral("Release ") + QString::fromStdString(entry.version)
                                           : QStringLiteral("The version it will get when it is built"));
    row->addWidget(version, 0, Qt::AlignBaseline);
    row->addWidget(new KindTag(QString::fromStdString(title(entry.kind))), 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (entry.question)
        row->addWidget(new InputChip(InputKind::answer, std::nullopt, true, std::nullopt, false, std::nullopt));
    if (entry.releasedAt)
        row->addWidget(releaseCardMuted(QString::fromStdString(WorkFormat::date(*entry.releasedAt)), 11));
    return header;
}

QWidget *releaseCardDeployments(const ReleasesSnapshot::Entry &entry, const std::vector<std::string> &deployments)
{
    auto *holder = new QWidget;
    QHBoxLayout *row = releaseCardRow(holder, 7.2);
    row->addWidget(new SymbolView(QStringLiteral("server.rack"), 10, LifecycleStyle::mutedForeground));
    QStringList names;
    for (const std::string &name : deployments)
        names << QString::fromStdString(name);
    // The default branch is "main" to the person whatever git calls it.
    auto *goes = new ElidedLabel(names.isEmpty() ? QStringLiteral("main only") : names.join(QStringLiteral(" · ")),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    goes->setObjectName(QStringLiteral("deployments"));
    row->addWidget(goes);
    row->addStretch(1);
    if (entry.waiting) {
        auto *waiting = new ElidedLabel(QString::fromStdString(*entry.waiting), LifecycleStyle::mutedForeground,
                                        QuorlTheme::font(11));
        waiting->setObjectName(QStringLiteral("waiting"));
        row->addWidget(waiting, 1);
    }
    return holder;
}

} // namespace

CardFrame *releaseCard(const ReleasesSnapshot::Entry &entry, const std::vector<std::string> &deployments,
                       std::function<void()> open, QWidget *parent)
{
    const bool released = entry.column == ReleasesSnapshot::Entry::Column::released;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(9.6));
    column->addWidget(releaseCardHeader(entry));
    if (!entry.warnings.empty())
        column->addWidget(new WarningChip(entry.warnings), 0, Qt::AlignLeft);
    if (!released)
        column->addWidget(new StageBar(entry.segments, StageBarForm::compressed, false, {}, std::nullopt));
    CardLines *lines = nullptr;
    if (entry.lines.empty()) {
        auto *none = releaseCardMuted(QStringLiteral("No epics yet"), 11);
        none->setObjectName(QStringLiteral("noEpics"));
        column->addWidget(none);
    } else {
        std::vector<CardLine> cardLines;
        for (const ReleasesSnapshot::Line &line : entry.lines)
            cardLines.push_back(
                {line.id, line.title, line.state, line.tone == ReleasesSnapshot::Line::Tone::merged, false});
        lines = new CardLines(cardLines);
    }
    if (!released)
        column->addWidget(releaseCardDeployments(entry, deployments));
    auto *frame = new CardFrame(content, lines, false, false, parent);
    announceAsRow(*frame, QStringLiteral("Release ") + QString::fromStdString(entry.version), open);
    frame->setObjectName(QStringLiteral("releaseCard"));
    new ClickOpens(*frame, std::move(open));
    return frame;
}

CardFrame *readyEpicCard(const QString &title, const QString &since, std::function<void()> release, QWidget *parent)
{
    auto *content = new QWidget;
    QHBoxLayout *row = releaseCardRow(content, 7.68);
    row->addWidget(new ElidedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(12, QFont::Medium)), 1);
    auto *ready = releaseCardMuted(since, 11);
    ready->setObjectName(QStringLiteral("since"));
    ready->setToolTip(QStringLiteral("Ready and in no release for ") + since);
    row->addWidget(ready);
    auto *button = new QPushButton(QStringLiteral("Release"));
    button->setToolTip(QStringLiteral("Make a release of this epic"));
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
    QObject::connect(button, &QPushButton::clicked, button, [release = std::move(release)] {
        if (release)
            release();
    });
    row->addWidget(button);
    auto *frame = new CardFrame(content, nullptr, false, true, parent);
    frame->setObjectName(QStringLiteral("readyEpicCard"));
    setAssistiveName(*frame, title);
    return frame;
}

ColumnNote::ColumnNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("columnNote"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 0, 2, 0);
    auto *label = releaseCardMuted(text, 11);
    label->setWordWrap(true);
    column->addWidget(label);
}

QString ColumnNote::text() const
{
    return findChild<QLabel *>()->text();
}

QString LiveNote::label(const Deployment &deployment, const ReleasesSnapshot &snapshot)
{
    const auto live = snapshot.live.find(deployment.id);
    QString text = QString::fromStdString(deployment.name);
    if (live != snapshot.live.end())
        text += QLatin1Char(' ') + QString::fromStdString(live->second);
    return text;
}

QString LiveNote::help(const Deployment &deployment, const ReleasesSnapshot &snapshot)
{
    const QString name = QStringLiteral("‘") + QString::fromStdString(deployment.name) + QStringLiteral("’");
    const auto live = snapshot.live.find(deployment.id);
    if (live != snapshot.live.end())
        return name + QStringLiteral(" runs ") + QString::fromStdString(live->second);
    return name + QStringLiteral(": nothing released there through Quorl yet. Open it for its deploy and smoke commands");
}

LiveNote::LiveNote(const ReleasesSnapshot &snapshot, std::function<void(const QUuid &)> open, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("liveNote"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QHBoxLayout *row = releaseCardRow(this, 7.2);
    row->addWidget(new SymbolView(QStringLiteral("server.rack"), 11, LifecycleStyle::mutedForeground));
    if (snapshot.deployments.empty()) {
        auto *none = releaseCardMuted(QStringLiteral("No deployments · releases go to main"), 11);
        none->setToolTip(QStringLiteral("A release with no deployment moves main and writes its tag. The project "
                                        "manager sets deployments with set_deployment."));
        row->addWidget(none);
        return;
    }
    for (const Deployment &deployment : snapshot.deployments) {
        // A button, so Tab reaches it and Space opens it as a click does.
        const QString text = label(deployment, snapshot);
        auto *button = new FaceButton(releaseCardMuted(text, 11));
        button->setObjectName(QStringLiteral("deployment"));
        button->setToolTip(help(deployment, snapshot));
        setAssistiveName(*button, text);
        connect(button, &QAbstractButton::clicked, this, [open, id = deployment.id] {
            if (open)
                open(id);
        });
        row->addWidget(button);
    }
}

ClickOpens::ClickOpens(QWidget &watched, std::function<void()> open) : QObject(&watched), m_open(std::move(open))
{
    watched.installEventFilter(this);
    watched.setCursor(Qt::PointingHandCursor);
}

bool ClickOpens::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()) && m_open) {
            m_open();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorl

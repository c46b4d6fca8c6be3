#include "lifecycle/pages/environments_parts.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/views/lifecycle_table.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/lifecycle_fact.h"
#include "widgets/text/themed_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorl::EnvironmentsParts {

namespace {

QString envText(const std::string &text)
{
    return QString::fromStdString(text);
}

QString envSize(std::int64_t kilobytes)
{
    return envText(LifecycleTime::disk(kilobytes));
}

ThemedLabel *envCell(const std::string &text, bool mono)
{
    auto *label = new ThemedLabel(envText(text), LifecycleStyle::foreground,
                                  mono ? QuorlTheme::font(12, QFont::Normal, true) : QuorlTheme::font(14.4));
    return label;
}

constexpr Qt::Alignment envLeading = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment envTrailing = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

std::vector<Figure> figures(const EnvironmentsSnapshot &snapshot)
{
    const std::optional<EnvironmentRoom> &room = snapshot.room;
    std::vector<Figure> boxes;
    boxes.push_back({QStringLiteral("Environments"), QString::number(snapshot.count),
                     room ? QStringLiteral("room for %1 more").arg(room->room)
                          : QStringLiteral("as many as the disk holds"),
                     false});
    boxes.push_back({QStringLiteral("Disposable"), envSize(snapshot.disposableKB),
                     snapshot.averageKB ? envSize(*snapshot.averageKB) + QStringLiteral(" each, beyond the repo")
                                        : QStringLiteral("none measured"),
                     false});
    boxes.push_back({QStringLiteral("Free"),
                     snapshot.freeSpaceKB ? envSize(*snapshot.freeSpaceKB) : QStringLiteral("—"),
                     snapshot.floorGB ? QStringLiteral("floor %1 GB").arg(*snapshot.floorGB)
                                      : QStringLiteral("no floor set"),
                     false});
    boxes.push_back({QStringLiteral("Room for"), room ? QStringLiteral("%1 more").arg(room->room) : QStringLiteral("—"),
                     room ? envText(room->formula) : QStringLiteral("(free − floor) ÷ average"), true});
    return boxes;
}

std::vector<LifecycleFact> commandFacts(const EnvironmentsSnapshot &snapshot, const QTimeZone &zone)
{
    std::vector<LifecycleFact> facts;
    facts.push_back({"Setup", snapshot.setup.value_or(""), std::nullopt, true, !snapshot.setup, std::nullopt});
    facts.push_back({"Stop", snapshot.stop.value_or(""), std::nullopt, true, !snapshot.stop, std::nullopt});
    facts.push_back({"Proven",
                     snapshot.provenAt ? LifecycleClock::format(*snapshot.provenAt, QStringLiteral("d MMM HH:mm"), zone)
                                       : std::string("never"),
                     std::nullopt, false, !snapshot.provenAt, std::nullopt});
    return facts;
}

QString diskLabel(const EnvironmentDisk &disk)
{
    return QStringLiteral("Where an environment’s ") + envSize(disk.totalKB) + QStringLiteral(" goes");
}

FigureBox::FigureBox(const Figure &figure, QWidget *parent) : QWidget(parent), m_attention(figure.attention)
{
    setObjectName(figure.attention ? QStringLiteral("attentionFigure") : QStringLiteral("figure"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(2);
    auto *title = new ThemedLabel(figure.title, LifecycleStyle::mutedForeground, QuorlTheme::font(11), this);
    title->setObjectName(QStringLiteral("title"));
    auto *value = new ThemedLabel(figure.value, LifecycleStyle::foreground, QuorlTheme::font(21.6, QFont::DemiBold),
                                  this);
    value->setObjectName(QStringLiteral("value"));
    auto *note = new ThemedLabel(figure.note, LifecycleStyle::mutedForeground, QuorlTheme::font(11), this);
    note->setObjectName(QStringLiteral("note"));
    for (QLabel *label : {static_cast<QLabel *>(title), static_cast<QLabel *>(value), static_cast<QLabel *>(note)})
        column->addWidget(label, 0, Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FigureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = m_attention ? faded(LifecycleStyle::amberLine.in(palette()), 0.5)
                                    : LifecycleStyle::border.in(palette());
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

LifecycleTable *environmentTable(QWidget *parent)
{
    auto *table = new LifecycleTable({{QStringLiteral("Env"), envTrailing, false},
                                      {QStringLiteral("In use by"), envLeading, true},
                                      {QStringLiteral("Ports"), envLeading, false},
                                      {QStringLiteral("Stack"), envLeading, false},
                                      {QStringLiteral("Simulator"), envLeading, false},
                                      {QStringLiteral("Surface"), envLeading, false},
                                      {QStringLiteral("Up"), envTrailing, false},
                                      {QStringLiteral("Disk"), envTrailing, false},
                                      {QStringLiteral("Status"), envLeading, false}},
                                     true, parent);
    table->setObjectName(QStringLiteral("environments"));
    return table;
}

std::vector<QWidget *> rowCells(const EnvironmentsSnapshot::Row &row)
{
    // The title sits in a holder of its own: the table recolours a bare
    // title by the row's muting, and this one keeps the link colour of a
    // row with a page.
    auto *user = new QWidget;
    user->setObjectName(QStringLiteral("inUseBy"));
    auto *holder = new QVBoxLayout(user);
    holder->setContentsMargins(0, 0, 0, 0);
    auto *title = new TableTitle(envText(row.inUseBy), row.note ? std::optional(envText(*row.note)) : std::nullopt,
                                 QFont::Normal, user);
    title->setColour(row.page       ? LifecycleStyle::link
                     : row.checkout ? LifecycleStyle::mutedForeground
                                    : LifecycleStyle::foreground);
    holder->addWidget(title);
    user->setToolTip(envText(row.path));

    QWidget *index = envCell(std::to_string(row.index), false);
    index->setObjectName(QStringLiteral("index"));
    std::vector<QWidget *> cells{index,
                                 user,
                                 envCell(row.ports, true),
                                 envCell(row.stack, true),
                                 envCell(row.simulator, false),
                                 envCell(row.surface, false),
                                 envCell(row.up, false),
                                 envCell(row.disk, false),
                                 new StatusPill(envText(row.status), row.tone, false)};
    if (row.checkout)
        for (QWidget *cell : cells)
            if (auto *label = qobject_cast<ThemedLabel *>(cell))
                label->setColour(LifecycleStyle::mutedForeground);
    return cells;
}

} // namespace quorl::EnvironmentsParts

#include "lifecycle/pages/services_section.h"

#include "lifecycle/views/lifecycle_table.h"
#include "platform/desktop/link_opener.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/desktop_failure_alert.h"
#include "record/setup/service.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/own_markup.h"
#include "widgets/text/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quorl {

namespace fs = std::filesystem;

namespace {

const char *const stopHelp = "Stop this service";
const char *const noStopHelp =
    "Quorl has no pid or stop command for this service; stop it by hand and it will be marked stopped";

// The 8 × 8 dot in the project's colour before who runs a service.
class ProjectDot final : public QWidget {
public:
    ProjectDot(QColor fill, QWidget *parent) : QWidget(parent), m_fill(fill)
    {
        setObjectName(QStringLiteral("whoDot"));
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_fill);
        painter.setPen(QPen(QuorlTheme::border.in(palette()), 1));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor m_fill;
};

QLabel *text(const std::string &value, ThemeColour colour, double size, QFont::Weight weight = QFont::Normal,
             bool mono = false)
{
    return new ThemedLabel(QString::fromStdString(value), colour, QuorlTheme::font(size, weight, mono));
}

QLabel *secondary(const std::string &value, double size, bool mono = false)
{
    return text(value, LifecycleStyle::mutedForeground, size, QFont::Normal, mono);
}

QLabel *primary(const std::string &value, double size, QFont::Weight weight = QFont::Normal, bool mono = false)
{
    return text(value, LifecycleStyle::foreground, size, weight, mono);
}

} // namespace

ServicesSection::ServicesSection(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("services"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(10);
    draw({}, std::nullopt, Date{}, QColor());
}

void ServicesSection::show(const std::vector<ServiceRow> &rows, const std::optional<std::string> &error, Date now,
                           QColor projectDot)
{
    // With nothing running the body is its heading, its note and the error
    // alone, none of which the time or the project's colour touch: a redraw
    // that leaves them as they are keeps the body it has. A new one lays its
    // wrapped text out afresh, which the page's first turn (made, shown,
    // its first refresh) and every 2-second redraw would otherwise pay.
    if (rows.empty() && m_rows.empty() && error == m_error) {
        m_now = now;
        m_projectDot = projectDot;
        return;
    }
    draw(rows, error, now, projectDot);
}

void ServicesSection::draw(const std::vector<ServiceRow> &rows, const std::optional<std::string> &error, Date now,
                           QColor projectDot)
{
    m_rows = rows;
    m_error = error;
    m_now = now;
    m_projectDot = projectDot;
    // The old body goes only once the new one shows, so the 2-second
    // redraw never leaves a frame without the table.
    std::unique_ptr<QWidget> old(m_body);
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(primary("Services", 26, QFont::DemiBold), 0, Qt::AlignBaseline);
    QLabel *count = secondary(rows.empty() ? "nothing running" : std::to_string(rows.size()) + " running", 13);
    count->setObjectName(QStringLiteral("count"));
    heading->addWidget(count, 0, Qt::AlignBaseline);
    heading->addStretch(1);
    column->addLayout(heading);

    QLabel *about = secondary("Every long-running service across this project's conversations, with who runs it and "
                              "its port. Agents register theirs with register_service; Quorl stops a worktree's "
                              "services when the worktree closes.",
                              12);
    about->setWordWrap(true);
    column->addWidget(about);

    if (error) {
        QLabel *failure = text(*error, LifecycleStyle::destructive, 12);
        failure->setObjectName(QStringLiteral("error"));
        failure->setWordWrap(true);
        failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(failure);
    }

    if (rows.empty()) {
        column->addSpacing(8);
        QLabel *empty =
            secondary("No services. Start your own above, or an agent will register one when it runs a server.", 13);
        empty->setObjectName(QStringLiteral("empty"));
        empty->setWordWrap(true);
        column->addWidget(empty);
    } else {
        // Who runs a service and its address share what the fixed columns
        // leave; ports, uptime, environment and actions keep their width.
        auto *table = new LifecycleTable({{QStringLiteral("Service"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                          {QStringLiteral("Who"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                          {QStringLiteral("Ports"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                          {QStringLiteral("URL"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                          {QStringLiteral("Uptime"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                          {QStringLiteral("Env"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                          {QString(), Qt::AlignLeft | Qt::AlignVCenter, false}},
                                         false, m_body);
        table->setObjectName(QStringLiteral("table"));
        LifecycleTable::Rows lines;
        lines.count = int(m_rows.size());
        lines.id = [this](int row) { return QString::fromStdString(m_rows[std::size_t(row)].name); };
        lines.cells = [this, now, projectDot](int row) { return rowCells(m_rows[std::size_t(row)], now, projectDot); };
        table->setRows(std::move(lines));
        column->addWidget(table);
    }
    column->addStretch(1);
    m_column->addWidget(m_body);
    if (isVisible())
        m_body->setVisible(true);
    if (old)
        m_column->removeWidget(old.get());
}

void ServicesSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The links carry their colour in their text.
    if (event->type() == QEvent::PaletteChange)
        draw(std::vector<ServiceRow>(m_rows), std::optional<std::string>(m_error), m_now, m_projectDot);
}

std::vector<QWidget *> ServicesSection::rowCells(const ServiceRow &row, Date now, QColor projectDot)
{
    auto *cells = new QWidget;
    const QString tag = QString::fromStdString(row.name);

    auto *service = new QWidget(cells);
    service->setObjectName(QStringLiteral("service:") + tag);
    auto *serviceLines = new QVBoxLayout(service);
    serviceLines->setContentsMargins(0, 0, 0, 0);
    serviceLines->setSpacing(2);
    serviceLines->addWidget(primary(row.name, 13, QFont::DemiBold));
    QLabel *command = secondary(row.command, 11, true);
    command->setToolTip(QString::fromStdString(row.command + "\n" + row.cwd));
    command->setMinimumWidth(0);
    command->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    serviceLines->addWidget(command);

    auto *who = new QWidget(cells);
    who->setObjectName(QStringLiteral("who:") + tag);
    auto *whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(6);
    whoRow->addWidget(new ProjectDot(projectDot, who), 0, Qt::AlignVCenter);
    auto *whoLines = new QVBoxLayout;
    whoLines->setSpacing(1);
    whoLines->addWidget(primary(row.who, 13));
    if (!row.role.empty())
        whoLines->addWidget(secondary(row.role, 11));
    whoRow->addLayout(whoLines, 1);

    QLabel *ports = primary(row.ports, 12, QFont::Normal, true);
    ports->setParent(cells);
    ports->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QLabel *url = primary("", 12);
    url->setParent(cells);
    url->setObjectName(QStringLiteral("url:") + tag);
    if (const std::optional<Link> target = link(row)) {
        url->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                         .arg(target->url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                              LifecycleStyle::link.in(palette()).name(), target->label.toHtmlEscaped()));
        drawAsOwnMarkup(*url);
        url->setOpenExternalLinks(false);
        const QUrl address = target->url;
        QObject::connect(url, &QLabel::linkActivated, url, [address] { openOnDesktopOrAlert(address); });
    }

    QLabel *uptimeCell = secondary(uptime(row.startedAt, now), 12);
    uptimeCell->setParent(cells);
    uptimeCell->setObjectName(QStringLiteral("uptime:") + tag);

    QLabel *env = secondary(row.environmentIndex ? std::to_string(*row.environmentIndex) : "", 12, true);
    env->setParent(cells);

    auto *actions = new QWidget(cells);
    actions->setObjectName(QStringLiteral("actions:") + tag);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    if (row.source == ServiceRow::Source::environment) {
        actionRow->addWidget(secondary("Stops with its worktree", 11));
    } else {
        auto *stop = new QPushButton(QStringLiteral("Stop"), actions);
        stop->setObjectName(QStringLiteral("stop"));
        stop->setEnabled(row.stoppable);
        stop->setToolTip(QString::fromUtf8(row.stoppable ? stopHelp : noStopHelp));
        QObject::connect(stop, &QPushButton::clicked, this, [this, row] {
            if (m_actions.stop)
                m_actions.stop(row);
        });
        actionRow->addWidget(stop);
    }
    if (row.logPath && m_actions.logOffered && m_actions.logOffered(row)) {
        auto *log = new QPushButton(QStringLiteral("Open log"), actions);
        log->setObjectName(QStringLiteral("openLog"));
        QObject::connect(log, &QPushButton::clicked, this, [this, row] {
            if (m_actions.openLog)
                m_actions.openLog(row);
        });
        actionRow->addWidget(log);
    }
    actionRow->addStretch(1);
    // The holder only gathers the cells; the table lays them out.
    std::vector<QWidget *> parts;
    for (QWidget *part : cells->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        part->setParent(nullptr);
        parts.push_back(part);
    }
    delete cells;
    return parts;
}

std::optional<ServicesSection::Link> ServicesSection::link(const ServiceRow &row)
{
    if (row.url && !row.url->empty()) {
        // An agent registered the address: it opens only through the
        // schemes every other link of the agents' text is held to.
        const QUrl address(QString::fromStdString(*row.url), QUrl::StrictMode);
        if (isOpenableLink(address))
            return Link{QString::fromStdString(*row.url), address};
    }
    const std::vector<std::int64_t> ports = Service::portNumbers(row.ports);
    if (ports.empty())
        return std::nullopt;
    const QString port = QString::number(ports.front());
    const QUrl address(QStringLiteral("http://localhost:") + port, QUrl::StrictMode);
    if (!address.isValid())
        return std::nullopt;
    return Link{QStringLiteral("localhost:") + port, address};
}

std::string ServicesSection::uptime(std::optional<Date> startedAt, Date now)
{
    if (!startedAt)
        return {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *startedAt).count();
    if (seconds < 3600)
        return std::to_string(std::max<std::int64_t>(seconds, 0) / 60) + "m";
    if (seconds < 86400)
        return std::to_string(seconds / 3600) + "h";
    return std::to_string(seconds / 86400) + "d";
}

std::optional<std::string> serviceLogRefusal(const fs::path &log, const std::vector<fs::path> &folders)
{
    std::error_code error;
    const fs::path file = fs::canonical(log, error);
    if (error)
        return "The log " + log.string() + " is not there.";
    if (!fs::is_regular_file(file, error))
        return "The log " + log.string() + " is not a plain file.";
    for (const fs::path &folder : folders) {
        const fs::path resolved = fs::canonical(folder, error);
        if (error)
            continue;
        const auto [folderEnd, fileAt] = std::mismatch(resolved.begin(), resolved.end(), file.begin(), file.end());
        if (folderEnd == resolved.end() && fileAt != file.end())
            return std::nullopt;
    }
    return "The log " + log.string() + " is not in this project, its environments or its logs folder.";
}

} // namespace quorl

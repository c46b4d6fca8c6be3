#include "shell/launcher/recent_projects_view.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/project_palette.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

constexpr int columnMargin = 45;
constexpr int recentRowSpacing = 4;
constexpr int buttonHeight = 48;
constexpr int cornerRadius = 12;
constexpr double highlightRadius = 10;
constexpr int recentRowInsetX = 14;
constexpr int recentRowInsetY = 10;
constexpr int recentSwatchSide = 16;
constexpr int swatchGap = 12;
constexpr int lineGap = 3;
constexpr double hoveredOpacity = 0.65;

// The platform's red and its secondary text, as the desktop draws them.
constexpr ThemeColour problemRed = QuorlTheme::adaptive("#ff3b30", "#ff453a");
constexpr ThemeColour secondary = {0x80000000u, 0x8cffffffu};

QFont nameFont() { return QuorlTheme::font(19); }
QFont pathFont() { return QuorlTheme::font(11, QFont::Normal, true); }
QFont noteFont() { return QuorlTheme::font(12); }

int lineHeight(const QFont &font)
{
    return int(std::ceil(QFontMetricsF(font).height()));
}

// The launcher's two buttons: a symbol and a label centred on a rounded
// rectangle the column's width. The open button is filled; the create
// button is only outlined, so opening stays the first choice.
class RecentProjectsButton final : public QPushButton {
public:
    enum class Style { filled, outlined };

    RecentProjectsButton(const QString &text, QString symbol, Style style, QWidget *parent)
        : QPushButton(text, parent), m_symbol(std::move(symbol)), m_style(style)
    {
        setFont(QuorlTheme::font(20, QFont::Medium));
        setFixedHeight(buttonHeight);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink;
        if (m_style == Style::filled) {
            QColor fill = QuorlTheme::user.in(palette());
            if (isDown())
                fill = fill.lighter(130);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
            ink = QuorlTheme::onUser.in(palette());
        } else {
            // Inside the button, so the whole line shows.
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
            const QColor border = QuorlTheme::border.in(palette());
            if (isDown())
                painter.fillPath(outline, border);
            painter.setPen(QPen(border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(outline);
            ink = QuorlTheme::ink.in(palette());
        }
        const QFontMetricsF metrics(font());
        const double symbol = metrics.height() * 0.9;
        const double gap = 8;
        const double textWidth = metrics.horizontalAdvance(text());
        const double left = (width() - symbol - gap - textWidth) / 2;
        const QImage mark = drawSymbol(m_symbol, symbol, ink, devicePixelRatioF());
        painter.drawImage(QRectF(left, (height() - symbol) / 2, symbol, symbol), mark);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRectF(left + symbol + gap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }

private:
    QString m_symbol;
    Style m_style;
};

// The launcher's ground, in the card colour of the appearance it is drawn in.
class CardCanvas final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QuorlTheme::card.in(palette())); }
};

} // namespace

RecentProjectsView::RecentProjectsView(AppModel &model, QWidget *parent) : QScrollArea(parent), m_model(&model)
{
    setObjectName(QStringLiteral("recentProjects"));
    setFrameShape(QFrame::NoFrame);
    passTabThrough(*this, QStringLiteral("Recent projects"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // The column stands centred in an area at least as tall as the view,
    // so a short column sits in the middle and a long one scrolls.
    auto *canvas = new CardCanvas;
    auto *outer = new QVBoxLayout(canvas);
    outer->setContentsMargins(0, columnMargin, 0, columnMargin);
    outer->setSpacing(0);
    outer->addStretch(1);
    auto *across = new QHBoxLayout;
    across->setContentsMargins(0, 0, 0, 0);
    across->addStretch(1);
    m_column = new QWidget(canvas);
    m_column->setObjectName(QStringLiteral("launcherColumn"));
    m_rows = new QVBoxLayout(m_column);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    across->addWidget(m_column);
    across->addStretch(1);
    outer->addLayout(across);
    outer->addStretch(1);
    setWidget(canvas);
    rebuild();
    refreshAfterChanges(model, *this, [this] { rebuild(); });
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && isVisible() && m_model)
                m_model->refreshRecentProjects();
        });
}

int RecentProjectsView::columnWidth(int width)
{
    return std::min(std::max(width - 64, 280), 420);
}

std::optional<std::string> RecentProjectsView::problem(const AppModel &model)
{
    if (const auto &recent = model.shared().recentProjectsIssue())
        return recent;
    if (model.issue())
        return model.issue();
    // Before any project window is open, the launcher is where the start-up
    // problems can be read.
    const std::vector<std::string> &problems = model.shared().startUpProblems();
    if (problems.empty())
        return std::nullopt;
    std::string joined;
    for (const std::string &sentence : problems)
        joined += (joined.empty() ? "" : "\n") + sentence;
    return joined;
}

void RecentProjectsView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_model)
        m_model->refreshRecentProjects();
    place();
}

void RecentProjectsView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    place();
}

void RecentProjectsView::rebuild()
{
    emptyLayout(*m_rows);
    if (!m_model)
        return;
    auto *column = m_rows;
    const auto add = [&](QWidget *widget, int above, Qt::Alignment alignment = Qt::AlignHCenter) {
        widget->setParent(m_column);
        if (above > 0)
            column->addSpacing(above);
        column->addWidget(widget, 0, alignment);
    };
    auto *icon = new SymbolView(QStringLiteral("folder"), 54,
                                {(QuorlTheme::muted.light & 0x00ffffffu) | 0x66000000u,
                                 (QuorlTheme::muted.dark & 0x00ffffffu) | 0x66000000u},
                                m_column);
    icon->setObjectName(QStringLiteral("launcherIcon"));
    add(icon, 0);
    auto *title = new ThemedLabel(tr("Open a Project"), QuorlTheme::ink, QuorlTheme::font(26, QFont::DemiBold), m_column);
    title->setObjectName(QStringLiteral("launcherTitle"));
    add(title, 28);
    auto *subtitle = new ThemedLabel(tr("Select a project directory to get started"), QuorlTheme::muted,
                                     QuorlTheme::font(18), m_column);
    subtitle->setObjectName(QStringLiteral("launcherSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignHCenter);
    add(subtitle, 8, {});
    auto *open =
        new RecentProjectsButton(tr("Open Project"), QStringLiteral("folder"), RecentProjectsButton::Style::filled, m_column);
    open->setObjectName(QStringLiteral("recent-projects-open"));
    setAssistiveName(*open, open->text());
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->chooseProject();
    });
    add(open, 25, {});
    auto *create = new RecentProjectsButton(tr("Create Project"), QStringLiteral("folder.badge.plus"),
                                        RecentProjectsButton::Style::outlined, m_column);
    create->setObjectName(QStringLiteral("recent-projects-create"));
    setAssistiveName(*create, QStringLiteral("recent-projects-create"));
    connect(create, &QPushButton::clicked, this, [this] {
        // Runs to its end on its own; the launcher wants no answer.
        if (m_model) {
            [[maybe_unused]] auto creating = m_model->createProject();
        }
    });
    add(create, 10, {});

    const auto &recent = m_model->shared().recentProjects();
    if (!recent.empty()) {
        auto *header = new ThemedLabel(tr("Recent projects"), QuorlTheme::muted, QuorlTheme::font(15), m_column);
        header->setObjectName(QStringLiteral("recentHeader"));
        add(header, 38, Qt::AlignLeft);
        column->addSpacing(14);
        const std::size_t shown = std::min<std::size_t>(recent.size(), shownRows);
        for (std::size_t index = 0; index < shown; ++index) {
            auto *row = new RecentProjectRow(recent[index], m_column);
            const std::string path = recent[index].path;
            connect(row, &QAbstractButton::clicked, this, [this, path] {
                if (m_model)
                    m_model->openProject(std::filesystem::path(path));
            });
            add(row, index == 0 ? 0 : recentRowSpacing, {});
        }
    }
    if (const auto sentence = problem(*m_model)) {
        auto *line = new ThemedLabel(QString::fromStdString(*sentence), problemRed, QuorlTheme::font(14), m_column);
        line->setObjectName(QStringLiteral("launcherProblem"));
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignHCenter);
        add(line, 16, {});
    }
    place();
}

void RecentProjectsView::place()
{
    m_column->setFixedWidth(columnWidth(viewport()->width()));
}

ProjectSwatch::ProjectSwatch(std::optional<std::string> hex, QWidget *parent)
    : QWidget(parent), m_colour(colour(hex))
{
    setFixedSize(recentSwatchSide, recentSwatchSide);
}

std::optional<QColor> ProjectSwatch::colour(const std::optional<std::string> &hex)
{
    return colourOfHex(hex);
}

void ProjectSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_colour) {
        painter.drawImage(QRectF(rect()), drawSymbol(QStringLiteral("folder"), recentSwatchSide,
                                                     QuorlTheme::muted.in(palette()), devicePixelRatioF()));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(*m_colour);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
}

RecentProjectRow::RecentProjectRow(const RecentProject &entry, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("recentProjectRow"));
    setText(QString::fromStdString(entry.name));
    setToolTip(QString::fromStdString(entry.path));
    setAssistiveName(*this, QString::fromStdString(entry.name + ", " + entry.path
                                             + (entry.available ? "" : ", folder unavailable")));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *swatch = new ProjectSwatch(entry.colorHex, this);
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("path", QString::fromStdString(entry.path));
    setProperty("available", entry.available);
}

double RecentProjectRow::highlight() const
{
    if (isDown())
        return 1.0;
    return m_hovered ? hoveredOpacity : 0.0;
}

QSize RecentProjectRow::sizeHint() const
{
    int height = lineHeight(nameFont()) + lineGap + lineHeight(pathFont());
    if (!property("available").toBool())
        height += lineGap + lineHeight(noteFont());
    return {280, height + 2 * recentRowInsetY};
}

void RecentProjectRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const double opacity = highlight(); opacity > 0) {
        QColor fill = QuorlTheme::code.in(palette());
        fill.setAlphaF(float(fill.alphaF() * opacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), highlightRadius, highlightRadius);
    }
    if (auto *swatch = findChild<ProjectSwatch *>())
        swatch->move(recentRowInsetX, (height() - recentSwatchSide) / 2);
    const int left = recentRowInsetX + recentSwatchSide + swatchGap;
    const int textWidth = std::max(0, width() - left - recentRowInsetX);
    int top = recentRowInsetY;
    // The block of lines is centred beside the swatch.
    top = (height() - (sizeHint().height() - 2 * recentRowInsetY)) / 2;
    const auto line = [&](const QString &text, const QFont &font, const QColor &colour, Qt::TextElideMode mode) {
        painter.setFont(font);
        painter.setPen(colour);
        const int tall = lineHeight(font);
        painter.drawText(QRect(left, top, textWidth, tall), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(text, mode, textWidth));
        top += tall + lineGap;
    };
    line(text(), nameFont(), QuorlTheme::ink.in(palette()), Qt::ElideRight);
    line(property("path").toString(), pathFont(), QuorlTheme::muted.in(palette()), Qt::ElideMiddle);
    if (!property("available").toBool())
        line(tr("Folder unavailable"), noteFont(), secondary.in(palette()), Qt::ElideRight);
}

void RecentProjectRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecentProjectRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorl

#include "lifecycle/pages/home/home_sections.h"

#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/where_to_look_card.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/place_line.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/face_button.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

using HomePressable = FaceButton;

ThemedLabel *homeMutedLine(const QString &text, const QString &name)
{
    auto *line = new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
    line->setObjectName(name);
    return line;
}

QString homeRawValue(GoingOn::State state)
{
    const std::string_view raw = GoingOn::rawValue(state);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

QString homeNames(const std::vector<std::string> &names)
{
    QStringList parts;
    for (const std::string &name : names)
        parts << QString::fromStdString(name);
    return parts.join(QStringLiteral(" \u00b7 "));
}

QWidget *homeWhere(const NeedsYouRow &row, ShowOpener *opener, BrowserCatalog *catalog)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QString surface = QString::fromStdString(row.surface.value_or(std::string()));
    std::optional<QString> symbol;
    if (row.surfaceKind)
        symbol = WhereToLookCard::kindSymbol(*row.surfaceKind);
    auto *secondary = new TableSecondary(surface, symbol);
    secondary->setToolTip(surface);
    column->addWidget(secondary);
    if (row.place && opener && catalog)
        column->addWidget(new PlaceLine(*row.place, 13.2, *opener, *catalog));
    return cell;
}

} // namespace

HomeSection::HomeSection(const QString &symbol, const QString &title, const std::optional<QString> &count,
                         QWidget *action, QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(qRound(spacing));
    auto *header = new QHBoxLayout;
    header->setSpacing(qRound(headerSpacing));
    header->addWidget(new SymbolView(symbol, 13, LifecycleStyle::mutedForeground));
    auto *heading = new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(16.8, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("homeSectionTitle"));
    header->addWidget(heading);
    if (count) {
        auto *counted = new ThemedLabel(*count, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
        counted->setObjectName(QStringLiteral("homeSectionCount"));
        header->addWidget(counted);
    }
    header->addStretch(1);
    if (action)
        header->addWidget(action);
    column->addLayout(header);
    column->addWidget(content);
}

namespace HomeSections {

QWidget *headerAction(const QString &title, const QString &help, std::function<void()> action)
{
    auto *face = new QWidget;
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView(QStringLiteral("arrow.up.right.square"), 11, LifecycleStyle::foreground));
    row->addWidget(new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(11)));
    auto *button = new HomePressable(face);
    button->setToolTip(help);
    setAssistiveName(*button, title);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QWidget *goingOn(const std::vector<GoingOn> &entries, std::function<void(GoingOn::State)> open)
{
    if (entries.empty())
        return homeMutedLine(QStringLiteral("Nothing running"), QStringLiteral("goingOnEmpty"));
    auto *pills = new QWidget;
    pills->setObjectName(QStringLiteral("goingOn"));
    auto *flow = new WorkspaceFlowLayout(9.6, pills);
    for (const GoingOn &entry : entries) {
        auto *button = new HomePressable(
            new StatusPill(QString::fromStdString(entry.label()), StatusTone::working, true));
        button->setObjectName(QStringLiteral("goingOn-") + homeRawValue(entry.state));
        button->setToolTip(homeNames(entry.names));
        setAssistiveName(*button, QString::fromStdString(entry.label()));
        QObject::connect(button, &QAbstractButton::clicked, button, [open, state = entry.state] { open(state); });
        flow->addWidget(button);
    }
    return pills;
}

QWidget *needsYou(const std::vector<NeedsYouRow> &rows, std::function<void(const NeedsYouRow &)> open,
                  ShowOpener *opener, BrowserCatalog *catalog)
{
    if (rows.empty())
        return homeMutedLine(QStringLiteral("None"), QStringLiteral("needsYouEmpty"));
    const auto leading = Qt::AlignLeft | Qt::AlignVCenter;
    auto *table = new LifecycleTable(
        {{QStringLiteral("Input"), leading, false}, {QStringLiteral("What"), leading, true},
         {QStringLiteral("Where"), leading, false}},
        true);
    table->setObjectName(QStringLiteral("needsYou"));
    LifecycleTable::Rows tableRows;
    tableRows.count = static_cast<int>(rows.size());
    tableRows.id = [rows](int row) { return rows[std::size_t(row)].id.toString(); };
    tableRows.cells = [rows, opener, catalog](int index) {
        const NeedsYouRow &row = rows[std::size_t(index)];
        auto *what = new ThemedLabel(QString::fromStdString(row.what), LifecycleStyle::foreground,
                                     QuorlTheme::font(15.6, QFont::Medium));
        what->setWordWrap(true);
        what->setMaximumHeight(QFontMetrics(what->font()).lineSpacing() * 2);
        return std::vector<QWidget *>{
            new InputChip(row.kind, std::nullopt, false, std::nullopt, row.soon, std::nullopt),
            what,
            homeWhere(row, opener, catalog),
        };
    };
    tableRows.select = [rows, open = std::move(open)](int row) { open(rows[std::size_t(row)]); };
    table->setRows(std::move(tableRows));
    return table;
}

} // namespace HomeSections

} // namespace quorl

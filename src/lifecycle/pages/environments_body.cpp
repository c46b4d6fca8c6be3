#include "lifecycle/pages/environments_body.h"

#include "lifecycle/pages/environments_parts.h"
#include "lifecycle/views/bars/disk_bar.h"
#include "lifecycle/views/lifecycle_table.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/facts.h"
#include "widgets/text/lifecycle_fact.h"
#include "widgets/text/themed_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr double bodyMaxWidth = 1075.2;
constexpr double bodyLabelWidth = 115.2;

// A section's place in the column: hidden while it shows nothing, so it
// takes no gap. Its content keeps to the leading edge, up to its own
// greatest width.
QWidget *bodySlot(QWidget *parent)
{
    auto *slot = new QWidget(parent);
    auto *row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    slot->hide();
    return slot;
}

void bodyFill(QWidget &slot, QWidget *content)
{
    auto &row = static_cast<QHBoxLayout &>(*slot.layout());
    emptyLayout(row);
    if (content) {
        row.addWidget(content, 1);
        row.addStretch(0);
    }
    slot.setVisible(content != nullptr);
}

QPushButton *bodyButton(const QString &title, bool good, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::regular, good))->apply(*button);
    return button;
}

} // namespace

EnvironmentsBody::EnvironmentsBody(EnvironmentsWindowActions actions, QTimeZone zone, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_zone(std::move(zone)),
      m_rows(std::make_shared<std::vector<EnvironmentsSnapshot::Row>>())
{
    setObjectName(QStringLiteral("environmentsBody"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *document = new LifecycleParts::Document(QStringLiteral("Environments"), 24, this);
    document->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(document);
    m_column = &document->column();
    QWidget *content = document->widget();

    m_message = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(14.4), content);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->hide();
    m_column->addWidget(m_message);
    m_figures = bodySlot(content);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_column->addWidget(m_figures);
    m_table = EnvironmentsParts::environmentTable(content);
    m_column->addWidget(m_table);
    m_disk = bodySlot(content);
    m_disk->setObjectName(QStringLiteral("disk"));
    m_column->addWidget(m_disk);
    m_commands = bodySlot(content);
    m_commands->setObjectName(QStringLiteral("commands"));
    m_column->addWidget(m_commands);
}

EnvironmentsBody::~EnvironmentsBody() = default;

void EnvironmentsBody::present(const EnvironmentsWindowState &state)
{
    if (!state.snapshot)
        return;
    const EnvironmentsSnapshot &snapshot = *state.snapshot;
    m_message->setText(QString::fromStdString(state.error.value_or("")));
    m_message->setVisible(state.error.has_value());
    if (!m_shown || !m_shown->snapshot || m_shown->snapshot->count != snapshot.count ||
        m_shown->snapshot->disposableKB != snapshot.disposableKB || m_shown->snapshot->averageKB != snapshot.averageKB ||
        m_shown->snapshot->freeSpaceKB != snapshot.freeSpaceKB || m_shown->snapshot->floorGB != snapshot.floorGB ||
        m_shown->snapshot->room != snapshot.room)
        presentFigures(snapshot);
    if (!m_shown || !m_shown->snapshot || m_shown->snapshot->rows != snapshot.rows)
        presentRows(snapshot);
    if (!m_shown || m_shown->disk != state.disk || m_shown->measuring != state.measuring)
        presentDisk(state);
    presentCommands(state);
    m_shown = state;
}

void EnvironmentsBody::presentFigures(const EnvironmentsSnapshot &snapshot)
{
    auto *row = new QWidget;
    row->setMaximumWidth(px(bodyMaxWidth));
    auto *boxes = new QHBoxLayout(row);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(px(14.4));
    for (const EnvironmentsParts::Figure &figure : EnvironmentsParts::figures(snapshot))
        boxes->addWidget(new EnvironmentsParts::FigureBox(figure, row), 1, Qt::AlignVCenter);
    bodyFill(*m_figures, row);
}

void EnvironmentsBody::presentRows(const EnvironmentsSnapshot &snapshot)
{
    *m_rows = snapshot.rows;
    LifecycleTable::Rows rows;
    rows.count = int(m_rows->size());
    const auto shared = m_rows;
    rows.id = [shared](int row) { return (*shared)[std::size_t(row)].id.toString(QUuid::WithoutBraces); };
    rows.cells = [shared](int row) { return EnvironmentsParts::rowCells((*shared)[std::size_t(row)]); };
    rows.muted = [shared](int row) { return (*shared)[std::size_t(row)].checkout; };
    rows.select = [shared, open = m_actions.open](int row) {
        const std::optional<WorkspaceSection> &page = (*shared)[std::size_t(row)].page;
        if (page && open)
            open(*page);
    };
    m_table->setRows(std::move(rows));
}

void EnvironmentsBody::presentDisk(const EnvironmentsWindowState &state)
{
    if (state.disk) {
        auto *block = new LifecycleParts::Block(EnvironmentsParts::diskLabel(*state.disk));
        block->setMaximumWidth(px(bodyMaxWidth));
        block->column().addWidget(new DiskBar(*state.disk, block));
        bodyFill(*m_disk, block);
    } else if (state.measuring) {
        auto *measuring = new ThemedLabel(QString::fromUtf8(measuringText), LifecycleStyle::mutedForeground,
                                          QuorlTheme::font(14.4));
        measuring->setObjectName(QStringLiteral("measuring"));
        bodyFill(*m_disk, measuring);
    } else {
        bodyFill(*m_disk, nullptr);
    }
}

void EnvironmentsBody::presentCommands(const EnvironmentsWindowState &state)
{
    const bool wasEditing = m_shown && m_shown->editing;
    if (state.editing) {
        // What is typed lives in the fields; the model only hears of it.
        if (!wasEditing || !m_setup) {
            m_editing = state.editing;
            m_edit = nullptr;
            fillCommands(editor(*state.editing));
        }
        return;
    }
    const EnvironmentsSnapshot &snapshot = *state.snapshot;
    if (!wasEditing && m_edit && m_shown && m_shown->snapshot && m_shown->snapshot->setup == snapshot.setup &&
        m_shown->snapshot->stop == snapshot.stop && m_shown->snapshot->provenAt == snapshot.provenAt)
        return;
    m_editing.reset();
    m_setup = m_stop = nullptr;
    m_save = m_cancel = nullptr;
    fillCommands(commandsRow(snapshot));
}

void EnvironmentsBody::fillCommands(QWidget *content)
{
    // "Edit", "Cancel" and "Save" put the other row in place of the one
    // pressed: the control at the pressed one's place takes the focus, or
    // the window would be left on nothing and the next Tab would start
    // again at its first control.
    redrawKeepingFocus(*m_commands, [&] { bodyFill(*m_commands, content); });
}

QWidget *EnvironmentsBody::commandsRow(const EnvironmentsSnapshot &snapshot)
{
    auto *row = new QWidget;
    row->setMaximumWidth(px(bodyMaxWidth));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(14.4));
    auto *facts = new LifecycleParts::Facts(EnvironmentsParts::commandFacts(snapshot, m_zone), bodyLabelWidth, row);
    facts->setObjectName(QStringLiteral("facts"));
    line->addWidget(facts, 1, Qt::AlignTop);
    m_edit = bodyButton(QStringLiteral("Edit"), false, row);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setToolTip(QString::fromUtf8(editHelp));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_actions.edit)
            m_actions.edit();
    });
    line->addWidget(m_edit, 0, Qt::AlignTop);
    return row;
}

QWidget *EnvironmentsBody::editor(const ProjectQueueSettings &editing)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("editor"));
    grid->setMaximumWidth(px(bodyLabelWidth + 14.4 + 576));
    grid->setFont(QuorlTheme::font(14.4));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(px(14.4));
    cells->setVerticalSpacing(px(9.6));
    const auto label = [grid](const char *text) {
        auto *made = new ThemedLabel(QString::fromUtf8(text), LifecycleStyle::mutedForeground, QuorlTheme::font(14.4),
                                     grid);
        made->setFixedWidth(px(bodyLabelWidth));
        return made;
    };
    m_setup = commandField(editing.setupCommand, grid);
    m_setup->setObjectName(QStringLiteral("setupCommand"));
    setAssistiveName(*m_setup, QStringLiteral("Setup"));
    m_stop = commandField(editing.stopCommand, grid);
    m_stop->setObjectName(QStringLiteral("stopCommand"));
    setAssistiveName(*m_stop, QStringLiteral("Stop"));
    cells->addWidget(label("Setup"), 0, 0, Qt::AlignLeft | Qt::AlignBaseline);
    cells->addWidget(m_setup, 0, 1, Qt::AlignBaseline);
    cells->addWidget(label("Stop"), 1, 0, Qt::AlignLeft | Qt::AlignBaseline);
    cells->addWidget(m_stop, 1, 1, Qt::AlignBaseline);
    auto *buttons = new QWidget(grid);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(9.6));
    m_save = bodyButton(QStringLiteral("Save"), true, buttons);
    m_save->setObjectName(QStringLiteral("save"));
    m_cancel = bodyButton(QStringLiteral("Cancel"), false, buttons);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    row->addWidget(m_save);
    row->addWidget(m_cancel);
    row->addStretch(1);
    cells->addWidget(buttons, 2, 1, Qt::AlignLeft);
    cells->setColumnStretch(1, 1);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_actions.save)
            m_actions.save();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_actions.cancel)
            m_actions.cancel();
    });
    return grid;
}

QLineEdit *EnvironmentsBody::commandField(const std::optional<std::string> &command, QWidget *parent)
{
    auto *field = new QLineEdit(QString::fromStdString(command.value_or("")), parent);
    field->setFont(QuorlTheme::font(12, QFont::Normal, true));
    field->setPlaceholderText(QString::fromUtf8(placeholder));
    field->setMaximumWidth(px(576));
    connect(field, &QLineEdit::textEdited, this, [this] { typed(); });
    return field;
}

void EnvironmentsBody::typed()
{
    if (!m_editing || !m_setup || !m_stop)
        return;
    // An empty field is no command; nothing else is checked or trimmed.
    const QString setup = m_setup->text();
    const QString stop = m_stop->text();
    m_editing->setupCommand = setup.isEmpty() ? std::nullopt : std::optional(setup.toStdString());
    m_editing->stopCommand = stop.isEmpty() ? std::nullopt : std::optional(stop.toStdString());
    if (m_actions.setEditing)
        m_actions.setEditing(*m_editing);
}

} // namespace quorl

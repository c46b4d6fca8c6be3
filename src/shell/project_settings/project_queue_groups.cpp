#include "shell/project_settings/project_queue_groups.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/settings_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

namespace quorl {

namespace fs = std::filesystem;

namespace {

QLineEdit *queueField(const QString &name, const QString &placeholder, int width, const QFont &font)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(width);
    field->setFont(font);
    return field;
}

// Digits of one width, so numbers and times line up: the monospaced
// face, since the proportional one has no tabular figures to switch on.
QFont queueDigitsFont()
{
    return QuorlTheme::font(13, QFont::Normal, true);
}

QLabel *queueReadOnlyLine()
{
    auto *line = new QLabel(QStringLiteral("The worktree folder, the disk floor and the start time cannot be "
                                           "changed while the project's settings file cannot be read."));
    line->setObjectName(QStringLiteral("queueReadOnly"));
    line->setFont(QuorlTheme::font(12));
    line->setWordWrap(true);
    line->hide();
    return line;
}

std::optional<std::string> queueTextValue(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toStdString();
}

} // namespace

ProjectQueueGroups::ProjectQueueGroups(fs::path home, QWidget *parent)
    : QWidget(parent), m_home(std::move(home)), m_folder(new SettingsValue(QString())),
      m_branch(new SettingsValue(QString())),
      m_worktrees(queueField(QStringLiteral("worktreeDirectory"), QStringLiteral("beside the project"), 260,
                             QuorlTheme::font(12, QFont::Normal, true))),
      m_diskFloor(queueField(QStringLiteral("diskFloor"), QStringLiteral("\u2014"), 72, queueDigitsFont())),
      m_tonight(queueField(QStringLiteral("tonight"), QStringLiteral("HH:mm"), 72, queueDigitsFont())),
      m_readOnly(queueReadOnlyLine())
{
    setObjectName(QStringLiteral("projectQueueGroups"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);

    auto *checkout = new SettingsGroup(QStringLiteral("Checkout"),
                                       QStringLiteral("The project's own checkout and the branch it is on."),
                                       std::nullopt, this);
    m_folder->setObjectName(QStringLiteral("checkoutFolder"));
    for (QLabel *label : m_folder->findChildren<QLabel *>()) {
        label->setFont(QuorlTheme::font(12, QFont::Normal, true));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    checkout->addRow(new SettingsRow(QStringLiteral("Folder"), m_folder));
    checkout->addRow(new SettingsRow(QStringLiteral("Branch"), m_branch));
    column->addWidget(checkout);
    column->addWidget(m_readOnly);

    auto *worktrees = new SettingsGroup(
        QStringLiteral("Worktrees"),
        QStringLiteral("Each running story works in a worktree of its own. Quorl runs as many as the free disk above "
                       "the floor allows; to run fewer, hold stories or restructure the epic. A field saves when you "
                       "leave it or press Return."),
        std::nullopt, this);
    worktrees->addRow(new SettingsRow(QStringLiteral("Worktrees in"), m_worktrees));
    m_diskFloor->setAlignment(Qt::AlignRight);
    auto *floor = new QWidget;
    auto *floorLine = new QHBoxLayout(floor);
    floorLine->setContentsMargins(0, 0, 0, 0);
    floorLine->setSpacing(6);
    floorLine->addWidget(m_diskFloor, 0, Qt::AlignVCenter);
    auto *gigabytes = new QLabel(QStringLiteral("GB"));
    floorLine->addWidget(gigabytes, 0, Qt::AlignVCenter);
    m_secondary.append(gigabytes);
    worktrees->addRow(new SettingsRow(QStringLiteral("Disk floor"), floor));
    column->addWidget(worktrees);

    auto *tonight = new SettingsGroup(
        QStringLiteral("Tonight"),
        QStringLiteral("Stories approved for tonight start at this time; left empty, they wait for you."),
        std::nullopt, this);
    m_tonight->setAlignment(Qt::AlignRight);
    auto *start = new QWidget;
    auto *startLine = new QHBoxLayout(start);
    startLine->setContentsMargins(0, 0, 0, 0);
    startLine->setSpacing(6);
    startLine->addWidget(m_tonight, 0, Qt::AlignVCenter);
    auto *local = new QLabel(QStringLiteral("local time"));
    startLine->addWidget(local, 0, Qt::AlignVCenter);
    m_secondary.append(local);
    tonight->addRow(new SettingsRow(QStringLiteral("Start at"), start));
    column->addWidget(tonight);

    connect(m_worktrees, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_draft.worktreeDirectory = queueTextValue(text); });
    connect(m_tonight, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_draft.tonightAt = queueTextValue(text); });
    connect(m_diskFloor, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.diskFloorGB = filteredNumber(text);
        // The field always shows the draft's number, never the keystrokes.
        m_diskFloor->setText(m_draft.diskFloorGB ? QString::number(*m_draft.diskFloorGB) : QString());
    });
    for (QLineEdit *field : {m_worktrees, m_diskFloor, m_tonight}) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, &ProjectQueueGroups::saveRequested);
    }
    recolour();
}

ProjectQueueGroups::~ProjectQueueGroups()
{
    // Closing takes the focus away, which is no reason to save.
    for (QLineEdit *field : {m_worktrees, m_diskFloor, m_tonight})
        field->removeEventFilter(this);
}

void ProjectQueueGroups::present(const std::optional<fs::path> &project, const ProjectQueueSettings &draft,
                                 const std::optional<std::string> &branch, const std::optional<QString> &readOnly)
{
    m_draft = draft;
    m_folder->setText(shownFolder(project, m_home));
    m_branch->setText(branch ? QString::fromStdString(*branch) : QStringLiteral("\u2014"));
    for (QLineEdit *field : {m_worktrees, m_diskFloor, m_tonight}) {
        field->setReadOnly(readOnly.has_value());
        field->setToolTip(readOnly.value_or(QString()));
    }
    m_readOnly->setVisible(readOnly.has_value());
    showDraft();
}

ProjectQueueSettings ProjectQueueGroups::keepingTyped(ProjectQueueSettings read,
                                                      const ProjectQueueSettings &before) const
{
    if (m_worktrees->hasFocus() && m_draft.worktreeDirectory != before.worktreeDirectory)
        read.worktreeDirectory = m_draft.worktreeDirectory;
    if (m_diskFloor->hasFocus() && m_draft.diskFloorGB != before.diskFloorGB)
        read.diskFloorGB = m_draft.diskFloorGB;
    if (m_tonight->hasFocus() && m_draft.tonightAt != before.tonightAt)
        read.tonightAt = m_draft.tonightAt;
    return read;
}

void ProjectQueueGroups::showDraft()
{
    // A field being typed in keeps its text; the others follow the draft.
    if (!m_worktrees->hasFocus())
        m_worktrees->setText(QString::fromStdString(m_draft.worktreeDirectory.value_or("")));
    m_diskFloor->setText(m_draft.diskFloorGB ? QString::number(*m_draft.diskFloorGB) : QString());
    if (!m_tonight->hasFocus())
        m_tonight->setText(QString::fromStdString(m_draft.tonightAt.value_or("")));
}

QLineEdit *ProjectQueueGroups::field(Field field) const
{
    switch (field) {
    case Field::worktreeDirectory:
        return m_worktrees;
    case Field::diskFloor:
        return m_diskFloor;
    case Field::tonight:
        return m_tonight;
    }
    return nullptr;
}

QString ProjectQueueGroups::branchText() const
{
    return m_branch->text();
}

QString ProjectQueueGroups::folderText() const
{
    return m_folder->text();
}

std::optional<std::int64_t> ProjectQueueGroups::filteredNumber(const QString &typed)
{
    std::string digits;
    bool foreignDigit = false;
    for (const char32_t character : typed.toUcs4()) {
        if (!QChar::isNumber(character))
            continue;
        if (character >= U'0' && character <= U'9')
            digits += static_cast<char>(character);
        else
            foreignDigit = true;
    }
    if (digits.empty() || foreignDigit)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char digit : digits) {
        const int next = digit - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - next) / 10)
            return std::nullopt;
        value = value * 10 + next;
    }
    return value;
}

QString ProjectQueueGroups::shownFolder(const std::optional<fs::path> &project, const fs::path &home)
{
    if (!project)
        return QString();
    QString path = QString::fromStdString(project->string());
    const QString homePath = QString::fromStdString(home.string());
    if (!homePath.isEmpty())
        path.replace(homePath, QStringLiteral("~"));
    return path;
}

bool ProjectQueueGroups::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut
        && (watched == m_worktrees || watched == m_diskFloor || watched == m_tonight))
        Q_EMIT saveRequested();
    return QWidget::eventFilter(watched, event);
}

void ProjectQueueGroups::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

void ProjectQueueGroups::recolour()
{
    for (QLabel *label : m_secondary) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, QuorlTheme::muted.in(palette()));
        label->setPalette(colours);
    }
    QPalette colours = m_readOnly->palette();
    colours.setColor(QPalette::WindowText, LifecycleStyle::destructive.in(palette()));
    m_readOnly->setPalette(colours);
}

} // namespace quorl

#include "shell/settings/settings_context.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/field_face.h"
#include "widgets/style/focus_place.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/settings_layout.h"
#include "widgets/buttons/button_looks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

const std::pair<CompactionMode, const char *> contextModes[] = {
    {CompactionMode::off, "Off"},
    {CompactionMode::atLimit, "At the limit"},
    {CompactionMode::atLimitAndWhenIdle, "At the limit and when idle"},
};

QWidget *contextStack(std::initializer_list<QWidget *> parts, int spacing = -1)
{
    auto *stack = new QWidget;
    auto *row = new QHBoxLayout(stack);
    row->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        row->setSpacing(spacing);
    for (QWidget *part : parts)
        row->addWidget(part, 0, Qt::AlignVCenter);
    return stack;
}

} // namespace

SettingsIntegerField::SettingsIntegerField(const QString &title, int width, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(title);
    setAssistiveName(*this, title);
    setFixedWidth(width);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<std::int64_t> value = number())
            Q_EMIT committed(*value);
        else
            setNumber(m_shown);
    });
}

std::optional<std::int64_t> SettingsIntegerField::number() const
{
    bool parsed = false;
    const QString typed = text().trimmed();
    const qlonglong value = QLocale().toLongLong(typed, &parsed);
    if (parsed)
        return value;
    // Digits typed without the locale's group separators read too.
    const qlonglong plain = typed.toLongLong(&parsed);
    return parsed ? std::optional<std::int64_t>(plain) : std::nullopt;
}

void SettingsIntegerField::setNumber(std::int64_t value)
{
    m_shown = value;
    setText(QLocale().toString(qlonglong(value)));
}

SettingsContext::SettingsContext(AppModel &root, QWidget *parent)
    : QWidget(parent), m_root(root), m_column(new QVBoxLayout(this)), m_mode(new QComboBox),
      m_tokenLimit(new SettingsIntegerField(QStringLiteral("Token limit"), 120)),
      m_turns(new SettingsIntegerField(QStringLiteral("Turns"), 60)),
      m_idleFloor(new SettingsIntegerField(QStringLiteral("Tokens"), 120)), m_addRow(new QWidget),
      m_newFamily(new QLineEdit), m_newLimit(new SettingsIntegerField(QStringLiteral("Tokens"), 120)),
      m_add(inVerdictLook(new QPushButton(QStringLiteral("Add"))))
{
    drawOnFieldFace(*m_mode);
    setObjectName(QStringLiteral("settingsContext"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(26);

    auto *compaction = new SettingsGroup(
        QStringLiteral("Compaction"),
        QStringLiteral("Quorl sends /compact at the next turn boundary once a conversation's context passes the token "
                       "limit, and, when idle, shortly before the prompt cache cools so the next turn starts from the "
                       "summary instead of resending the whole context. The provider's own auto-compaction is "
                       "separate."),
        std::nullopt, this);
    setAssistiveName(*m_mode, QStringLiteral("Compaction"));
    m_mode->setFixedWidth(240);
    for (const auto &[mode, title] : contextModes)
        m_mode->addItem(QString::fromLatin1(title), int(mode));
    compaction->addRow(new SettingsRow(QStringLiteral("Compact"), m_mode));
    compaction->addRow(new SettingsRow(QStringLiteral("Token limit"), m_tokenLimit));
    auto *turnsWord = new ThemedLabel(QStringLiteral("turns"), QuorlTheme::muted, QuorlTheme::font(13));
    compaction->addRow(new SettingsRow(QStringLiteral("Keep the last"), contextStack({m_turns, turnsWord}, 6)));
    m_idleFloor->setToolTip(QStringLiteral("When idle, Quorl compacts only a context above this many tokens"));
    compaction->addRow(new SettingsRow(QStringLiteral("Idle compaction floor"), m_idleFloor));
    m_column->addWidget(compaction);

    auto *addLine = new QHBoxLayout(m_addRow);
    addLine->setContentsMargins(0, 0, 0, 0);
    m_newFamily->setPlaceholderText(QStringLiteral("Model family, such as opus"));
    setAssistiveName(*m_newFamily, QStringLiteral("Model family, such as opus"));
    m_newLimit->setNumber(0);
    addLine->addWidget(m_newFamily, 1);
    addLine->addWidget(m_newLimit);
    addLine->addWidget(m_add);
    m_addRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        const auto mode = CompactionMode(m_mode->itemData(index).toInt());
        change([mode](ContextLimits &limits) { limits.compactionMode = mode; });
    });
    connect(m_tokenLimit, &SettingsIntegerField::committed, this,
            [this](std::int64_t value) { change([value](ContextLimits &limits) { limits.compactTokenLimit = value; }); });
    connect(m_turns, &SettingsIntegerField::committed, this, [this](std::int64_t value) {
        change([value](ContextLimits &limits) { limits.preserveRecentTurns = value; });
    });
    connect(m_idleFloor, &SettingsIntegerField::committed, this,
            [this](std::int64_t value) { change([value](ContextLimits &limits) { limits.idleFloorTokens = value; }); });
    connect(m_newFamily, &QLineEdit::textChanged, this, &SettingsContext::updateAddButton);
    connect(m_newLimit, &QLineEdit::textChanged, this, &SettingsContext::updateAddButton);
    connect(m_add, &QPushButton::clicked, this, &SettingsContext::add);
    // The model announces before it changes: read it once the change is in.
    connect(&root.shared(), &ObservableModel::willChange, this, &SettingsContext::showLimits, Qt::QueuedConnection);
    showLimits();
    updateAddButton();
}

std::string SettingsContext::familyWord(const QString &typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(typed[start]))
        ++start;
    while (end > start && blank(typed[end - 1]))
        --end;
    return typed.mid(start, end - start).toLower().toStdString();
}

void SettingsContext::add()
{
    const std::string family = familyWord(m_newFamily->text());
    const std::optional<std::int64_t> limit = m_newLimit->number();
    if (family.empty() || !limit || *limit <= 0)
        return;
    change([&family, &limit](ContextLimits &limits) { limits.compactTokenLimitByModel[family] = *limit; });
    m_newFamily->clear();
    m_newLimit->setNumber(0);
}

void SettingsContext::updateAddButton()
{
    const std::optional<std::int64_t> limit = m_newLimit->number();
    m_add->setEnabled(!familyWord(m_newFamily->text()).empty() && limit && *limit >= 1);
}

void SettingsContext::change(const std::function<void(ContextLimits &)> &edit)
{
    ContextLimits limits = m_root.contextLimits();
    edit(limits);
    // The model saves only a value that differs; the fields show what holds.
    if (limits != m_root.contextLimits())
        m_root.setContextLimits(std::move(limits));
    showLimits();
}

void SettingsContext::showLimits()
{
    const ContextLimits &limits = m_root.contextLimits();
    // A field being typed into keeps its text until it is committed.
    const auto show = [](SettingsIntegerField *field, std::int64_t value) {
        if (!field->hasFocus() || field->number() != value)
            field->setNumber(value);
    };
    m_mode->setCurrentIndex(m_mode->findData(int(limits.compactionMode)));
    show(m_tokenLimit, limits.compactTokenLimit);
    show(m_turns, limits.preserveRecentTurns);
    show(m_idleFloor, limits.idleFloorTokens);
    const bool on = limits.compactionMode != CompactionMode::off;
    m_tokenLimit->setEnabled(on);
    m_turns->setEnabled(on);
    m_idleFloor->setEnabled(limits.compactionMode == CompactionMode::atLimitAndWhenIdle);
    if (!m_perModel || !m_shown || m_shown->compactTokenLimitByModel != limits.compactTokenLimitByModel)
        rebuildFamilies(limits);
    m_shown = limits;
}

void SettingsContext::rebuildFamilies(const ContextLimits &limits)
{
    // A family added or removed by the keyboard leaves it in the group, at
    // the place of the control it pressed, not on the window's first control.
    replaceKeepingFocus(m_perModel, [this, &limits] { return drawFamilies(limits); });
}

SettingsGroup *SettingsContext::drawFamilies(const ContextLimits &limits)
{
    // The add row keeps what is typed in it across the rebuild.
    m_addRow->setParent(nullptr);
    auto *group = new SettingsGroup(
        QStringLiteral("Per-model limits"),
        QStringLiteral("A limit for a model family (the word after claude-, such as opus or sonnet) replaces the token "
                       "limit for that family."),
        std::nullopt, this);
    const QColor tint = QuorlTheme::muted.in(palette());
    // The map keeps its keys in ascending order.
    for (const auto &[family, limit] : limits.compactTokenLimitByModel) {
        auto *field = new SettingsIntegerField(QStringLiteral("Tokens"), 120);
        field->setNumber(limit);
        connect(field, &SettingsIntegerField::committed, this, [this, family = family](std::int64_t value) {
            change([&family, value](ContextLimits &edited) { edited.compactTokenLimitByModel[family] = value; });
        });
        auto *remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(QPixmap::fromImage(drawSymbol(QStringLiteral("minus.circle"), 16, tint,
                                                            devicePixelRatioF()))));
        remove->setToolTip(QStringLiteral("Remove"));
        setAssistiveName(*remove, QStringLiteral("Remove ") + QString::fromStdString(family));
        connect(remove, &QToolButton::clicked, this, [this, family = family] {
            change([&family](ContextLimits &edited) { edited.compactTokenLimitByModel.erase(family); });
        });
        group->addRow(new SettingsRow(QString::fromStdString(family), contextStack({field, remove})));
    }
    group->addRow(m_addRow);
    if (m_perModel) {
        delete m_column->replaceWidget(m_perModel, group);
        m_perModel->deleteLater();
        m_perModel->hide();
    } else {
        m_column->addWidget(group);
    }
    m_perModel = group;
    return group;
}

} // namespace quorl

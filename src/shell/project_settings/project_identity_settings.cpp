#include "shell/project_settings/project_identity_settings.h"

#include "lifecycle/views/conventions_editor.h"
#include "platform/theme/quorl_theme.h"
#include "project/project_sheet_model.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/settings_layout.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorl {

namespace {

QLabel *identityLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

ProjectIdentitySettings::ProjectIdentitySettings(ProjectSheetModel &identity, std::function<void()> save,
                                                 QWidget *parent)
    : QWidget(parent), m_identity(&identity), m_save(std::move(save)), m_name(new QLineEdit),
      m_swatches(new ColourSwatches(identity.colour())), m_error(new QLabel), m_colour(identity.colour()),
      m_conventions(identity.conventions())
{
    setObjectName(QStringLiteral("projectIdentitySettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);

    auto *group = new SettingsGroup(QStringLiteral("Name and colour"),
                                    QStringLiteral("The name on the project's windows and the colour of its bar."),
                                    std::nullopt, this);
    m_name->setObjectName(QStringLiteral("projectNameField"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setFixedWidth(260);
    m_name->setText(QString::fromStdString(identity.name()));
    m_name->installEventFilter(this);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_identity)
            m_identity->setName(text.toStdString());
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_save(); });
    group->addRow(new SettingsRow(QStringLiteral("Name"), m_name));
    connect(m_swatches, &ColourSwatches::chosen, this, [this](const std::optional<std::string> &value) {
        if (m_identity)
            m_identity->setColour(value);
    });
    group->addRow(new SettingsRow(QStringLiteral("Colour"), m_swatches));
    column->addWidget(group);

    auto *conventions = new QWidget(this);
    auto *stack = new QVBoxLayout(conventions);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(identityLabel(QStringLiteral("Conventions"), QuorlTheme::font(15, QFont::DemiBold), this));
    m_explainer = identityLabel(
        QStringLiteral("What agents follow in this project: a preset, or the groups opened and chosen one by one."),
        QuorlTheme::font(12), this);
    heading->addWidget(m_explainer);
    stack->addLayout(heading);
    stack->addWidget(new ConventionsEditor(identity, conventions));
    column->addWidget(conventions);

    m_error->setObjectName(QStringLiteral("identityError"));
    m_error->setFont(QuorlTheme::font(12));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);
    recolour();
    connect(&identity, &ProjectSheetModel::replaced, this, &ProjectIdentitySettings::modelReplaced);
    connect(&identity, &ProjectSheetModel::changed, this, &ProjectIdentitySettings::modelChanged);
    modelChanged();
}

ProjectIdentitySettings::~ProjectIdentitySettings()
{
    // Closing takes the focus away, which is no reason to save.
    m_name->removeEventFilter(this);
}

void ProjectIdentitySettings::modelChanged()
{
    if (!m_identity)
        return;
    const std::optional<std::string> &error = m_identity->error();
    m_error->setText(error ? QString::fromStdString(*error) : QString());
    m_error->setVisible(error.has_value());
    const bool colourChanged = m_identity->colour() != m_colour;
    const bool conventionsChanged = m_identity->conventions() != m_conventions;
    m_colour = m_identity->colour();
    m_conventions = m_identity->conventions();
    if (colourChanged || conventionsChanged)
        m_save();
}

void ProjectIdentitySettings::modelReplaced()
{
    if (!m_identity)
        return;
    const QString name = QString::fromStdString(m_identity->name());
    if (m_name->text() != name)
        m_name->setText(name);
    m_swatches->setSelection(m_identity->colour());
    m_colour = m_identity->colour();
    m_conventions = m_identity->conventions();
}

bool ProjectIdentitySettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::FocusOut)
        m_save();
    return QWidget::eventFilter(watched, event);
}

void ProjectIdentitySettings::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

void ProjectIdentitySettings::recolour()
{
    QPalette colours = m_error->palette();
    colours.setColor(QPalette::WindowText, LifecycleStyle::destructive.in(palette()));
    m_error->setPalette(colours);
    QPalette secondary = m_explainer->palette();
    secondary.setColor(QPalette::WindowText, QuorlTheme::muted.in(palette()));
    m_explainer->setPalette(secondary);
}

} // namespace quorl

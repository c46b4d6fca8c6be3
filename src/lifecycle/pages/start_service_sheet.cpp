#include "lifecycle/pages/start_service_sheet.h"

#include "app/detached_task.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

StartServiceSheet::StartServiceSheet(std::optional<std::filesystem::path> project, Start start, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_project(std::move(project)),
      m_start(std::move(start))
{
    setObjectName(QStringLiteral("startServiceSheet"));
    setWindowTitle(QStringLiteral("Start a service"));
    // The layout's own minimum and maximum must not take the place of the
    // sheet's width: it only sets how tall the sheet needs to be.
    setFixedWidth(520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    column->addWidget(new ThemedLabel(QStringLiteral("Start a service"), LifecycleStyle::foreground,
                                      QuorlTheme::font(20, QFont::DemiBold), this));
    auto *note = new ThemedLabel(QStringLiteral("Runs in its own terminal below and shows on the board with your name "
                                                "on it, so an agent sees the port is yours."),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(12), this);
    note->setWordWrap(true);
    column->addWidget(note);

    auto *grid = new QFormLayout;
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(12);
    grid->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QFont face = QuorlTheme::font(13);
    auto field = [&](const char *label, const char *name, const QString &placeholder, std::string StartServiceForm::*text) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setFont(face);
        edit->setPlaceholderText(placeholder);
        connect(edit, &QLineEdit::textEdited, this, [this, text](const QString &value) {
            (*m_form).*text = value.toStdString();
            update();
        });
        auto *title = new ThemedLabel(QString::fromUtf8(label), LifecycleStyle::foreground, face, this);
        // The label names the field for a screen reader, as it does for the eye.
        title->setBuddy(edit);
        grid->addRow(title, edit);
        return edit;
    };
    m_name = field("Name", "name", QStringLiteral("web"), &StartServiceForm::name);
    m_command = field("Command", "command", QStringLiteral("yarn dev"), &StartServiceForm::command);
    m_cwd = field("Directory", "directory", m_project ? QString::fromStdString(m_project->string()) : QString(),
                  &StartServiceForm::cwd);
    m_ports = field("Ports", "ports", QStringLiteral("3000 or 3000-3009"), &StartServiceForm::ports);
    m_url = field("URL", "url", QStringLiteral("http://localhost:3000"), &StartServiceForm::url);
    column->addLayout(grid);

    m_failure = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(12), this);
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->hide();
    column->addWidget(m_failure);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_startButton = new QPushButton(QStringLiteral("Start"), this);
    m_startButton->setObjectName(QStringLiteral("start"));
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, &StartServiceSheet::start);
    buttons->addWidget(m_startButton);
    column->addLayout(buttons);
    update();
}

StartServiceSheet::~StartServiceSheet() = default;

void StartServiceSheet::setForm(const StartServiceForm &form)
{
    m_form->name = form.name;
    m_form->command = form.command;
    m_form->cwd = form.cwd;
    m_form->ports = form.ports;
    m_form->url = form.url;
    m_name->setText(QString::fromStdString(form.name));
    m_command->setText(QString::fromStdString(form.command));
    m_cwd->setText(QString::fromStdString(form.cwd));
    m_ports->setText(QString::fromStdString(form.ports));
    m_url->setText(QString::fromStdString(form.url));
    update();
}

void StartServiceSheet::showFailure(const std::optional<std::string> &failure)
{
    m_failure->setText(failure ? QString::fromStdString(*failure) : QString());
    m_failure->setVisible(failure.has_value());
    // The sheet grows to show the sentence, rather than squeezing its rows.
    if (isWindow())
        adjustSize();
}

void StartServiceSheet::start()
{
    if (m_starting || !m_form->ready() || !m_start)
        return;
    m_starting = true;
    update();
    startDetached(starting(QPointer<StartServiceSheet>(this), m_form, m_start(*m_form)));
}

QCoro::Task<void> StartServiceSheet::starting(QPointer<StartServiceSheet> self, std::shared_ptr<StartServiceForm> form,
                                              QCoro::Task<bool> start)
{
    const bool started = co_await std::move(start);
    if (!self)
        co_return;
    self->m_starting = false;
    if (started) {
        self->showFailure(std::nullopt);
        self->accept();
        co_return;
    }
    self->showFailure(form->failure());
    self->update();
}

void StartServiceSheet::update()
{
    // A second press while a start is under way would register the service twice.
    m_startButton->setEnabled(m_form->ready() && !m_starting);
}

} // namespace quorl

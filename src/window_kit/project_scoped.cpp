#include "window_kit/project_scoped.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/views/focused_values.h"
#include "window_kit/project_window_registry.h"
#include "window_kit/unavailable_content.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace quorl {

void followChanges(QObject *owner, ObservableModel &model, std::function<void()> evaluate)
{
    auto pending = std::make_shared<bool>(false);
    QObject::connect(&model, &ObservableModel::willChange, owner, [owner, pending, evaluate = std::move(evaluate)] {
        if (*pending)
            return;
        *pending = true;
        QTimer::singleShot(0, owner, [pending, evaluate] {
            *pending = false;
            evaluate();
        });
    });
}

namespace {

void fill(QWidget *host, QWidget *content)
{
    auto *layout = static_cast<QVBoxLayout *>(host->layout());
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(content);
}

} // namespace

ClosedProject::ClosedProject(AppModel &root, std::string path, QWidget *parent)
    : QWidget(parent), m_root(&root), m_path(std::move(path))
{
    build();
}

void ClosedProject::build()
{
    delete m_content;
    const QString name = QString::fromStdString(std::filesystem::path(m_path).filename().string());
    m_content = new UnavailableContent(name, QStringLiteral("folder"),
                                       QString::fromStdString(m_issue.value_or(opening)), this);
    fill(this, m_content);
}

void ClosedProject::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_tried || !m_root)
        return;
    // Once per appearance of the placeholder: a failed opening is not
    // retried in a loop while the window stays up.
    m_tried = true;
    QPointer<ClosedProject> self(this);
    QPointer<AppModel> root = m_root;
    QTimer::singleShot(0, this, [self, root] {
        if (!self || !root)
            return;
        if (root->openSession(self->m_path))
            return;
        self->m_issue = root->issue().value_or(unavailable);
        self->build();
    });
}

ProjectScoped::ProjectScoped(AppModel &root, std::string path, bool opening, Content content, QWidget *parent)
    : QWidget(parent), m_root(&root), m_path(std::move(path)), m_opening(opening), m_makeContent(std::move(content))
{
    followChanges(this, root, [this] { evaluate(); });
    evaluate();
}

void ProjectScoped::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    registerWindow();
}

void ProjectScoped::evaluate()
{
    if (!m_root)
        return;
    AppModel *session = m_root->session(m_path);
    if (m_content && session == m_session && (session || m_placeholder)) {
        registerWindow();
        return;
    }
    delete m_content;
    m_content = nullptr;
    m_session = session;
    m_placeholder = !session;
    if (session) {
        m_content = m_makeContent(*session, this);
        // The content holds the session: it goes as the session starts to
        // close, not a turn after the session has gone.
        connect(session, &AppModel::sessionClosing, m_content, [this] {
            delete m_content;
            m_content = nullptr;
        });
    } else if (m_opening) {
        m_content = new ClosedProject(*m_root, m_path, this);
    } else {
        auto *label = new QLabel(QString::fromUtf8(notOpen), this);
        label->setAlignment(Qt::AlignCenter);
        m_content = label;
    }
    fill(this, m_content);
    FocusedValues values;
    values.projectSession = session;
    publishFocusedValues(this, values);
    registerWindow();
}

void ProjectScoped::registerWindow()
{
    if (!m_session || !m_root || !m_root->shared().projectWindows || !isVisible())
        return;
    m_root->shared().projectWindows->registerWindow(window(), *m_session, false);
}

} // namespace quorl

#include "workspace/views/terminal_window_content.h"

#include "platform/theme/quorl_theme.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

TerminalWindowContent::TerminalWindowContent(std::shared_ptr<TerminalSession> session, QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_pane(new TerminalPane(m_session, this)),
      m_folder(new QLabel(this)), m_status(new QLabel(this)), m_stop(new QPushButton(QStringLiteral("Stop"), this))
{
    const QFont font = QuorlTheme::font(12);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_pane, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(8);
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setFont(font);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setToolTip(QString::fromStdString(m_session->cwd().string()));
    m_folder->setMinimumWidth(40);
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(font);
    m_stop->setFont(font);
    bar->addWidget(m_folder, 1);
    bar->addWidget(m_status);
    bar->addWidget(m_stop);
    column->addLayout(bar);

    setFocusProxy(m_pane);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_session->stop(); });
    connect(m_session.get(), &TerminalSession::changed, this, &TerminalWindowContent::refresh);
    refresh();
    elideFolder();
}

QString TerminalWindowContent::status() const
{
    return m_status->text();
}

void TerminalWindowContent::refresh()
{
    m_status->setText(m_session->running() ? QStringLiteral("Running") : QString::fromStdString(m_session->title()));
    m_stop->setEnabled(m_session->running());
}

void TerminalWindowContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideFolder();
}

// Truncated in the middle, so both the start of the path and the folder's
// own name stay readable; the whole path is the tooltip.
void TerminalWindowContent::elideFolder()
{
    const QString folder = QString::fromStdString(m_session->cwd().string());
    m_folder->setText(m_folder->fontMetrics().elidedText(folder, Qt::ElideMiddle, std::max(m_folder->width(), 40)));
}

} // namespace quorl

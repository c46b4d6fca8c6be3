#include "workspace/views/terminal_pane.h"

#include "workspace/terminal_session.h"
#include "workspace/views/terminal_emulator_view.h"

#include <QVBoxLayout>

namespace quorl {

TerminalPane::TerminalPane(std::shared_ptr<TerminalSession> session, QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_view(new TerminalEmulatorView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    m_session->attach(*m_view);
}

TerminalPane::~TerminalPane()
{
    m_session->detach(*m_view);
}

} // namespace quorl

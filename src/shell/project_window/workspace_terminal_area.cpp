#include "shell/project_window/workspace_terminal_area.h"

#include "app/model/app_model.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace/views/terminal_emulator_view.h"
#include "workspace/views/terminal_pane.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The pane's frame: the terminal takes what room the page leaves within
// its bounds, its ideal height when there is enough.
class TerminalAreaFrame final : public QWidget {
public:
    explicit TerminalAreaFrame(QWidget *parent) : QWidget(parent)
    {
        setMinimumHeight(WorkspaceTerminalArea::minimumPaneHeight);
        setMaximumHeight(WorkspaceTerminalArea::maximumPaneHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
    }

    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), WorkspaceTerminalArea::idealPaneHeight); }
};

class TerminalAreaDivider final : public QWidget {
public:
    explicit TerminalAreaDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QuorlTheme::border.in(palette()));
    }
};

QIcon terminalAreaSymbol(const QString &name, const QPalette &palette)
{
    return QIcon(QPixmap::fromImage(drawSymbol(name, 13, QuorlTheme::ink.in(palette), 2.0)));
}

} // namespace

WorkspaceTerminalArea::WorkspaceTerminalArea(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(&model), m_openShared(new QPushButton(QStringLiteral("Open Shared View"), this)),
      m_hide(new QPushButton(this)), m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("terminalArea"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addWidget(new TerminalAreaDivider(this));

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("terminalTitle"));
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(6);
    const QFont titleFont = QuorlTheme::font(14, QFont::Medium);
    row->addWidget(new SymbolView(QStringLiteral("terminal"), 14, QuorlTheme::ink, title));
    row->addWidget(new ThemedLabel(QStringLiteral("Terminal"), QuorlTheme::ink, titleFont, title));
    row->addStretch(1);
    m_openShared->setObjectName(QStringLiteral("openSharedTerminal"));
    m_openShared->setFlat(true);
    m_openShared->setFont(QuorlTheme::font(13));
    m_openShared->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_openShared);
    m_hide->setObjectName(QStringLiteral("hideTerminal"));
    m_hide->setFlat(true);
    m_hide->setIcon(terminalAreaSymbol(QStringLiteral("xmark"), palette()));
    m_hide->setToolTip(QString::fromLatin1(hideHelp));
    setAssistiveName(*m_hide, QString::fromLatin1(hideHelp));
    m_hide->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_hide);
    m_stack->addWidget(title);

    connect(m_openShared, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->popOutTerminal();
    });
    connect(m_hide, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->setShowTerminal(false);
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && isAncestorOf(now) && old && !isAncestorOf(old) && old->window() == window())
            m_focusBefore = old;
    });
    model.revealTerminal = [area = QPointer<WorkspaceTerminalArea>(this)] {
        if (area)
            area->takeKeyboard();
    };
    refresh();
}

WorkspaceTerminalArea::~WorkspaceTerminalArea()
{
    if (m_model)
        m_model->revealTerminal = nullptr;
}

void WorkspaceTerminalArea::takeKeyboard()
{
    refresh();
    if (m_pane && isVisible())
        m_pane->view().setFocus(Qt::OtherFocusReason);
}

void WorkspaceTerminalArea::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol is drawn in the ink of the appearance now shown.
    if (event->type() == QEvent::PaletteChange)
        m_hide->setIcon(terminalAreaSymbol(QStringLiteral("xmark"), palette()));
}

void WorkspaceTerminalArea::refresh()
{
    const std::shared_ptr<TerminalSession> terminal = m_model ? m_model->terminal() : nullptr;
    const bool shown = terminal && m_model->showTerminal();
    // Hidden with the keyboard, the area gives it back to what had it before
    // rather than let it fall to the next control along (the status bar).
    QWidget *focused = window()->focusWidget();
    const bool givesBack = !shown && isVisible() && focused && isAncestorOf(focused);
    setVisible(shown);
    if (givesBack && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    if (m_pane && m_pane->session() == terminal)
        return;
    if (m_pane) {
        m_stack->removeWidget(m_pane->parentWidget());
        delete m_pane->parentWidget();
        m_pane = nullptr;
    }
    if (!terminal)
        return;
    auto *frame = new TerminalAreaFrame(this);
    m_pane = new TerminalPane(terminal, frame);
    frame->layout()->addWidget(m_pane);
    m_stack->addWidget(frame);
}

} // namespace quorl

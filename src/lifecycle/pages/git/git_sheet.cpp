#include "lifecycle/pages/git/git_sheet.h"

#include "platform/quorl_theme.h"

#include <QKeyEvent>

namespace quorl {

GitSheet::GitSheet(std::function<void()> close, QWidget *parent) : QWidget(parent), m_close(std::move(close))
{
    setFixedSize(850, 600);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QuorlTheme::canvas.in(colours));
    setPalette(colours);
}

void GitSheet::dismiss()
{
    if (m_close)
        m_close();
}

void GitSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorl

#include "lifecycle/pages/git/git_sheet.h"

#include "platform/theme/quorl_theme.h"

#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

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

QDialog *sheetDialog(QWidget *parent, const QString &name, const std::function<GitSheet *(std::function<void()>)> &make)
{
    auto *sheet = new QDialog(parent);
    sheet->setObjectName(name);
    sheet->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make([sheet] { sheet->reject(); }));
    QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    return sheet;
}

} // namespace quorl

#pragma once

#include "platform/theme/quorl_theme.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace quorl::testing {

// A scene's page: the canvas colour behind a column of the scene's parts.
inline QWidget *canvasPage(QVBoxLayout *&column, QMargins margins = {16, 16, 16, 16})
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QuorlTheme::canvas.in(palette));
    root->setPalette(palette);
    column = new QVBoxLayout(root);
    column->setContentsMargins(margins);
    column->setSpacing(8);
    return root;
}

} // namespace quorl::testing

#include "shell/help/about_box.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr int aboutMarkSide = 64;

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QString::fromUtf8(title));
    setWindowModality(Qt::ApplicationModal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 20);
    column->setSpacing(8);

    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("mark"));
    const QImage image = drawSymbol(QStringLiteral("bubble.left.and.text.bubble.right"), aboutMarkSide,
                                    QuorlTheme::ink.in(palette()), devicePixelRatioF());
    mark->setPixmap(QPixmap::fromImage(image));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);

    auto *name = new ThemedLabel(QStringLiteral("Quorl"), LifecycleStyle::foreground,
                                 QuorlTheme::font(20, QFont::DemiBold), this);
    name->setObjectName(QStringLiteral("name"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto *version = new ThemedLabel(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()),
                                    LifecycleStyle::mutedForeground, QuorlTheme::font(12), this);
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version);
    auto *line = new ThemedLabel(QString::fromUtf8(purpose), LifecycleStyle::mutedForeground, QuorlTheme::font(12), this);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);

    column->addSpacing(8);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    column->addWidget(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace quorl

#include "lifecycle/pages/stories/stories_nothing_yet.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/face_button.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The muted colour at half strength, in either appearance.
ThemeColour storiesFaded(ThemeColour colour)
{
    const auto half = [](QRgb rgb) { return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(rgb) / 2); };
    return ThemeColour{half(colour.light), half(colour.dark)};
}

} // namespace

StoriesNothingYet::StoriesNothingYet(std::function<void()> openPlanning, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("storiesNothingYet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, qRound(inset), 0, qRound(inset));
    column->setSpacing(qRound(spacing));
    column->addStretch(1);
    auto *symbol = new SymbolView(QStringLiteral("list.bullet"), 30, storiesFaded(LifecycleStyle::mutedForeground));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *title = new ThemedLabel(QStringLiteral("Nothing yet"), LifecycleStyle::foreground,
                                  QuorlTheme::font(18, QFont::DemiBold));
    title->setObjectName(QStringLiteral("nothingYetTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto *face = new QWidget;
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView(QStringLiteral("lightbulb"), 11, LifecycleStyle::mutedForeground));
    row->addWidget(new ThemedLabel(QStringLiteral("Stories come from Planning"), LifecycleStyle::mutedForeground,
                                   QuorlTheme::font(14.4)));
    auto *link = new FaceButton(face);
    link->setObjectName(QStringLiteral("openPlanning"));
    link->setToolTip(QStringLiteral("Open Planning"));
    setAssistiveName(*link, QStringLiteral("Stories come from Planning"));
    connect(link, &QAbstractButton::clicked, this, [openPlanning = std::move(openPlanning)] {
        if (openPlanning)
            openPlanning();
    });
    column->addWidget(link, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace quorl

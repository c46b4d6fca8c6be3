#include "lifecycle/views/cards/lifecycle_chips.h"

#include "lifecycle/engine/snapshot/lifecycle_warnings.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QStringList>

namespace quorl {

namespace {

ChipLook factLook(const QString &text, const QString &symbol, bool warning)
{
    ChipLook look;
    look.text = text;
    look.symbol = symbol;
    look.symbolSize = 10;
    look.font = QuorlTheme::font(11);
    // The amber line is a fill colour: the words take the amber of text.
    look.colour = warning ? LifecycleStyle::amberText : LifecycleStyle::mutedForeground;
    look.outline = warning ? LifecycleStyle::amberLine : LifecycleStyle::border;
    look.outlineOpacity = warning ? 0.5 : 1;
    look.padding = 8;
    look.height = 20;
    look.shrinks = true;
    return look;
}

ChipLook tagLook(const QString &text)
{
    ChipLook look;
    look.text = text;
    look.font = QuorlTheme::font(10.5);
    look.colour = LifecycleStyle::mutedForeground;
    look.outline = LifecycleStyle::border;
    look.padding = 6;
    look.height = 18;
    return look;
}

ChipLook tagLookOn(const QString &text, const QColor &onHeader)
{
    ChipLook look = tagLook(text);
    look.colour = ThemeColour{onHeader.rgba(), onHeader.rgba()};
    look.outline = look.colour;
    look.outlineOpacity = 0.5;
    return look;
}

ChipLook attentionLook(const QString &text, const QString &symbol)
{
    ChipLook look;
    look.text = text;
    look.symbol = symbol;
    look.symbolSize = 9.5;
    look.font = QuorlTheme::font(10.5, QFont::Medium);
    look.colour = LifecycleStyle::amberText;
    look.outline = LifecycleStyle::amberLine;
    look.outlineOpacity = 0.5;
    look.padding = 6;
    look.height = 18;
    return look;
}

} // namespace

FactChip::FactChip(const QString &text, const QString &symbol, bool warning, QWidget *parent)
    : ChipView(factLook(text, symbol, warning), parent)
{
}

WarningChip::WarningChip(const std::vector<std::string> &warnings, QWidget *parent)
    : ChipView(factLook(text(warnings), QStringLiteral("exclamationmark.triangle"), true), parent)
{
    QStringList all;
    for (const std::string &warning : warnings)
        all << QString::fromStdString(warning);
    setToolTip(QString::fromStdString(LifecycleWarnings::help(warnings, 8)));
    setAssistiveName(*this, QStringLiteral("Warning: ") + all.join(QLatin1Char(' ')));
    if (warnings.empty())
        setVisible(false);
}

QString WarningChip::text(const std::vector<std::string> &warnings)
{
    if (warnings.empty())
        return {};
    QString text = QString::fromStdString(LifecycleWarnings::chipText(warnings.front()));
    if (warnings.size() > 1)
        text += QStringLiteral(" +%1").arg(warnings.size() - 1);
    return text;
}

KindTag::KindTag(const QString &text, QWidget *parent) : ChipView(tagLook(text), parent) {}

KindTag::KindTag(const QString &text, const QColor &onHeader, QWidget *parent)
    : ChipView(tagLookOn(text, onHeader), parent)
{
}

LifecycleParts::AttentionChip::AttentionChip(const QString &text, const QString &symbol, QWidget *parent)
    : ChipView(attentionLook(text, symbol), parent)
{
}

} // namespace quorl

#pragma once

#include "widgets/cards/chip_view.h"

#include <string>
#include <vector>

namespace quorl {

// A fact about a record on an outlined chip; amber when it warns. It may be
// narrowed, its title then cut at the end.
class FactChip final : public ChipView {
    Q_OBJECT
public:
    FactChip(const QString &text, const QString &symbol, bool warning, QWidget *parent = nullptr);
};

// The warnings of a record on one amber fact chip: the first warning's
// short text and how many more there are, all of them (eight at most) in
// its tooltip. With no warnings it takes no room.
class WarningChip final : public ChipView {
    Q_OBJECT
public:
    explicit WarningChip(const std::vector<std::string> &warnings, QWidget *parent = nullptr);

    static QString text(const std::vector<std::string> &warnings);
};

// A plain outlined tag of a record's kind.
class KindTag final : public ChipView {
    Q_OBJECT
public:
    explicit KindTag(const QString &text, QWidget *parent = nullptr);
    // On a header of the project's colour: its text and outline in the
    // header's muted colour, which holds against that fill.
    KindTag(const QString &text, const QColor &onHeader, QWidget *parent = nullptr);
};

namespace LifecycleParts {

// A small amber chip of what asks for the person's attention; it keeps its
// full width.
class AttentionChip final : public ChipView {
    Q_OBJECT
public:
    AttentionChip(const QString &text, const QString &symbol, QWidget *parent = nullptr);
};

} // namespace LifecycleParts

} // namespace quorl

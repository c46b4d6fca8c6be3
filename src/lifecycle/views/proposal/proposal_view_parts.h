#pragma once

#include "record/vocabulary/vocabulary_proof.h"
#include "widgets/style/lifecycle_style.h"

#include <QFont>
#include <QWidget>

#include <optional>
#include <string>

class QBoxLayout;
class QLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorl::ProposalViewParts {

// Text in the theme font at a size and weight, in one palette colour.
QLabel *text(const QString &value, double size, QFont::Weight weight, ThemeColour colour, QWidget *parent = nullptr);
QLabel *text(const std::string &value, double size, QFont::Weight weight, ThemeColour colour,
             QWidget *parent = nullptr);
// Stored in mixed case, drawn upper case with the given tracking.
QLabel *capitals(const QString &value, double size, double tracking, ThemeColour colour, QWidget *parent = nullptr);

QVBoxLayout *column(QWidget *owner, double spacing);
// Takes every widget off the layout at once, so no lookup finds it, but
// deletes it only later: the button whose click emptied it may still be in
// its signal.
void emptyLater(QLayout &layout);
QHBoxLayout *row(QWidget *owner, double spacing);

// A box with a 1-point rule along its top edge, or a rounded card with the
// card fill and an outline.
class Ruled final : public QWidget {
public:
    explicit Ruled(ThemeColour rule, double opacity = 1, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColour m_rule;
    double m_opacity;
};

class Card final : public QWidget {
public:
    explicit Card(double radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};

// A titled section: the title upper case over its content, 12 apart.
QWidget *section(const QString &title, QWidget *content);

// The symbol of a surface kind; "rectangle" for none.
QString surfaceSymbol(const std::optional<SurfaceKind> &kind);

} // namespace quorl::ProposalViewParts

#pragma once

#include "widgets/style/lifecycle_style.h"

#include <QWidget>

class QLabel;

namespace quorl {

// The success green darkened (lightened in the dark) where it colours text,
// so the text keeps its contrast on the page.
inline constexpr ThemeColour proposalGoodText = LifecycleStyle::successText;

// The proposal's small rounded tag: green when good, amber when it asks for
// attention (good wins), muted otherwise; always at its own size.
class ProposalTag final : public QWidget {
    Q_OBJECT
public:
    ProposalTag(const QString &text, bool good, bool attention, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_good;
    bool m_attention;
};

// A label whose symbol stands 4 apart from its title, both centred on one line.
class TightLabel final : public QWidget {
    Q_OBJECT
public:
    TightLabel(const QString &symbol, const QString &title, const QFont &font, ThemeColour colour,
               QWidget *parent = nullptr);

    QString title() const;

private:
    QLabel *m_title;
};

} // namespace quorl

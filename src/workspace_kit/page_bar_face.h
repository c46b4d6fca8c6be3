#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;
class QPalette;

namespace quorl::PageBar {

// The one look of every page-bar control, so a row of mixed controls lines
// up as one toolbar.
inline constexpr double faceHeight = 26;
inline constexpr double faceMargin = 9.6;
inline constexpr double faceRadius = 7;

QFont faceFont();
// The fill, the on or pressed tint (on wins) and the inner hairline.
void paintFace(QPainter &painter, const QRectF &rect, const QPalette &palette, bool on, bool pressed);

// A push control drawn on the face: an optional symbol, a title, and for
// the menus a title box as wide as the widest label and a chevron. It reads
// whether it is on from the page each time it draws.
class FaceButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        double symbolSize = 0;
        std::optional<QColor> symbolColour;
        QString title;
        // The title read from the page at each draw, for the menus.
        std::function<QString()> shown;
        // Every title the control can show; the title box is the widest.
        QStringList titles;
        bool chevron = false;
        std::function<bool()> on;
    };

    explicit FaceButton(Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    bool isOn() const { return m_look.on && m_look.on(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double titleWidth() const;
    QString currentTitle() const { return m_look.shown ? m_look.shown() : m_look.title; }

    Look m_look;
};

} // namespace quorl::PageBar

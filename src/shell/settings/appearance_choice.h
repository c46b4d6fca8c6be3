#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace quorl {

class Appearance;

// One option of the appearance choice: its picture of a window on a desktop
// with the selection ring, and its caption under it.
class AppearanceOption final : public QAbstractButton {
    Q_OBJECT
public:
    AppearanceOption(const QString &tag, const QString &title, QWidget *parent = nullptr);
    const QString &tag() const { return m_tag; }
    void setSelected(bool selected);
    bool selected() const { return isChecked(); }
    QSize sizeHint() const override;

    // The picture of a window for the tag, 68 × 46: light, dark, or for any
    // other tag the light window with its trailing half dark.
    static void drawThumbnail(QPainter &painter, const QRectF &frame, const QString &tag);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    QString m_tag;
};

// Light, Dark and Auto side by side; a click stores the option's value in
// the appearance, which every window follows. The selection is read from
// the appearance each time it changes.
class AppearanceChoice final : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceChoice(Appearance &appearance, QWidget *parent = nullptr);
    const std::vector<AppearanceOption *> &options() const { return m_options; }

private:
    void showChoice();

    QPointer<Appearance> m_appearance;
    std::vector<AppearanceOption *> m_options;
};

} // namespace quorl

#pragma once

#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace quorl::LifecycleParts {

// The scrolling document column of a record window: its content stacked
// at the leading edge, `gap` apart, padded 28.8 at the sides and 24 at top
// and bottom. Tab goes through its controls without stopping on it.
class Document final : public QScrollArea {
    Q_OBJECT
public:
    // `name` is what a screen reader hears of the column while it takes the
    // focus itself.
    Document(const QString &name, double gap, QWidget *parent = nullptr);

    QVBoxLayout &column() const { return *m_column; }

private:
    QVBoxLayout *m_column;
};

// A labelled section of a document: a small upper-case heading over its
// content.
class Block final : public QWidget {
    Q_OBJECT
public:
    explicit Block(const QString &label, QWidget *parent = nullptr);

    QVBoxLayout &column() const { return *m_column; }

private:
    QVBoxLayout *m_column;
};

// The full-width bar of a record window's verdict and decision controls,
// set off by a rule along its top. A bar with controls of its own builds
// on it and may set its column's padding.
class VerdictBar : public QWidget {
    Q_OBJECT
public:
    explicit VerdictBar(QWidget *parent = nullptr);

    QVBoxLayout &column() const { return *m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
};

// A record window's fixed-width sidebar, scrolling as a whole where the
// window is too short for it (a terminal open under the page at 1280×720),
// so that its parts keep their heights instead of drawing over each other;
// wherever it fits it fills the height. `name` is what a screen reader hears
// of it; Tab goes through its controls without stopping on it.
QScrollArea *scrollingSidebar(QWidget *sidebar, const QString &name);

} // namespace quorl::LifecycleParts

#pragma once

#include "app/project_panel_state.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainterPath;
class QVBoxLayout;

namespace quorl {

class ProjectPanelModel;

// The floating panel's content: one row per open project, or "No project
// open". It is 190 wide and as tall as its rows, and reports the size it
// wants through `onSize` whenever that changes; the window's size is left
// to whoever places it.
class ProjectPanelView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 190;

    ProjectPanelView(ProjectPanelModel &model, std::function<void(QSize)> onSize, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool anyWaiting() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPainterPath outline() const;
    void rebuild();
    void report();

    QPointer<ProjectPanelModel> m_model;
    std::function<void(QSize)> m_onSize;
    QVBoxLayout *m_column = nullptr;
    ProjectPanelState m_shown;
    QSize m_reported;
};

// One project of the panel: its colour, its name, a raised hand while it
// waits and a small spinner while it works.
class ProjectPanelRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ProjectPanelRowButton(const ProjectPanelState::Row &row, QWidget *parent = nullptr);

    const ProjectPanelState::Row &row() const { return m_row; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProjectPanelState::Row m_row;
};

} // namespace quorl

#pragma once

#include "app/recent_projects.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>

#include <optional>
#include <string>

class QVBoxLayout;

namespace quorl {

class AppModel;

// The launcher, shown while no project window is open: open a project
// folder or reopen one of the five most recent projects, with one line that
// says why the recent list failed or the last opening was refused. It keeps
// nothing of its own: it draws the model's published values and acts only
// through the model's operations.
class RecentProjectsView final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int shownRows = 5;

    explicit RecentProjectsView(AppModel &model, QWidget *parent = nullptr);

    // 32 points of margin each side, between 280 and 420 points wide.
    static int columnWidth(int width);
    // The recent-projects problem when there is one, else the model's issue,
    // else the start-up problems.
    static std::optional<std::string> problem(const AppModel &model);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void place();

    QPointer<AppModel> m_model;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// The small colour mark of a project: its colour in a rounded square, or a
// folder when the colour is absent or not hexadecimal.
class ProjectSwatch final : public QWidget {
    Q_OBJECT

public:
    explicit ProjectSwatch(std::optional<std::string> hex, QWidget *parent = nullptr);

    // The colour shown; none for the folder.
    static std::optional<QColor> colour(const std::optional<std::string> &hex);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_colour;
};

// One recent project: swatch, name, path and, for a missing folder, a note.
// Highlighted while the pointer is over it and more while it is pressed.
class RecentProjectRow final : public QAbstractButton {
    Q_OBJECT

public:
    RecentProjectRow(const RecentProject &entry, QWidget *parent = nullptr);

    // The highlight's opacity now: 1 pressed, 0.65 hovered, else 0.
    double highlight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

} // namespace quorl

#pragma once

#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quorl {

class AppModel;

// The sheet in which the person makes a release by hand: only its kind is
// chosen here, each kind beside the version it would lead to; epics and
// settings follow on the release's own screen.
class NewReleaseDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr double width = 460.8;

    // `finished` gets none on Cancel and the new release's id once made.
    NewReleaseDialog(AppModel &model, std::optional<ReleasesSnapshot> snapshot, std::optional<QUuid> epic,
                     std::function<void(std::optional<QUuid>)> finished, QWidget *parent = nullptr);

    ReleaseKind kind() const { return m_kind; }
    void choose(ReleaseKind kind);
    bool working() const { return m_working; }
    QPushButton &createButton() const { return *m_create; }
    QLabel &errorLine() const { return *m_error; }
    QString subtitle() const;

    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The kind `by` rows from `from` is chosen and takes the focus; past the
    // first or the last nothing moves.
    void step(ReleaseKind from, int by);
    void create();

    QPointer<AppModel> m_model;
    std::optional<ReleasesSnapshot> m_snapshot;
    std::optional<QUuid> m_epic;
    std::function<void(std::optional<QUuid>)> m_finished;
    ReleaseKind m_kind = ReleaseKind::minor;
    bool m_working = false;
    QLabel *m_subtitle;
    QLabel *m_error;
    QPushButton *m_create;
    std::vector<QWidget *> m_rows;
};

} // namespace quorl

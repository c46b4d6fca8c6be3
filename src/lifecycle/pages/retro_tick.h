#pragma once

#include <QPushButton>
#include <QUuid>

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace quorl {

class AppModel;
class ProjectStore;

// The button that ticks a report card off or takes the tick back. It keeps
// no state: it shows the `closed` it was built with and a click runs the
// host's action.
class RetroTick final : public QPushButton {
    Q_OBJECT
public:
    static constexpr const char *openHelp =
        "You have been through this report card and done what you wanted with it";
    static constexpr const char *closedHelp = "Take the tick back: there is more to do with this report card";

    RetroTick(bool closed, std::function<void()> action, QWidget *parent = nullptr);

    bool closed() const { return m_closed; }
    QString symbol() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void resolveIcon();

    bool m_closed;
};

// The write behind the tick.
struct RetroActions {
    // Ticks the card off (`closed` true) or takes the tick back, in one store
    // call of its own task; a failure becomes the model's issue line, whole.
    // Repeated clicks each write: ticking a ticked card keeps its date.
    static void tick(const QUuid &epic, bool closed, std::shared_ptr<ProjectStore> store, AppModel &model);
    // What "Act on it" asks the project manager about the epic's card; the
    // title stands in it as it is, a prompt text and nothing more.
    static QString actRequest(const std::string &title);

private:
    static QCoro::Task<void> run(QUuid epic, bool closed, std::shared_ptr<ProjectStore> store,
                                 QPointer<AppModel> model);
};

} // namespace quorl

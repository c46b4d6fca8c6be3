#include "lifecycle/pages/retro_tick.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "record/operations/pick_up_operations.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"

#include <QEvent>

namespace quorl {

RetroTick::RetroTick(bool closed, std::function<void()> action, QWidget *parent)
    : QPushButton(closed ? QStringLiteral("Ticked off") : QStringLiteral("Tick off"), parent), m_closed(closed)
{
    setObjectName(QStringLiteral("retroTick"));
    setToolTip(QString::fromLatin1(closed ? closedHelp : openHelp));
    setIconSize(QSize(12, 12));
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*this);
    resolveIcon();
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QString RetroTick::symbol() const
{
    return m_closed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

void RetroTick::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        resolveIcon();
}

void RetroTick::resolveIcon()
{
    setIcon(QIcon(
        QPixmap::fromImage(drawSymbol(symbol(), 12, QuorlTheme::ink.in(palette()), devicePixelRatioF()))));
}

void RetroActions::tick(const QUuid &epic, bool closed, std::shared_ptr<ProjectStore> store, AppModel &model)
{
    startDetached(run(epic, closed, std::move(store), QPointer<AppModel>(&model)));
}

QCoro::Task<void> RetroActions::run(QUuid epic, bool closed, std::shared_ptr<ProjectStore> store,
                                    QPointer<AppModel> model)
{
    std::optional<std::string> failure;
    try {
        if (!store)
            throw QuorlError("No project record is open.");
        auto writing = store->perform([epic, closed](StoreSession &session) { closeRetro(session, epic, closed); });
        co_await std::move(writing);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && model)
        model->setIssue(*failure);
}

QString RetroActions::actRequest(const std::string &title)
{
    return QStringLiteral("Act on the report card of the epic \u2018") + QString::fromStdString(title)
           + QStringLiteral("\u2019 (read_record on the epic shows it): make the changes to the project's setup ")
           + QStringLiteral("it addresses to you, and say in a few lines what you changed, and what you left and why.");
}

} // namespace quorl

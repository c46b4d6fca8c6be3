// What the controls inside an item brief's sections do: each change runs
// through the brief's one action runner with the session's page actions.
#include "app/model/app_model.h"
#include "lifecycle/windows/item/item_brief.h"
#include "widgets/style/focus_place.h"

namespace quorl {

namespace {

// Holds the session's page actions for as long as the action runs.
QCoro::Task<void> itemBriefRun(QPointer<AppModel> model, std::function<QCoro::Task<void>(LifecycleActing &)> action)
{
    if (!model)
        co_return;
    const std::shared_ptr<LifecycleActing> actions = model->actions();
    auto running = action(*actions);
    co_await std::move(running);
}

} // namespace

void ItemBrief::refill(ItemSection section, const char *opened)
{
    const bool focusHere = focusSpot().has_value();
    keepingFocus([&] { fillContents(section, true); });
    if (!focusHere || !opened || !m_parts[section])
        return;
    if (auto *field = m_parts[section]->findChild<QWidget *>(QString::fromUtf8(opened)))
        focusFirstControl(*field);
}

void ItemBrief::perform(Action action, std::function<void()> then)
{
    const QPointer<AppModel> model(&m_model);
    act([model, action] { return itemBriefRun(model, action); }, std::move(then));
}

void ItemBrief::setSettings(ItemSettingsChange change)
{
    perform([item = m_detail.id, change](LifecycleActing &actions) { return actions.setSettings(item, change); });
}

void ItemBrief::changeAnswer(QUuid question)
{
    perform([question](LifecycleActing &actions) { return actions.changeAnswer(question); });
}

void ItemBrief::approveDirection(QUuid input)
{
    perform([input](LifecycleActing &actions) {
        return actions.answer(input, InputVerdict::directionRight, std::nullopt);
    });
}

void ItemBrief::startRedirect(QUuid input)
{
    m_redirecting = Redirecting{input, {}};
    refill(ItemSection::prototype, "redirectField");
}

void ItemBrief::setRedirectWords(const QString &words)
{
    if (m_redirecting)
        m_redirecting->words = words;
}

void ItemBrief::redirect()
{
    if (!m_redirecting)
        return;
    const QPointer<ItemBrief> self(this);
    perform(
        [input = m_redirecting->input, words = m_redirecting->words.toStdString()](LifecycleActing &actions) {
            return actions.answer(input, InputVerdict::redirect, words);
        },
        [self] {
            if (self)
                self->cancelRedirect();
        });
}

void ItemBrief::cancelRedirect()
{
    m_redirecting.reset();
    refill(ItemSection::prototype);
}

void ItemBrief::signOff()
{
    perform([item = m_detail.id](LifecycleActing &actions) { return actions.signOff(item); });
}

void ItemBrief::startSendBack()
{
    m_sendingBack = QString();
    refill(ItemSection::outcome, "sendBackField");
}

void ItemBrief::setSendBackNote(const QString &note)
{
    if (m_sendingBack)
        m_sendingBack = note;
}

void ItemBrief::sendBack()
{
    if (!m_sendingBack)
        return;
    const QPointer<ItemBrief> self(this);
    perform([item = m_detail.id, note = m_sendingBack->toStdString()](
                LifecycleActing &actions) { return actions.sendBack(item, note); },
            [self] {
                if (self)
                    self->cancelSendBack();
            });
}

void ItemBrief::cancelSendBack()
{
    m_sendingBack.reset();
    refill(ItemSection::outcome);
}

} // namespace quorl

#include "lifecycle/pages/tests/lifecycle_tests_page.h"

#include "app/model/app_model.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "lifecycle/views/work/work_peek.h"
#include "platform/desktop/document_opener.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"

#include <QUrl>

namespace quorl {

namespace {

const QString detailScene = QStringLiteral("lifecycle-detail");

} // namespace

void LifecycleTestsPage::setPeek(std::optional<QUuid> test)
{
    const std::optional<QUuid> closing = test ? std::nullopt : m_peek;
    m_peek = test;
    decidePeek();
    if (closing)
        focusRowAfterPeek(*closing);
}

TestPopout *LifecycleTestsPage::popout() const
{
    return m_popout;
}

void LifecycleTestsPage::decidePeek()
{
    if (!m_model)
        return;
    std::shared_ptr<ProjectStore> store = m_model->record();
    if (!m_peek || !store) {
        if (m_popout)
            m_peekCard->setCard(nullptr);
        m_popout = nullptr;
        m_popoutFor.reset();
        return;
    }
    if (m_popout && m_popoutFor == m_peek)
        return;
    TestPopout::Hooks hooks;
    if (m_services.scenes && m_services.scenes->scene(detailScene))
        hooks.open = [this, id = *m_peek] { open(id); };
    hooks.close = [this] { setPeek(std::nullopt); };
    if (DocumentOpener *documents = m_services.documents)
        hooks.openLog = [documents](const std::filesystem::path &log) {
            documents->openLog(QUrl::fromLocalFile(QString::fromStdString(log.string())));
        };
    m_popout = new TestPopout(*m_model, store, *m_peek, std::nullopt, false, std::move(hooks));
    m_popoutFor = m_peek;
    m_peekCard->setCard(m_popout);
}

void LifecycleTestsPage::open(const QUuid &test)
{
    if (!m_model || !m_model->project())
        return;
    if (m_services.scenes && m_services.scenes->scene(detailScene))
        m_services.scenes->open(detailScene,
                                windowValue(LifecycleDetailTarget{project(), LifecycleDetailTarget::Kind::test, test,
                                                                  std::nullopt}));
    setPeek(std::nullopt);
}

void LifecycleTestsPage::openStory(const LeanStory &story)
{
    if (!m_model)
        return;
    if (story.isStory) {
        WorkRoute::shared().open(story.subject, story.epicID, *m_model);
        return;
    }
    if (story.epicID && *story.epicID == story.subject) {
        WorkRoute::shared().setEpic(EpicRoute{*story.epicID, EpicSection{}});
        m_model->navigate(WorkspaceSection::epics);
        return;
    }
    m_model->navigate(WorkspaceSection::planning);
}

} // namespace quorl

#include "lifecycle/windows/epic/epic_read_pane.h"

#include "record/project_store.h"

#include <QVBoxLayout>

namespace quorl {

EpicReadPane::EpicReadPane(
    std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_epic(std::move(epic)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

EpicReadPane::~EpicReadPane() = default;

void EpicReadPane::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic)
{
    if (sameSnapshot(snapshot, m_snapshot) && epic == m_epic)
        return;
    m_snapshot = std::move(snapshot);
    m_epic = std::move(epic);
    refresh();
}

void EpicReadPane::refresh()
{
    rebuild();
    m_loading = true;
    read(++m_generation);
}

void EpicReadPane::endRead(std::optional<std::string> failure)
{
    if (failure)
        m_error = std::move(failure);
    else
        m_error.reset();
    m_loading = false;
    rebuild();
    Q_EMIT readEnded();
}

} // namespace quorl

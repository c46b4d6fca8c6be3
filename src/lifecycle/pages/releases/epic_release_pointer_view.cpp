#include "lifecycle/pages/releases/epic_release_pointer_view.h"

#include "app/model/app_model.h"
#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/pages/releases/lifecycle_releases_page.h"
#include "lifecycle/views/cards/release_cards.h"
#include "platform/views/scene_registry.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>

namespace quorl {

QString EpicReleasePointerView::text(const EpicReleasePointer &pointer)
{
    switch (pointer.kind) {
    case EpicReleasePointer::Case::inRelease:
        return QStringLiteral("In ") + QString::fromStdString(pointer.version);
    case EpicReleasePointer::Case::released:
        return QStringLiteral("Released in ") + QString::fromStdString(pointer.version);
    case EpicReleasePointer::Case::none:
        break;
    }
    return QStringLiteral("Open Releases");
}

QString EpicReleasePointerView::help(const EpicReleasePointer &pointer)
{
    if (pointer.kind == EpicReleasePointer::Case::none)
        return QStringLiteral("Ready and in no release: a release is made on Releases");
    return QStringLiteral("Open this release");
}

EpicReleasePointerView::EpicReleasePointerView(AppModel &model, EpicReleasePointer pointer, SceneRegistry *scenes,
                                               QWidget *parent)
    : QWidget(parent), m_model(&model), m_pointer(std::move(pointer)), m_scenes(scenes)
{
    setObjectName(QStringLiteral("epicReleasePointer"));
    const bool opensWindow = m_pointer.kind != EpicReleasePointer::Case::none;
    m_clickable = !opensWindow || (m_scenes && m_scenes->scene(QString::fromLatin1(LifecycleReleasesPage::workScene)));
    const ThemeColour colour = m_clickable ? LifecycleStyle::link : LifecycleStyle::mutedForeground;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView(QStringLiteral("shippingbox"), 11, colour));
    auto *label = new ThemedLabel(text(m_pointer), colour, QuorlTheme::font(11));
    label->setObjectName(QStringLiteral("text"));
    row->addWidget(label);
    row->addStretch(1);
    if (m_clickable) {
        setToolTip(help(m_pointer));
        new ClickOpens(*this, [this] { activate(); });
    }
}

void EpicReleasePointerView::activate()
{
    if (!m_model || !m_clickable)
        return;
    if (m_pointer.kind == EpicReleasePointer::Case::none) {
        m_model->setSection(WorkspaceSection::releases);
        m_model->saveWorkspace();
        return;
    }
    WorkPopoutTarget target;
    target.project = m_model->project() ? m_model->project()->string() : std::string();
    target.release = m_pointer.release;
    m_scenes->open(QString::fromLatin1(LifecycleReleasesPage::workScene), windowValue(target));
}

} // namespace quorl

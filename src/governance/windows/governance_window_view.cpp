#include "governance/windows/governance_window_view.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "governance/governance_document.h"
#include "governance/governance_store.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "window_kit/project_scoped.h"
#include "window_kit/window_head.h"

#include <QVBoxLayout>

#include <memory>

namespace quorl {

namespace {

QCoro::Task<void> governanceWindowLoad(QPointer<GovernanceWindowView> view, GovernanceWindowTarget target,
                                       std::function<void(std::optional<GovernanceItem>, std::optional<std::string>)>
                                           found)
{
    auto item = std::make_shared<std::optional<GovernanceItem>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto listing = runInBackground([target, item, failure] {
        try {
            const GovernanceListing listed = GovernanceStore(target.project, target.kind).list();
            for (const GovernanceItem &candidate : listed.items) {
                // Exact equality: another form of the same path is not the
                // target's file.
                if (candidate.url == target.file) {
                    *item = candidate;
                    return;
                }
            }
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(listing);
    if (view)
        found(*item, *failure);
}

// The placeholder under the head while the file is looked for, or in place
// of a file that cannot be shown.
QWidget *governanceWindowPlaceholder(const QString &title, const QString &description)
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("placeholder"));
    auto *column = new QVBoxLayout(area);
    column->addStretch(1);
    auto *symbol = new SymbolView(QStringLiteral("doc.text"), 36, LifecycleStyle::mutedForeground);
    symbol->setObjectName(QStringLiteral("placeholderSymbol"));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *heading = new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(18, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *text = new ThemedLabel(description, LifecycleStyle::mutedForeground, QuorlTheme::font(13));
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return area;
}

} // namespace

GovernanceWindowView::GovernanceWindowView(AppModel &session, GovernanceWindowTarget target,
                                           GovernanceDetail::Services services, QWidget *parent)
    : QWidget(parent), m_session(&session), m_target(std::move(target)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("governanceWindow"));
    setMinimumSize(minimumWindowSize);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    showHead();
    m_body = governanceWindowPlaceholder(QStringLiteral("Loading\u2026"), QString());
    m_column->addWidget(m_body, 1);
    QPointer<GovernanceWindowView> self(this);
    startDetached(governanceWindowLoad(self, m_target,
                                       [self](std::optional<GovernanceItem> item, std::optional<std::string> error) {
                                           if (self)
                                               self->found(std::move(item), std::move(error));
                                       }),
                  session.sharedLog());
}

void GovernanceWindowView::showHead()
{
    if (!m_session)
        return;
    std::optional<std::string> name;
    if (m_detail)
        name = m_detail->document().item().name;
    m_headName = name;
    const WorkspaceSection section =
        m_target.kind == GovernanceKind::patterns ? WorkspaceSection::patterns : WorkspaceSection::principles;
    auto *head = new LifecycleParts::WindowHead(*m_session, WindowPlace(section, std::move(name)), nullptr);
    if (m_head) {
        delete m_column->replaceWidget(m_head, head);
        delete m_head;
    } else {
        m_column->insertWidget(0, head);
    }
    m_head = head;
}

void GovernanceWindowView::found(std::optional<GovernanceItem> item, std::optional<std::string> error)
{
    m_loaded = true;
    if (!item && !error)
        error = "This file is not in the project's " + std::string(governanceKindRawValue(m_target.kind))
                + " library.";
    QWidget *body = nullptr;
    if (item && m_session) {
        m_detail = new GovernanceDetail(*m_session, m_target.project, std::move(*item), m_services);
        body = m_detail;
        // A rename in the window gives the document another name and file:
        // the head and the window's title follow the name, the target the
        // file.
        connect(&m_detail->document(), &GovernanceDocument::changed, this, [this] {
            if (!m_detail)
                return;
            const GovernanceItem &shown = m_detail->document().item();
            if (shown.url != m_target.file) {
                m_target.file = shown.url;
                Q_EMIT targetChanged();
            }
            if (shown.name != m_headName)
                showHead();
        });
    } else {
        m_error = error;
        body = governanceWindowPlaceholder(QStringLiteral("File unavailable"), QString::fromStdString(error.value_or("")));
    }
    delete m_column->replaceWidget(m_body, body);
    delete m_body;
    m_body = body;
    showHead();
}

void declareGovernanceScene(SceneRegistry &scenes, AppModel &root,
                            std::function<GovernanceDetail::Services()> makeServices)
{
    Scene scene;
    scene.id = QStringLiteral("governance");
    scene.title = QStringLiteral("Library");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = GovernanceWindowView::defaultWindowSize;
    scene.minimumSize = GovernanceWindowView::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    QPointer<AppModel> model(&root);
    QPointer<SceneRegistry> registry(&scenes);
    scene.content = [model, registry, makeServices = std::move(makeServices)](
                        const std::optional<WindowValue> &value) -> QWidget * {
        if (!value || !model || !value->value.canConvert<GovernanceWindowTarget>())
            return nullptr;
        const GovernanceWindowTarget target = value->value.value<GovernanceWindowTarget>();
        // The window keeps the file its document went on under: a view made
        // again for a session that came back shows that file, and opening
        // that file finds this window.
        auto current = std::make_shared<GovernanceWindowTarget>(target);
        return new ProjectScoped(
            *model, target.project.string(), false,
            [current, registry, makeServices](AppModel &session, QWidget *parent) -> QWidget * {
                auto *view = new GovernanceWindowView(session, *current, makeServices(), parent);
                QObject::connect(view, &GovernanceWindowView::targetChanged, view, [current, registry, view] {
                    *current = view->target();
                    if (registry)
                        registry->follow(*view, windowValue(*current));
                });
                return view;
            });
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl

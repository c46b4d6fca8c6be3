#include "lifecycle/pages/releases/new_release_dialog.h"

#include "app/model/app_model.h"
#include "lifecycle/engine/engine_handle.h"
#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/pages/releases/release_action.h"
#include "record/vocabulary/vocabulary_work.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr ReleaseKind kindsInOrder[] = {ReleaseKind::major, ReleaseKind::minor, ReleaseKind::maintenance};

// One kind with the version it leads to; the whole row chooses it.
class NewReleaseKindRow final : public QWidget {
public:
    NewReleaseKindRow(ReleaseKind kind, const QString &version, std::function<void(ReleaseKind)> choose,
                      std::function<void(ReleaseKind, int)> step)
        : m_kind(kind), m_choose(std::move(choose)), m_step(std::move(step))
    {
        setObjectName(QStringLiteral("kind.") + QString::fromStdString(title(kind)));
        // A screen reader hears the row as the radio button it stands for.
        announceAsChoiceRow(*this, QString::fromStdString(title(kind)), [this] { return m_chosen; });
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(px(9.6), px(7.2), px(9.6), px(7.2));
        row->setSpacing(px(9.6));
        m_mark = new SymbolView(QStringLiteral("circle"), 12, LifecycleStyle::mutedForeground);
        row->addWidget(m_mark);
        row->addWidget(new ThemedLabel(QString::fromStdString(title(kind)), LifecycleStyle::foreground,
                                       QuorlTheme::font(12)),
                       1);
        auto *next = new ThemedLabel(version, LifecycleStyle::mutedForeground, QuorlTheme::font(12));
        next->setObjectName(QStringLiteral("version"));
        row->addWidget(next);
        // The kinds are one Tab stop, the chosen one, and the arrows move
        // within them, as in a group of radio buttons; Space chooses, and
        // Return stays the dialog's, which creates.
        setFocusPolicy(Qt::ClickFocus);
    }

    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        setFocusPolicy(chosen ? Qt::StrongFocus : Qt::ClickFocus);
        delete m_mark;
        m_mark = new SymbolView(chosen ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"), 12,
                                chosen ? LifecycleStyle::foreground : LifecycleStyle::mutedForeground);
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_mark);
        announceChosenChanged(*this);
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_choose(m_kind);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            m_choose(m_kind);
            event->accept();
            return;
        }
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            const int key = event->key();
            if (key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Down || key == Qt::Key_Right) {
                m_step(m_kind, key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1);
                event->accept();
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (m_chosen)
            painter.fillPath(shape, faded(LifecycleStyle::muted.in(palette()), 0.6));
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.drawPath(shape);
    }

private:
    ReleaseKind m_kind;
    std::function<void(ReleaseKind)> m_choose;
    std::function<void(ReleaseKind, int)> m_step;
    SymbolView *m_mark;
    bool m_chosen = false;
};

QCoro::Task<void> newReleaseCreate(EngineHandle engine, ReleaseKind kind, std::vector<QUuid> epics,
                                   std::shared_ptr<QUuid> made)
{
    auto creating = engine.run(&LifecycleEngine::newRelease, kind, std::move(epics));
    *made = co_await std::move(creating);
}

} // namespace

NewReleaseDialog::NewReleaseDialog(AppModel &model, std::optional<ReleasesSnapshot> snapshot,
                                   std::optional<QUuid> epic, std::function<void(std::optional<QUuid>)> finished,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_model(&model),
      m_snapshot(std::move(snapshot)), m_epic(epic), m_finished(std::move(finished))
{
    setObjectName(QStringLiteral("newReleaseDialog"));
    setWindowTitle(QStringLiteral("New release"));
    setModal(true);
    setFixedWidth(px(width));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(24), px(24), px(24));
    column->setSpacing(px(14.4));
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // The constraint above takes the dialog's width from its layout, so the
    // layout itself keeps the dialog's width: its wrapped texts alone would
    // let a window manager open it at their narrowest.
    column->addStrut(px(width) - 2 * px(24));
    column->addWidget(
        new ThemedLabel(QStringLiteral("New release"), LifecycleStyle::foreground, QuorlTheme::font(18, QFont::DemiBold)));
    m_subtitle = new ThemedLabel(subtitle(), LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);

    auto *kinds = new QWidget;
    auto *kindColumn = new QVBoxLayout(kinds);
    kindColumn->setContentsMargins(0, 0, 0, 0);
    kindColumn->setSpacing(px(4.8));
    const std::map<ReleaseKind, std::string> versions = ReleaseViewRules::versions(m_snapshot);
    for (const ReleaseKind kind : kindsInOrder) {
        const auto version = versions.find(kind);
        auto *row = new NewReleaseKindRow(
            kind, version == versions.end() ? QString() : QString::fromStdString(version->second),
            [this](ReleaseKind chosen) { choose(chosen); },
            [this](ReleaseKind from, int by) { step(from, by); });
        kindColumn->addWidget(row);
        m_rows.push_back(row);
    }
    column->addWidget(kinds);

    m_error = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(11));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::regular, false))->apply(*cancel);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &NewReleaseDialog::reject);
    buttons->addWidget(cancel);
    m_create = new QPushButton(QStringLiteral("Create"));
    m_create->setObjectName(QStringLiteral("create"));
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::regular, true))->apply(*m_create);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &NewReleaseDialog::create);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
    choose(ReleaseKind::minor);
    // The dialog opens with the focus on its default action.
    m_create->setFocus();
}

QString NewReleaseDialog::subtitle() const
{
    const QString plain = QStringLiteral("Epics and settings are on the next screen.");
    if (!m_epic || !m_snapshot)
        return plain;
    for (const ReleasesSnapshot::ReadyEpic &ready : m_snapshot->ready)
        if (ready.id == *m_epic)
            return QStringLiteral("With ") + QString::fromStdString(ready.title) + QStringLiteral(". ") + plain;
    return plain;
}

void NewReleaseDialog::choose(ReleaseKind kind)
{
    m_kind = kind;
    for (std::size_t n = 0; n < m_rows.size(); ++n)
        static_cast<NewReleaseKindRow *>(m_rows[n])->setChosen(kindsInOrder[n] == kind);
}

void NewReleaseDialog::step(ReleaseKind from, int by)
{
    const auto at = std::find(std::begin(kindsInOrder), std::end(kindsInOrder), from) - std::begin(kindsInOrder);
    const auto to = at + by;
    if (to < 0 || to >= std::ssize(m_rows))
        return;
    choose(kindsInOrder[to]);
    m_rows[std::size_t(to)]->setFocus(Qt::TabFocusReason);
}

void NewReleaseDialog::reject()
{
    QDialog::reject();
    if (m_finished)
        m_finished(std::nullopt);
}

void NewReleaseDialog::create()
{
    if (!m_model || m_working)
        return;
    const ReleaseKind kind = m_kind;
    std::vector<QUuid> epics;
    if (m_epic)
        epics.push_back(*m_epic);
    auto made = std::make_shared<QUuid>();
    const bool started = runReleaseAction(
        *m_model, *this,
        [kind, epics, made](EngineHandle engine) {
            return newReleaseCreate(engine, kind, epics, made);
        },
        [this, made](std::optional<QString> failure) {
            if (failure) {
                m_error->setText(*failure);
                m_error->show();
                m_working = false;
                m_create->setEnabled(true);
                return;
            }
            const QUuid id = *made;
            auto finished = m_finished;
            m_finished = nullptr;
            m_working = false;
            accept();
            if (finished)
                finished(id);
        });
    if (started) {
        m_working = true;
        m_create->setEnabled(false);
    }
}

void NewReleaseDialog::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl

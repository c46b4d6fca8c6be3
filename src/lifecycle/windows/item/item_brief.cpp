#include "lifecycle/windows/item/item_brief.h"

#include "app/model/app_model.h"
#include "conversations/views/conversation_view_services.h"
#include "core/workspace_section.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/pages/planning/item_question_cards.h"
#include "lifecycle/pages/planning/item_settings_grid.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/bars/planning_stage_bar.h"
#include "lifecycle/views/item/item_brief_sections.h"
#include "lifecycle/views/item/item_next_step.h"
#include "lifecycle/windows/item/item_brief_description.h"
#include "lifecycle/windows/item/item_brief_parts.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace quorl {

namespace {

int briefPoints(double length)
{
    return int(std::round(length));
}

// A section's header: the whole row is the button; its labels only show.
// Assistive technology reads it as the section's title, expanded while the
// section is open; the brief names it as it draws the title.
class ItemBriefHeader final : public QAbstractButton {
public:
    explicit ItemBriefHeader(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        announceAsDisclosure(*this, QString());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCheckable(true);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // Its labels draw it; the application's focus ring shows its focus.
    void paintEvent(QPaintEvent *) override {}
};

QLabel *briefShown(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPixmap briefChevron(bool open, const QWidget &on)
{
    const double ratio = on.devicePixelRatioF();
    QImage image = drawSymbol(QStringLiteral("chevron.right"), 10, LifecycleStyle::mutedForeground.in(on.palette()), ratio);
    if (open)
        image = image.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The column's tint, reaching every edge of the pane.
class ItemBriefColumnBody final : public QWidget {
public:
    ItemBriefColumnBody() = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor fill = LifecycleStyle::muted.in(palette());
        fill.setAlphaF(0.18);
        painter.fillRect(rect(), fill);
    }
};

} // namespace

ItemBrief::ItemBrief(AppModel &model, ItemDetail detail, QuestionDrafts &drafts, ItemSectionRequest &requests,
                     const ConversationViewServices *services, QWidget *parent)
    : QWidget(parent), m_model(model), m_detail(std::move(detail)), m_drafts(&drafts), m_requests(&requests),
      m_runner(new ItemBriefRunner(this)), m_services(services)
{
    setFont(QuorlTheme::font(15.6));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_issue = new ThemedLabel({}, LifecycleStyle::destructive, QuorlTheme::font(11));
    m_issue->setObjectName(QStringLiteral("briefIssue"));
    m_issue->setWordWrap(true);
    m_issue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_issue->setContentsMargins(briefPoints(24), briefPoints(7.2), briefPoints(24), briefPoints(7.2));
    m_issue->setMaximumHeight(3 * QFontMetrics(m_issue->font()).lineSpacing() + 2 * briefPoints(7.2));
    m_issue->hide();

    m_column = new QScrollArea;
    m_column->setObjectName(QStringLiteral("briefColumn"));
    m_column->setWidgetResizable(true);
    m_column->setFrameShape(QFrame::NoFrame);
    m_column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    passTabThrough(*m_column, QStringLiteral("Brief"));
    auto *body = new ItemBriefColumnBody;
    m_sections = new QVBoxLayout(body);
    m_sections->setContentsMargins(briefPoints(24), briefPoints(9.6), briefPoints(24), briefPoints(9.6));
    m_sections->setSpacing(briefPoints(4.8));
    m_column->setWidget(body);

    m_cards = new ItemQuestionCards(model, drafts, [this](ItemQuestionCards::Action action) { act(std::move(action)); });
    const QPointer<ItemBrief> self(this);
    m_description = new ItemBriefDescription([self](std::string draft, std::function<void()> done) {
        if (self)
            self->perform([item = self->m_detail.id, draft](
                              LifecycleActing &actions) { return actions.editDescription(item, draft); },
                          std::move(done));
    });

    m_head = head();
    m_layout->addWidget(m_head);
    buildNextStep();
    m_layout->addWidget(m_issue);
    m_layout->addWidget(m_column, 1);
    buildSections();

    m_scrolling = new QPropertyAnimation(m_column->verticalScrollBar(), "value", this);
    m_scrolling->setDuration(scrollMilliseconds);
    m_scrolling->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_runner, &ItemBriefRunner::changed, this, &ItemBrief::follow);
    // Every change of the pending request is looked at, the item's too: a
    // request for this item's section may follow one for the same section
    // of another item that is still waiting.
    connect(&requests, &ItemSectionRequest::requestChanged, this, [this] {
        if (m_onScreen)
            take();
    });
    follow();
}

void ItemBrief::act(ItemBriefRunner::Work work, std::function<void()> then)
{
    // A continuation closes what the action was sent from (an editor, a
    // words field), taking the focus with it.
    const QPointer<ItemBrief> self(this);
    m_runner->act(std::move(work), [self, then = std::move(then)] {
        if (!then)
            return;
        if (self)
            self->keepingFocus(then);
        else
            then();
    });
}

QWidget *ItemBrief::head()
{
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("briefHead"));
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(briefPoints(24), briefPoints(14.4), briefPoints(24), briefPoints(12));
    column->setSpacing(briefPoints(9.6));
    auto *row = new QHBoxLayout;
    row->setSpacing(briefPoints(12));
    auto *title = new ThemedLabel(QString::fromStdString(m_detail.title), LifecycleStyle::foreground,
                                  QuorlTheme::font(21.6, QFont::DemiBold));
    title->setObjectName(QStringLiteral("briefTitle"));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setMaximumHeight(2 * QFontMetrics(title->font()).lineSpacing());
    row->addWidget(title, 1, Qt::AlignBottom);
    auto *symbol = new QLabel;
    symbol->setPixmap(QPixmap::fromImage(drawSymbol(QString::fromStdString(m_detail.source.symbol), 14.4,
                                                    LifecycleStyle::mutedForeground.in(palette()))));
    row->addWidget(symbol, 0, Qt::AlignBottom);
    auto *source = new ThemedLabel(QString::fromStdString(m_detail.source.help), LifecycleStyle::mutedForeground,
                                   QuorlTheme::font(14.4));
    source->setObjectName(QStringLiteral("briefSource"));
    row->addWidget(source, 0, Qt::AlignBottom);
    column->addLayout(row);
    column->addWidget(new PlanningStageBar(m_detail.segments, StageBarForm::full));
    return head;
}

void ItemBrief::buildNextStep()
{
    const ItemNextStep step = ItemNextStep::of(m_detail);
    NextStepBar::Content content = step.content([this](ItemSection section) {
        if (m_requests)
            m_requests->setRequest(ItemSectionRequest::Request{m_detail.id, section});
    });
    content.inset = 24;
    QPushButton *button = nullptr;
    if (step.action) {
        const QUuid item = m_detail.id;
        AppModel *model = &m_model;
        if (const auto *start = std::get_if<ItemNextStep::Start>(&*step.action)) {
            button = new QPushButton(QString::fromStdString(start->title));
            connect(button, &QPushButton::clicked, this, [this, item] {
                perform([item](LifecycleActing &actions) { return actions.startPlanner(item); });
            });
        } else if (const auto *epic = std::get_if<ItemNextStep::OpenEpic>(&*step.action)) {
            button = new QPushButton(QStringLiteral("View epic"));
            connect(button, &QPushButton::clicked, this, [model, id = epic->epic] {
                WorkRoute::shared().setEpic(EpicRoute{id, EpicSection{EpicSection::Kind::plan, std::nullopt}});
                model->navigate(WorkspaceSection::epics);
            });
        } else if (const auto *story = std::get_if<ItemNextStep::StartNow>(&*step.action)) {
            button = new QPushButton(QStringLiteral("Start now"));
            connect(button, &QPushButton::clicked, this, [this, id = story->story] {
                perform([id](LifecycleActing &actions) { return actions.start(id); });
            });
        } else if (const auto *again = std::get_if<ItemNextStep::StartAgain>(&*step.action)) {
            // Not a change of the record: the opening goes to the agent.
            button = new QPushButton(QStringLiteral("Start again"));
            connect(button, &QPushButton::clicked, this, [model, id = again->conversation] {
                if (const auto planner = model->runtime(id))
                    model->startAgain(*planner);
            });
        }
        button->setObjectName(QStringLiteral("nextStepAction"));
        (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*button);
    }
    auto *bar = new NextStepBar(std::move(content), button);
    bar->setObjectName(QStringLiteral("briefNextStep"));
    // Made anew with every reload; the reload keeps the focus (setDetail).
    if (m_nextStep) {
        delete m_layout->replaceWidget(m_nextStep, bar);
        delete m_nextStep;
    } else {
        m_layout->addWidget(bar);
    }
    m_nextStep = bar;
}

void ItemBrief::buildSections()
{
    for (ItemSection section : allItemSections()) {
        Section shown{};
        shown.frame = new QWidget;
        shown.frame->setObjectName(QString::fromUtf8(rawValue(section)));
        auto *column = new QVBoxLayout(shown.frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(briefPoints(7.2));

        auto *header = new ItemBriefHeader;
        header->setObjectName(QStringLiteral("sectionHeader"));
        auto *row = new QHBoxLayout(header);
        // The focus ring runs along the header's inner edge: the chevron and
        // the meta keep its clearance, so that it never crosses them.
        row->setContentsMargins(FocusRing::clearance, briefPoints(7.2), FocusRing::clearance, briefPoints(7.2));
        row->setSpacing(briefPoints(7.2));
        shown.chevron = briefShown(new QLabel);
        row->addWidget(shown.chevron);
        shown.title = new ThemedLabel({}, LifecycleStyle::foreground, QuorlTheme::font(16.8, QFont::DemiBold));
        row->addWidget(briefShown(shown.title));
        row->addSpacing(briefPoints(9.6));
        row->addStretch(1);
        shown.meta = new ThemedLabel({}, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
        shown.meta->setObjectName(QStringLiteral("sectionMeta"));
        row->addWidget(briefShown(shown.meta));
        header->setGraphicsEffect(new QGraphicsOpacityEffect(header));
        connect(header, &QAbstractButton::clicked, this, [this, section] { toggle(section); });
        shown.header = header;
        column->addWidget(header);

        shown.contents = new QWidget;
        shown.body = new QVBoxLayout(shown.contents);
        shown.body->setContentsMargins(briefPoints(21.6), 0, 0, briefPoints(12));
        if (section == ItemSection::questions)
            shown.body->addWidget(m_cards);
        if (section == ItemSection::description)
            shown.body->addWidget(m_description);
        column->addWidget(shown.contents);

        m_sections->addWidget(shown.frame);
        m_shown.emplace(section, shown);
        redraw(section);
    }
    m_end = new QWidget;
    m_end->setObjectName(QStringLiteral("end"));
    m_end->setFixedHeight(briefPoints(19.2));
    m_sections->addWidget(m_end);
    m_sections->addStretch(1);
    m_cards->setDetail(m_detail);
    fillSettings();
    m_description->setDetail(m_detail);
    for (ItemSection section : {ItemSection::findings, ItemSection::questions, ItemSection::prototype,
                                ItemSection::outcome})
        fillContents(section, true);
    m_built = m_detail;
}

namespace {

// Whether two details show the same in a section built by the brief's parts.
bool itemBriefSameContents(ItemSection section, const ItemDetail &a, const ItemDetail &b)
{
    switch (section) {
    case ItemSection::findings:
        return a.findings == b.findings;
    case ItemSection::questions:
        return a.answered() == b.answered() && a.answersChange() == b.answersChange();
    case ItemSection::prototype:
        return a.prototypes == b.prototypes;
    case ItemSection::outcome:
        return a.outcome == b.outcome && a.stage == b.stage && a.becomes == b.becomes && a.written == b.written &&
               a.signedOffAt == b.signedOffAt && a.openQuestions().empty() == b.openQuestions().empty();
    case ItemSection::settings:
    case ItemSection::description:
        break;
    }
    return false;
}

} // namespace

QWidget *ItemBrief::contents(ItemSection section)
{
    switch (section) {
    case ItemSection::findings:
        return ItemBriefParts::findings(m_detail);
    case ItemSection::questions:
        return ItemBriefParts::answered(*this, m_detail);
    case ItemSection::prototype:
        if (m_services) {
            const ItemBriefParts::Shows shows{m_services->shows, m_services->browsers};
            return ItemBriefParts::prototypes(*this, m_detail, &shows);
        }
        return ItemBriefParts::prototypes(*this, m_detail, nullptr);
    case ItemSection::outcome:
        return ItemBriefParts::outcome(*this, m_detail);
    case ItemSection::settings:
    case ItemSection::description:
        break;
    }
    return nullptr;
}

void ItemBrief::fillContents(ItemSection section, bool always)
{
    if (!always && m_built && itemBriefSameContents(section, *m_built, m_detail))
        return;
    // The old contents may hold the button being clicked: they go once the
    // click is over.
    if (QWidget *old = m_parts[section]) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QWidget *shown = contents(section);
    m_parts[section] = shown;
    m_shown.at(section).body->addWidget(shown);
}

void ItemBrief::fillSettings()
{
    // The old grid may hold the choice being made: it goes once that is over.
    if (m_settings) {
        m_settings->hide();
        m_settings->setParent(nullptr);
        m_settings->deleteLater();
    }
    const QPointer<ItemBrief> self(this);
    m_settings = ItemSettingsGrid::make(m_detail, [self](ItemSettingsChange change) {
        if (self)
            self->setSettings(change);
    });
    m_shown.at(ItemSection::settings).body->addWidget(m_settings);
}

bool ItemBrief::isOpen(ItemSection section) const
{
    return ItemBriefSections::filled(section, m_detail) && !m_folded.contains(section);
}

void ItemBrief::toggle(ItemSection section)
{
    if (!ItemBriefSections::filled(section, m_detail))
        return;
    if (!m_folded.erase(section))
        m_folded.insert(section);
    redraw(section);
}

void ItemBrief::redraw(ItemSection section)
{
    Section &shown = m_shown.at(section);
    const bool filled = ItemBriefSections::filled(section, m_detail);
    const bool open = isOpen(section);
    shown.frame->setVisible(ItemBriefSections::shown(section, m_detail));
    shown.chevron->setPixmap(briefChevron(open, *this));
    const QString title = QString::fromStdString(ItemBriefSections::title(section, m_detail));
    shown.title->setText(title);
    setAssistiveName(*shown.header, title);
    const ItemBriefSections::Meta meta = ItemBriefSections::meta(section, m_detail);
    shown.meta->setText(QString::fromStdString(meta.text));
    setAssistiveDescription(*shown.header, QString::fromStdString(meta.text));
    shown.meta->setFont(QuorlTheme::font(14.4, meta.tone ? QFont::DemiBold : QFont::Normal));
    shown.meta->setColour(meta.tone.value_or(LifecycleStyle::mutedForeground));
    shown.header->setEnabled(filled);
    shown.header->setChecked(open);
    static_cast<QGraphicsOpacityEffect *>(shown.header->graphicsEffect())->setOpacity(filled ? 1.0 : 0.5);
    shown.contents->setVisible(open);
}

void ItemBrief::setDetail(ItemDetail detail)
{
    keepingFocus([&] { draw(std::move(detail)); });
    // Measured once the focus is back: a part drawn anew that takes it
    // shows at once, the others on the loop's next turn.
    const std::array<std::size_t, 7> filled = m_detail.filled();
    if (m_filled && *m_filled != filled) {
        layout()->activate();
        m_column->widget()->layout()->activate();
        scrollTo(m_column->verticalScrollBar()->maximum());
    }
    if (m_onScreen)
        m_filled = filled;
}

void ItemBrief::draw(ItemDetail detail)
{
    m_detail = std::move(detail);
    QWidget *head = this->head();
    delete m_layout->replaceWidget(m_head, head);
    delete m_head;
    m_head = head;
    buildNextStep();
    m_cards->setDetail(m_detail);
    fillSettings();
    m_description->setDetail(m_detail);
    for (ItemSection section : {ItemSection::findings, ItemSection::questions, ItemSection::prototype,
                                ItemSection::outcome})
        fillContents(section, false);
    m_built = m_detail;
    for (ItemSection section : allItemSections())
        redraw(section);
}

std::optional<int> ItemBrief::anchor(ItemSection section) const
{
    const Section &shown = m_shown.at(section);
    if (!ItemBriefSections::shown(section, m_detail))
        return std::nullopt;
    return shown.frame->y();
}

void ItemBrief::take()
{
    if (!m_requests)
        return;
    const std::optional<ItemSectionRequest::Request> request = m_requests->request();
    if (!request || request->item != m_detail.id)
        return;
    m_requests->setRequest(std::nullopt);
    m_folded.erase(request->section);
    redraw(request->section);
    jump(request->section);
}

void ItemBrief::jump(ItemSection section)
{
    if (!ItemBriefSections::shown(section, m_detail))
        return;
    layout()->activate();
    m_column->widget()->layout()->activate();
    if (const std::optional<int> top = anchor(section))
        scrollTo(*top);
}

void ItemBrief::scrollTo(int value)
{
    QScrollBar *bar = m_column->verticalScrollBar();
    m_scrolling->stop();
    m_scrolling->setStartValue(bar->value());
    m_scrolling->setEndValue(std::clamp(value, bar->minimum(), bar->maximum()));
    m_scrolling->start();
}

void ItemBrief::follow()
{
    // Disabled, the brief lets go of the focus of the control that sent
    // the action, and Qt leaves it on nothing: the next Tab would start
    // from the window's first control. It comes back once the action has
    // ended, unless the person has put it elsewhere meanwhile.
    const bool sending = m_runner->sending();
    if (sending && !m_heldFocus)
        m_heldFocus = focusSpot();
    setEnabled(!sending);
    if (!sending && m_heldFocus) {
        const FocusSpot held = *std::exchange(m_heldFocus, std::nullopt);
        QWidget *now = window()->focusWidget();
        if (!now || now == window() || isAncestorOf(now))
            focusAgain(held);
    }
    const std::optional<std::string> &issue = m_runner->issue();
    m_issue->setText(issue ? QString::fromStdString(*issue) : QString());
    m_issue->setVisible(issue.has_value());
}

std::optional<ItemBrief::FocusSpot> ItemBrief::focusSpot() const
{
    QWidget *focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    FocusSpot spot{focused, FocusSpot::Part::other, ItemSection::settings, {0, keptFocusReason(*focused)}};
    if (m_nextStep->isAncestorOf(focused)) {
        spot.part = FocusSpot::Part::nextStep;
        spot.place = focusedPlace(*m_nextStep).value_or(spot.place);
        return spot;
    }
    for (const auto &[section, shown] : m_shown) {
        spot.section = section;
        if (shown.header == focused) {
            spot.part = FocusSpot::Part::header;
            return spot;
        }
        if (shown.contents->isAncestorOf(focused)) {
            spot.part = FocusSpot::Part::contents;
            spot.place = focusedPlace(*shown.contents).value_or(spot.place);
            return spot;
        }
    }
    spot.part = FocusSpot::Part::other;
    return spot;
}

void ItemBrief::focusAgain(const FocusSpot &spot)
{
    if (!isEnabled())
        return;
    const auto holds = [this](const QWidget &part) { return part.isAncestorOf(window()->focusWidget()); };
    QWidget *control = spot.control;
    if (control && control == window()->focusWidget())
        return;
    if (control && isAncestorOf(control) && control->isEnabled() && control->isVisibleTo(this)) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    switch (spot.part) {
    case FocusSpot::Part::nextStep:
        focusAtPlace(*m_nextStep, spot.place);
        if (holds(*m_nextStep))
            return;
        break;
    case FocusSpot::Part::contents: {
        const Section &shown = m_shown.at(spot.section);
        if (isOpen(spot.section)) {
            focusAtPlace(*shown.contents, spot.place);
            if (holds(*shown.contents))
                return;
        }
        // Nothing left to stand on in the section: its header.
        if (shown.header->isEnabled() && shown.frame->isVisibleTo(this)) {
            shown.header->setFocus(Qt::OtherFocusReason);
            return;
        }
        break;
    }
    case FocusSpot::Part::header:
    case FocusSpot::Part::other:
        break;
    }
    focusFirstControl(*this);
}

void ItemBrief::keepingFocus(const std::function<void()> &change)
{
    const std::optional<FocusSpot> spot = focusSpot();
    QScrollBar *bar = m_column->verticalScrollBar();
    const int top = bar->value();
    change();
    if (!spot || (spot->control && window()->focusWidget() == spot->control))
        return;
    focusAgain(*spot);
    // A control hidden with its old copy hands the focus on to the next one,
    // and the column scrolled to show that one: it goes back.
    bar->setValue(top);
}

void ItemBrief::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_onScreen)
        return;
    m_onScreen = true;
    m_filled = m_detail.filled();
    take();
}

void ItemBrief::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
}

} // namespace quorl

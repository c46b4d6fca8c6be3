#include "registry/windows/registry_browser.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/window_place.h"
#include "core/notification_hub.h"
#include "governance/governance_notifications.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "platform/theme/governance_tone.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "registry/registry_browser_model.h"
#include "registry/registry_library.h"
#include "registry/views/registry_account_line.h"
#include "registry/views/registry_one_line.h"
#include "widgets/style/opening_focus.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/long_text_label.h"
#include "widgets/text/themed_label.h"
#include "window_kit/window_head.h"
#include "workspace_kit/page_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr int browserCardMinimumWidth = 270;
constexpr int browserCardGap = 14;
constexpr int browserCardMinimumHeight = 145;

// One result: a button over the whole card, on the patterns tone at 12 %.
class RegistryResultCard final : public QWidget {
public:
    RegistryResultCard(const RegistryPattern &pattern, bool inProject, std::function<void()> open)
        : m_open(std::move(open))
    {
        setObjectName(QStringLiteral("registryResult"));
        setProperty("registryID", QString::fromStdString(pattern.id));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(browserCardMinimumHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        auto *head = new QHBoxLayout;
        // The name and description are the registry's, of any length.
        auto *name = new LongTextLabel(QuorlTheme::ink, QuorlTheme::font(17, QFont::DemiBold));
        name->setObjectName(QStringLiteral("resultName"));
        name->setWrappedText(QString::fromStdString(pattern.name));
        head->addWidget(name, 1);
        head->addWidget(new ThemedLabel(QStringLiteral("v%1").arg(pattern.version), QuorlTheme::muted,
                                        QuorlTheme::font(16)),
                        0, Qt::AlignTop);
        column->addLayout(head);
        auto *description = new LongTextLabel(QuorlTheme::muted, QuorlTheme::font(16));
        description->setObjectName(QStringLiteral("resultDescription"));
        description->setWrappedText(QString::fromStdString(pattern.description.value_or("")));
        // At most three lines of the description.
        description->setMaximumHeight(QFontMetrics(description->font()).lineSpacing() * 3);
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(description);
        column->addStretch(1);
        auto *foot = new QHBoxLayout;
        auto *author = new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(12));
        showOnOneLine(*author, QString::fromStdString(pattern.authorName));
        foot->addWidget(author);
        foot->addStretch(1);
        auto *where = new ThemedLabel(inProject ? QStringLiteral("In this project") : QStringLiteral("Not in this project"),
                                      QuorlTheme::muted, QuorlTheme::font(12));
        where->setObjectName(QStringLiteral("projectMark"));
        foot->addWidget(where);
        column->addLayout(foot);
        if (pattern.visibility == "private") {
            auto *lock = new QLabel;
            lock->setPixmap(QPixmap::fromImage(
                drawSymbol(QStringLiteral("lock"), 12, QuorlTheme::ink.in(palette()), devicePixelRatioF())));
            auto *row = new QHBoxLayout;
            row->setSpacing(4);
            row->addWidget(lock);
            row->addWidget(new ThemedLabel(QStringLiteral("Private"), QuorlTheme::ink, QuorlTheme::font(12)));
            row->addStretch(1);
            column->addLayout(row);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        QColor wash = governanceKindTone(GovernanceKind::patterns).in(palette());
        wash.setAlphaF(0.12f);
        painter.fillPath(path, QuorlTheme::card.in(palette()));
        painter.fillPath(path, wash);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
            m_open();
    }

private:
    std::function<void()> m_open;
};

// The cards in as many columns of at least 270 as the width allows, made
// only as they scroll into view: an answer may hold tens of thousands of
// results, and a card for each at once would hold the window for minutes.
class RegistryResultGrid final : public QWidget {
public:
    using MakeCard = std::function<QWidget *(int index)>;

    RegistryResultGrid() : m_layout(new QGridLayout(this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setHorizontalSpacing(browserCardGap);
        m_layout->setVerticalSpacing(browserCardGap);
    }

    // `count` results, none of whose cards is made yet.
    void setResults(int count, MakeCard make)
    {
        for (QWidget *card : std::as_const(m_cards))
            card->deleteLater();
        m_cards.clear();
        m_count = count;
        m_make = std::move(make);
        m_columns = 0;
        arrange();
    }
    const QList<QWidget *> &cards() const { return m_cards; }

    // Makes the cards of every row that starts above `bottom`, counted from
    // the grid's top; a card is never shorter than its minimum, so rows of
    // that height are enough.
    void reveal(int bottom)
    {
        arrange();
        const int rows = std::max(0, bottom) / (browserCardMinimumHeight + browserCardGap) + 1;
        const int wanted = std::min(m_count, rows * m_columns);
        while (m_cards.size() < wanted) {
            const int index = int(m_cards.size());
            QWidget *card = m_make(index);
            m_cards.push_back(card);
            m_layout->addWidget(card, index / m_columns, index % m_columns);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    int columns() const
    {
        return std::max(1, (width() + browserCardGap) / (browserCardMinimumWidth + browserCardGap));
    }

    void arrange()
    {
        const int columns = this->columns();
        if (columns == m_columns)
            return;
        m_columns = columns;
        for (QWidget *card : std::as_const(m_cards))
            m_layout->removeWidget(card);
        for (int column = 0; column < m_layout->columnCount(); ++column)
            m_layout->setColumnStretch(column, 0);
        for (int index = 0; index < m_cards.size(); ++index)
            m_layout->addWidget(m_cards[index], index / columns, index % columns);
        for (int column = 0; column < columns; ++column)
            m_layout->setColumnStretch(column, 1);
    }

    QGridLayout *m_layout;
    QList<QWidget *> m_cards;
    int m_count = 0;
    MakeCard m_make;
    int m_columns = 0;
};

} // namespace

RegistryBrowser::RegistryBrowser(AppModel &model, std::filesystem::path project, RegistryReview::Services services,
                                 QWidget *parent)
    : QWidget(parent), m_model(&model), m_project(std::move(project)), m_services(services),
      m_page(new RegistryBrowserModel(services.library.account(), m_project, this)), m_bar(new QWidget),
      m_error(new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(16))),
      m_progress(GitViewParts::progress()), m_scroll(new QScrollArea), m_grid(new RegistryResultGrid),
      m_empty(GitViewParts::emptyState(QStringLiteral("No matching patterns"), QStringLiteral("doc.text.magnifyingglass"),
                                      QString()))
{
    setObjectName(QStringLiteral("registryBrowser"));
    setAutoFillBackground(true);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, QuorlTheme::canvas.in(palette()));
    setPalette(canvas);
    setMinimumSize(720, 520);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new LifecycleParts::WindowHead(
        model, WindowPlace(WorkspaceSection::patterns, "Patterns", std::string("Import")), nullptr));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    body->setFont(QuorlTheme::font(16));
    column->addWidget(
        new ThemedLabel(QStringLiteral("Import patterns"), QuorlTheme::ink, QuorlTheme::font(26, QFont::DemiBold)));
    auto *account = new RegistryAccountLine(services.library.account(), std::nullopt);
    // In the column before it is shown: a line shown without a parent
    // would become a window of its own, menu bar and all.
    column->addWidget(account);
    account->setVisible(account->showsSomething());
    connect(account, &RegistryAccountLine::shownChanged, account,
            [account] { account->setVisible(account->showsSomething()); });
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bar);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_error);
    column->addWidget(m_progress, 0, Qt::AlignLeft);

    auto *scroll = m_scroll;
    passTabThrough(*scroll, QStringLiteral("Patterns"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *results = new QWidget;
    results->setAutoFillBackground(false);
    auto *resultsColumn = new QVBoxLayout(results);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(browserCardGap);
    resultsColumn->addWidget(m_grid);
    resultsColumn->addWidget(m_empty);
    resultsColumn->addStretch(1);
    scroll->setWidget(results);
    column->addWidget(scroll, 1);
    outer->addWidget(body, 1);
    // Its search and its results come with the account and the registry's
    // answer.
    focusFirstControlOnOpening(*this);

    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RegistryBrowser::revealCards);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RegistryBrowser::revealCards);
    connect(m_page, &RegistryBrowserModel::changed, this, &RegistryBrowser::redraw);
    connect(&services.library, &RegistryLibrary::changed, this, &RegistryBrowser::redraw);
    redraw();
}

RegistryBrowser::~RegistryBrowser() = default;

QList<QWidget *> RegistryBrowser::cards() const
{
    return static_cast<RegistryResultGrid *>(m_grid)->cards();
}

QCoro::Task<void> RegistryBrowser::open()
{
    if (m_opened)
        return []() -> QCoro::Task<void> { co_return; }();
    m_opened = true;
    return m_page->open();
}

void RegistryBrowser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_opened)
        startDetached(open());
}

void RegistryBrowser::rebuildBar()
{
    const std::pair<bool, bool> state{m_page->mine(), m_page->busy()};
    if (m_barState == state)
        return;
    m_barState = state;
    auto *row = static_cast<QHBoxLayout *>(m_bar->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    RegistryBrowserModel *page = m_page;
    row->addWidget(PageBar::segments<bool>({[page] { return page->mine(); }, [page](bool mine) { page->setMine(mine); }},
                                           {{true, QStringLiteral("My patterns")}, {false, QStringLiteral("Public patterns")}}));
    row->addWidget(PageBar::search(QStringLiteral("Search registry…"),
                                   {[page] { return page->query(); }, [page](QString text) { page->setQuery(std::move(text)); }},
                                   260, [page] { page->startSearch(); }));
    QWidget *search = PageBar::action(QStringLiteral("Search"), QString(), [page] { page->startSearch(); });
    search->setEnabled(!m_page->busy());
    row->addWidget(search);
    row->addStretch(1);
}

void RegistryBrowser::rebuildCards()
{
    std::vector<std::string> drawn;
    for (const RegistryPattern &result : m_page->results())
        drawn.push_back(result.id + (m_page->inProject(result) ? "+" : "-"));
    if (drawn == m_cardsDrawn)
        return;
    m_cardsDrawn = drawn;
    QPointer<RegistryBrowserModel> page(m_page);
    static_cast<RegistryResultGrid *>(m_grid)->setResults(int(drawn.size()), [page](int index) -> QWidget * {
        const RegistryPattern result = page->results()[std::size_t(index)];
        return new RegistryResultCard(result, page->inProject(result), [page, result] {
            if (page)
                page->choose(result);
        });
    });
    revealCards();
}

void RegistryBrowser::revealCards()
{
    // What is in view and one view further down.
    const int viewBottom = m_scroll->verticalScrollBar()->value() + 2 * m_scroll->viewport()->height();
    static_cast<RegistryResultGrid *>(m_grid)->reveal(viewBottom - m_grid->y());
}

void RegistryBrowser::redraw()
{
    rebuildBar();
    const std::optional<std::string> &error = m_page->error();
    m_error->setText(error ? QString::fromStdString(*error) : QString());
    m_error->setVisible(error.has_value());
    m_progress->setVisible(m_page->busy());
    rebuildCards();
    m_empty->setVisible(m_page->results().empty() && !m_page->busy() && !error);
    showReview();
}

void RegistryBrowser::showReview()
{
    const std::optional<RegistryReviewTarget> &target = m_page->review();
    if (!target) {
        m_reviewID.clear();
        return;
    }
    // A target for the review already showing keeps it.
    if (m_review && m_reviewID == target->id())
        return;
    if (m_review) {
        m_review->disconnect(this);
        m_review->deleteLater();
    }
    m_reviewID = target->id();
    QPointer<RegistryBrowserModel> page(m_page);
    NotificationHub *hub = &m_services.hub;
    m_review = new RegistryReview(
        m_project, *target,
        [page, hub](const GovernanceItem &saved) {
            hub->post(governanceSavedNotification, nullptr);
            if (page)
                page->reviewSaved(saved);
        },
        m_services, this);
    m_review->setAttribute(Qt::WA_DeleteOnClose);
    m_review->setWindowModality(Qt::WindowModal);
    connect(m_review, &QDialog::finished, this, [this] {
        m_reviewID.clear();
        m_page->reviewClosed();
    });
    m_review->open();
}

} // namespace quorl

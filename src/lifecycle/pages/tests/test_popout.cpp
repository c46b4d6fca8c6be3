#include "lifecycle/pages/tests/test_popout.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"
#include "lifecycle/models/store_change_watch.h"
#include "lifecycle/models/test_edits.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/tests/blinking_text.h"
#include "lifecycle/pages/tests/growing_text_field.h"
#include "lifecycle/pages/tests/test_forms.h"
#include "lifecycle/pages/tests/tests_popover.h"
#include "lifecycle/views/cards/lean_line.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/work/runs_pane.h"
#include "platform/theme/symbols.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/cards/status_pill.h"
#include "widgets/layout/heads.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/facts.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr double popoutLabelWidth = 115.2;

QPushButton *popoutVerdict(const QString &text, VerdictButtonStyle::Style style, const QString &symbol = {})
{
    auto *button = new QPushButton(text);
    button->setObjectName(text);
    if (!symbol.isEmpty()) {
        button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(symbol, 12, Qt::black, 2.0))));
        button->setIconSize(QSize(12, 12));
    }
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

QLabel *popoutLabel(const QString &text)
{
    auto *label = new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
    label->setFixedWidth(px(popoutLabelWidth));
    return label;
}

bool popoutIsDigit(QChar character)
{
    return character.isDigit();
}

} // namespace

TestPopout::TestPopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid testID, std::optional<QUuid> story,
                       bool windowed, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_testID(testID), m_story(story),
      m_windowed(windowed), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("testPopout"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    const std::shared_ptr<bool> alive = m_alive;
    m_changes = watchStoreChanges(model.services().hub, m_store.get(), [this, alive] {
        if (*alive)
            startDetached(load());
    });
    rebuild();
}

TestPopout::~TestPopout()
{
    *m_alive = false;
}

void TestPopout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    startDetached(load());
}

QCoro::Task<void> TestPopout::load()
{
    if (!m_store || !m_model)
        co_return;
    // Nothing of this popout is touched after the wait: it may be gone.
    auto reading = loading(QPointer<TestPopout>(this), m_store, m_testID, m_model->services().clock.now());
    co_await std::move(reading);
}

QCoro::Task<void> TestPopout::loading(QPointer<TestPopout> popout, std::shared_ptr<ProjectStore> store, QUuid test,
                                      Date now)
{
    std::optional<TestDetail> detail;
    std::optional<std::string> failure;
    try {
        auto reading = TestDetail::load(test, store, now);
        detail = co_await std::move(reading);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!popout)
        co_return;
    if (detail) {
        popout->m_detail = std::move(detail);
        popout->m_error.reset();
    } else {
        popout->m_error = failure;
        popout->m_stoppedBecause.reset();
        popout->m_detail.reset();
    }
    popout->rebuild();
}

void TestPopout::rebuild()
{
    // Drawn anew (Run now put out while the test runs, the outcome shown),
    // the pop-out keeps the keyboard at its place among its controls: the
    // control that had it goes with the old parts, and the focus would go
    // to nothing, or in a peek to its first control.
    redrawKeepingFocus(*this, [this] { rebuildParts(); });
}

void TestPopout::rebuildParts()
{
    if (m_body)
        m_body->deleteLater();
    m_approveButton = nullptr;
    emptyLayout(*m_column);
    m_column->addWidget(makeHead());
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    m_body = body;
    if (!m_detail) {
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(px(28.8), px(28.8), px(28.8), px(28.8));
        if (m_error) {
            auto *line = new ThemedLabel(QString::fromStdString(*m_error), LifecycleStyle::destructive,
                                         QuorlTheme::font(15.6));
            line->setObjectName(QStringLiteral("loadError"));
            line->setWordWrap(true);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
        } else {
            auto *spinner = new QProgressBar;
            spinner->setObjectName(QStringLiteral("spinner"));
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(48, 6);
            column->addWidget(spinner, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        column->addStretch(1);
        m_column->addWidget(body, 1);
        return;
    }
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *main = new QWidget;
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(m_editing ? makeEditor(*m_detail) : makeDocument(*m_detail), 1);
    mainColumn->addWidget(makeBar(*m_detail));
    row->addWidget(main, 1);
    if (m_detail->test.status != TestStatus::discovered) {
        auto *runs = new LifecycleParts::RunsPane(QStringLiteral("clock"), QStringLiteral("Runs"),
                                                  QStringLiteral("last 30 days"), m_detail->runs, m_hooks.openLog);
        runs->setObjectName(QStringLiteral("runs"));
        row->addWidget(runs);
    }
    m_column->addWidget(body, 1);
    if (m_approvePopover)
        m_approvePopover->setAnchor(m_approveButton);
}

QWidget *TestPopout::makeHead()
{
    QWidget *leading = nullptr;
    if (m_detail) {
        leading = new QWidget;
        auto *row = new QHBoxLayout(leading);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(9.6));
        auto *kind = new KindTag(QString::fromStdString(m_detail->test.kind));
        kind->setObjectName(QStringLiteral("kindTag"));
        row->addWidget(kind);
        if (m_detail->test.status == TestStatus::discovered) {
            auto *pill = new StatusPill(QStringLiteral("Discovered"), StatusTone::plain, false);
            pill->setObjectName(QStringLiteral("discoveredPill"));
            row->addWidget(pill);
        }
    }
    LifecycleParts::PopoutHead *head = nullptr;
    if (m_windowed) {
        QWidget *trail = nullptr;
        if (m_hooks.trail) {
            std::optional<std::string> item;
            if (m_detail)
                item = m_detail->test.name;
            trail = m_hooks.trail(WindowPlace(WorkspaceSection::tests, "Tests", item));
        }
        head = new LifecycleParts::PopoutHead(m_model ? m_model->projectPalette() : ProjectPalette{}, trail, nullptr,
                                              leading);
    } else {
        head = new LifecycleParts::PopoutHead({m_hooks.open, m_hooks.close, false}, nullptr, leading);
    }
    head->setObjectName(QStringLiteral("head"));
    return head;
}

QWidget *TestPopout::makeDocument(const TestDetail &detail)
{
    auto *document = new LifecycleParts::Document(QStringLiteral("Test"), 21.6);
    document->setObjectName(QStringLiteral("document"));
    document->column().addWidget(new LifecycleParts::Title(QString::fromStdString(detail.test.name)));
    document->column().addWidget(new LifecycleParts::Facts(detail.facts, popoutLabelWidth));
    if (!detail.selectedBy.empty()) {
        auto *block = new LifecycleParts::Block(QStringLiteral("Selected by"));
        block->setObjectName(QStringLiteral("selectedBy"));
        block->setMaximumWidth(px(576));
        block->column().setSpacing(px(4.8));
        for (const LeanStory &story : detail.selectedBy) {
            auto *button = new QPushButton;
            button->setObjectName(QStringLiteral("story"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
            auto *inside = new QVBoxLayout(button);
            inside->setContentsMargins(0, 0, 0, 0);
            auto *line = new LifecycleParts::LeanLine(story);
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(line);
            button->setMinimumHeight(line->sizeHint().height());
            connect(button, &QPushButton::clicked, this, [this, subject = story.subject, epic = story.epicID] {
                if (m_model)
                    WorkRoute::shared().open(subject, epic, *m_model);
                if (m_hooks.close)
                    m_hooks.close();
            });
            block->column().addWidget(button);
        }
        document->column().addWidget(block);
    }
    document->column().addStretch(1);
    return document;
}

QWidget *TestPopout::makeEditor(const TestDetail &detail)
{
    auto *document = new LifecycleParts::Document(QStringLiteral("Test"), 21.6);
    document->setObjectName(QStringLiteral("editor"));
    document->column().addWidget(new LifecycleParts::Title(QString::fromStdString(detail.test.name)));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(px(14.4));
    grid->setVerticalSpacing(px(9.6));
    int rowIndex = 0;
    auto addRow = [&](const QString &label, QWidget *control) {
        grid->addWidget(popoutLabel(label), rowIndex, 0, Qt::AlignLeft | Qt::AlignBaseline);
        if (control)
            grid->addWidget(control, rowIndex, 1, Qt::AlignLeft | Qt::AlignBaseline);
        ++rowIndex;
    };
    auto field = [&](const QString &label, const QString &placeholder, const QString &text, bool mono) {
        auto *edit = new QLineEdit(text);
        edit->setObjectName(label);
        edit->setPlaceholderText(placeholder);
        setAssistiveName(*edit, label);
        edit->setFont(mono ? QuorlTheme::font(12, QFont::Normal, true) : QuorlTheme::font(15.6));
        edit->setMinimumWidth(px(384));
        addRow(label, edit);
        return edit;
    };
    const ProjectTest &test = *m_editing;
    QLineEdit *name = field(QStringLiteral("Name"), QStringLiteral("Name"), QString::fromStdString(test.name), false);
    connect(name, &QLineEdit::textEdited, this, [this](const QString &text) { setText(&ProjectTest::name, text); });
    QLineEdit *kind = field(QStringLiteral("Kind"), QStringLiteral("Kind"), QString::fromStdString(test.kind), false);
    connect(kind, &QLineEdit::textEdited, this, [this](const QString &text) { setText(&ProjectTest::kind, text); });
    QLineEdit *command =
        field(QStringLiteral("Command"), QStringLiteral("Command"), QString::fromStdString(test.command), true);
    connect(command, &QLineEdit::textEdited, this,
            [this](const QString &text) { setText(&ProjectTest::command, text); });
    auto *proves = new GrowingTextField(QStringLiteral("What it proves"), 3);
    proves->setObjectName(QStringLiteral("Proves"));
    setAssistiveName(*proves, QStringLiteral("Proves"));
    proves->setFont(QuorlTheme::font(15.6));
    proves->setMinimumWidth(px(384));
    proves->setPlainText(QString::fromStdString(test.proves.value_or(std::string())));
    connect(proves, &QPlainTextEdit::textChanged, this,
            [this, proves] { setOptionalText(&ProjectTest::proves, proves->toPlainText()); });
    addRow(QStringLiteral("Proves"), proves);
    QLineEdit *cwd = field(QStringLiteral("Runs in"), QStringLiteral("The worktree"),
                           QString::fromStdString(test.cwd.value_or(std::string())), false);
    connect(cwd, &QLineEdit::textEdited, this, [this](const QString &text) { setOptionalText(&ProjectTest::cwd, text); });
    auto *atOnceRow = new QWidget;
    auto *atOnceLine = new QHBoxLayout(atOnceRow);
    atOnceLine->setContentsMargins(0, 0, 0, 0);
    atOnceLine->setSpacing(px(7.2));
    auto *limit = new QLineEdit(test.atOnce ? QString::number(*test.atOnce) : QString());
    limit->setObjectName(QStringLiteral("At once"));
    limit->setPlaceholderText(QStringLiteral("No limit"));
    setAssistiveName(*limit, QStringLiteral("At once"));
    limit->setFont(QuorlTheme::font(15.6));
    limit->setFixedWidth(px(76.8));
    connect(limit, &QLineEdit::textEdited, this, [this](const QString &text) { setAtOnce(text); });
    atOnceLine->addWidget(limit);
    auto *note = new ThemedLabel(QStringLiteral("runs of this test at the same time, for one that cannot run beside itself"),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
    note->setWordWrap(true);
    atOnceLine->addWidget(note, 1, Qt::AlignVCenter);
    addRow(QStringLiteral("At once"), atOnceRow);
    for (const ScopeKind scopeKind : {ScopeKind::app, ScopeKind::feature}) {
        auto *boxes = new QWidget;
        boxes->setObjectName(scopeKind == ScopeKind::app ? QStringLiteral("apps") : QStringLiteral("features"));
        auto *flow = new WorkspaceFlowLayout(6, boxes);
        for (const ScopeChoice &choice : detail.allScopes) {
            if (choice.kind != scopeKind)
                continue;
            auto *box = new QCheckBox(QString::fromStdString(choice.name));
            box->setObjectName(QStringLiteral("scope"));
            box->setProperty("scope", choice.id);
            box->setChecked(m_editingScopes.contains(choice.id));
            connect(box, &QCheckBox::toggled, this, [this, id = choice.id](bool on) { setScopeTicked(id, on); });
            flow->addWidget(box);
        }
        addRow(scopeKind == ScopeKind::app ? QStringLiteral("Apps") : QStringLiteral("Features"), boxes);
    }
    grid->setColumnStretch(1, 1);
    document->column().addLayout(grid);
    document->column().addStretch(1);
    return document;
}

QWidget *TestPopout::makeBar(const TestDetail &detail)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("actionBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(px(28.8), px(12), px(28.8), px(16.8));
    column->setSpacing(px(6));
    auto *row = new QHBoxLayout;
    row->setSpacing(px(9.6));
    if (m_editing) {
        QPushButton *save = popoutVerdict(QStringLiteral("Save"), VerdictButtonStyle::Style::good);
        connect(save, &QPushButton::clicked, this, &TestPopout::save);
        row->addWidget(save);
        QPushButton *cancel = popoutVerdict(QStringLiteral("Cancel"), VerdictButtonStyle::Style::plain);
        connect(cancel, &QPushButton::clicked, this, &TestPopout::cancelEdit);
        row->addWidget(cancel);
    } else {
        if (detail.test.status == TestStatus::discovered) {
            QPushButton *approve =
                popoutVerdict(QStringLiteral("Approve"), VerdictButtonStyle::Style::good, QStringLiteral("checkmark"));
            connect(approve, &QPushButton::clicked, this, [this] { setApproving(true); });
            m_approveButton = approve;
            row->addWidget(approve);
        } else {
            QPushButton *run =
                popoutVerdict(QStringLiteral("Run now"), VerdictButtonStyle::Style::good, QStringLiteral("arrow.right"));
            run->setEnabled(!m_running && m_model && m_model->project());
            connect(run, &QPushButton::clicked, this, &TestPopout::runNow);
            row->addWidget(run);
        }
        QPushButton *edit = popoutVerdict(QStringLiteral("Edit"), VerdictButtonStyle::Style::plain);
        connect(edit, &QPushButton::clicked, this, &TestPopout::edit);
        row->addWidget(edit);
        QPushButton *retire = popoutVerdict(QStringLiteral("Retire"), VerdictButtonStyle::Style::plain);
        connect(retire, &QPushButton::clicked, this, &TestPopout::retire);
        row->addWidget(retire);
    }
    if (m_run) {
        const QString text = QString::fromStdString(*m_run);
        // A pass on a rerun is a pass, in the amber its row shows it in.
        const ThemeColour colour = m_running                               ? LifecycleStyle::blueStrong
                                   : text.startsWith(QLatin1String("passed")) ? LifecycleStyle::successText
                                   : text.startsWith(QLatin1String("flaky"))  ? LifecycleStyle::amberText
                                                                             : LifecycleStyle::redText;
        auto *runText = new BlinkingText(text, colour, QuorlTheme::font(11, QFont::DemiBold), m_running);
        runText->setObjectName(QStringLiteral("runText"));
        row->addWidget(runText);
    }
    row->addStretch(1);
    if (!m_editing)
        row->addWidget(new ProjectManagerCommand(QStringLiteral("Review"), reviewRequest(detail.test), false));
    column->addLayout(row);
    if (const std::optional<std::string> &sentence = m_error ? m_error : m_stoppedBecause) {
        auto *line = new ThemedLabel(QString::fromStdString(*sentence), LifecycleStyle::destructive, QuorlTheme::font(11));
        line->setObjectName(QStringLiteral("errorLine"));
        line->setWordWrap(true);
        line->setMaximumHeight(2 * QFontMetrics(line->font()).lineSpacing() + 2);
        column->addWidget(line);
    }
    return bar;
}

QString TestPopout::reviewRequest(const ProjectTest &test)
{
    return QStringLiteral("Review ") + QString::fromStdString(test.name)
           + (test.status == TestStatus::discovered
                  ? QStringLiteral(": what does it prove, and which apps and features does it cover?")
                  : QStringLiteral(": does it still prove what it says?"));
}

QStringList TestPopout::barButtons() const
{
    QStringList texts;
    if (!m_body)
        return texts;
    if (auto *bar = m_body->findChild<QWidget *>(QStringLiteral("actionBar")))
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            if (!qobject_cast<ProjectManagerButton *>(button))
                texts.push_back(button->text());
    return texts;
}

QPushButton *TestPopout::button(const QString &text) const
{
    return m_body ? m_body->findChild<QPushButton *>(text) : nullptr;
}

ApproveTestForm *TestPopout::approveForm() const
{
    return m_approvePopover ? m_approvePopover->findChild<ApproveTestForm *>() : nullptr;
}

std::optional<QString> TestPopout::errorLine() const
{
    if (auto *line = m_body ? m_body->findChild<QLabel *>(QStringLiteral("errorLine")) : nullptr)
        return line->text();
    return std::nullopt;
}

void TestPopout::setError(std::optional<std::string> error)
{
    if (error)
        m_stoppedBecause.reset();
    m_error = std::move(error);
    rebuild();
}

void TestPopout::edit()
{
    if (!m_detail)
        return;
    m_editing = m_detail->test;
    m_editingScopes = std::set<QUuid>(m_detail->scopes.begin(), m_detail->scopes.end());
    rebuild();
}

void TestPopout::cancelEdit()
{
    m_editing.reset();
    rebuild();
}

void TestPopout::setText(std::string ProjectTest::*field, const QString &text)
{
    if (m_editing)
        (*m_editing).*field = text.toStdString();
}

void TestPopout::setOptionalText(std::optional<std::string> ProjectTest::*field, const QString &text)
{
    if (!m_editing)
        return;
    if (text.isEmpty())
        ((*m_editing).*field).reset();
    else
        (*m_editing).*field = text.toStdString();
}

std::optional<std::int64_t> TestPopout::atOnce(const QString &text)
{
    QString digits;
    for (const QChar character : text)
        if (popoutIsDigit(character))
            digits.push_back(character);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar character : digits)
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return std::int64_t(value);
}

void TestPopout::setAtOnce(const QString &text)
{
    if (m_editing)
        m_editing->atOnce = atOnce(text);
}

void TestPopout::setScopeTicked(const QUuid &scope, bool ticked)
{
    if (ticked)
        m_editingScopes.insert(scope);
    else
        m_editingScopes.erase(scope);
}

void TestPopout::save()
{
    if (!m_editing || !m_detail)
        return;
    std::vector<QUuid> scopes;
    for (const ScopeChoice &choice : m_detail->allScopes)
        if (m_editingScopes.contains(choice.id))
            scopes.push_back(choice.id);
    startDetached(saving(QPointer<TestPopout>(this), *m_editing, std::move(scopes), m_store));
}

QCoro::Task<void> TestPopout::saving(QPointer<TestPopout> popout, ProjectTest test, std::vector<QUuid> scopes,
                                     std::shared_ptr<ProjectStore> store)
{
    std::optional<std::string> failure;
    try {
        auto writing = TestEdits::save(std::move(test), std::move(scopes), store);
        co_await std::move(writing);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!popout)
        co_return;
    if (!failure)
        popout->m_editing.reset();
    popout->setError(failure ? failure : popout->m_error);
}

void TestPopout::retire()
{
    startDetached(retiring(QPointer<TestPopout>(this), m_testID, m_store));
}

QCoro::Task<void> TestPopout::retiring(QPointer<TestPopout> popout, QUuid test, std::shared_ptr<ProjectStore> store)
{
    std::optional<std::string> failure;
    try {
        auto writing = store->transaction([test](StoreSession &session) { retireTest(session, test); });
        co_await std::move(writing);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!popout)
        co_return;
    if (failure) {
        popout->setError(failure);
        co_return;
    }
    if (popout->m_hooks.close)
        popout->m_hooks.close();
}

void TestPopout::runNow()
{
    if (!m_detail || !m_model || !m_model->project() || m_running)
        return;
    m_running = true;
    m_run = "running";
    m_stoppedBecause.reset();
    rebuild();
    startDetached(runningNow(QPointer<TestPopout>(this), m_model, m_detail->test, m_story, m_store));
}

QCoro::Task<void> TestPopout::runningNow(QPointer<TestPopout> popout, QPointer<AppModel> model, ProjectTest test,
                                         std::optional<QUuid> story, std::shared_ptr<ProjectStore> store)
{
    std::optional<TestRunWords> words;
    std::optional<std::string> failure;
    try {
        if (!model)
            throw QuorlError("No project record is open.");
        std::shared_ptr<LifecycleActing> actions = model->actions();
        if (!actions)
            throw QuorlError("No project record is open.");
        if (story) {
            auto running = TestEdits::runStoryGate(*story, test.id, actions, store);
            words = co_await std::move(running);
        } else {
            auto running = TestEdits::runNow(test, actions, store);
            words = co_await std::move(running);
        }
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!popout)
        co_return;
    popout->m_running = false;
    popout->m_run.reset();
    if (words) {
        popout->m_run = std::move(words->outcome);
        popout->m_stoppedBecause = std::move(words->stoppedBecause);
    }
    if (failure)
        popout->m_error = failure;
    popout->rebuild();
}

void TestPopout::setApproving(bool approving)
{
    m_approving = approving;
    if (!approving) {
        if (m_approvePopover)
            m_approvePopover->deleteLater();
        m_approvePopover = nullptr;
        return;
    }
    if (m_approvePopover || !m_approveButton)
        return;
    m_approvePopover = new TestsPopover(this, m_approveButton,
                                        new ApproveTestForm(m_store, m_testID, [this] { setApproving(false); }),
                                        [this] { setApproving(false); });
}

void TestPopout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl

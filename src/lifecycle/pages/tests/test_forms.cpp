#include "lifecycle/pages/tests/test_forms.h"

#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "lifecycle/pages/tests/growing_text_field.h"
#include "lifecycle/pages/tests/tests_page_rules.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/ctrl_return_presses.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

QVBoxLayout *formsColumn(QWidget &form)
{
    form.setFixedWidth(px(NewTestForm::formWidth));
    form.setFont(QuorlTheme::font(15.6));
    auto *column = new QVBoxLayout(&form);
    column->setContentsMargins(px(16.8), px(16.8), px(16.8), px(16.8));
    column->setSpacing(px(9.6));
    return column;
}

QLineEdit *formsField(const QString &placeholder, const QFont &font, const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    setAssistiveName(*field, placeholder);
    field->setFont(font);
    return field;
}

QPushButton *formsButton(const QString &text, VerdictButtonStyle::Style style, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

QLabel *formsErrorLine()
{
    auto *line = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(11));
    line->setObjectName(QStringLiteral("error"));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->hide();
    return line;
}

bool formsIsProvesSpace(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t') || character == QLatin1Char('\n')
           || character == QLatin1Char('\r');
}

} // namespace

NewTestForm::NewTestForm(Create create, std::function<void()> cancel, QWidget *parent)
    : QWidget(parent), m_create(std::move(create)), m_cancelAction(std::move(cancel))
{
    setObjectName(QStringLiteral("newTestForm"));
    QVBoxLayout *column = formsColumn(*this);
    m_name = formsField(QStringLiteral("Name"), QuorlTheme::font(15.6), QStringLiteral("name"));
    m_kind = formsField(QStringLiteral("Kind: unit, e2e, visual…"), QuorlTheme::font(15.6), QStringLiteral("kind"));
    m_command = formsField(QStringLiteral("Command"), QuorlTheme::font(12, QFont::Normal, true), QStringLiteral("command"));
    // The monospaced field is as tall as the other two.
    m_command->setMinimumHeight(m_name->sizeHint().height());
    for (QLineEdit *field : {m_name, m_kind, m_command}) {
        column->addWidget(field);
        connect(field, &QLineEdit::textChanged, this, &NewTestForm::follow);
    }
    m_error = formsErrorLine();
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = formsButton(QStringLiteral("Cancel"), VerdictButtonStyle::Style::plain, QStringLiteral("cancel"));
    m_add = formsButton(QStringLiteral("Add"), VerdictButtonStyle::Style::good, QStringLiteral("add"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cancelAction)
            m_cancelAction();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!ready() || m_busy || !m_create)
            return;
        m_create(m_name->text(), m_kind->text(), m_command->text());
    });
    // Return in any field is Add, the form's default button; a disabled
    // Add takes no click.
    for (QLineEdit *field : {m_name, m_kind, m_command})
        connect(field, &QLineEdit::returnPressed, m_add, &QPushButton::click);
    follow();
}

bool NewTestForm::ready() const
{
    return !TestsPageRules::trimmed(m_name->text()).isEmpty() && !TestsPageRules::trimmed(m_kind->text()).isEmpty()
           && !TestsPageRules::trimmed(m_command->text()).isEmpty();
}

void NewTestForm::setBusy(bool busy)
{
    m_busy = busy;
    for (QLineEdit *field : {m_name, m_kind, m_command})
        field->setReadOnly(busy);
    follow();
}

void NewTestForm::setError(std::optional<QString> error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    adjustSize();
}

void NewTestForm::follow()
{
    m_add->setEnabled(ready() && !m_busy);
}

ApproveTestForm::ApproveTestForm(std::shared_ptr<ProjectStore> store, QUuid testID, std::function<void()> done,
                                 QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_testID(testID), m_done(std::move(done))
{
    setObjectName(QStringLiteral("approveTestForm"));
    QVBoxLayout *column = formsColumn(*this);
    m_proves = new GrowingTextField(QStringLiteral("Proves"), 3);
    m_proves->setObjectName(QStringLiteral("proves"));
    m_proves->setFont(QuorlTheme::font(15.6));
    column->addWidget(m_proves);
    connect(m_proves, &QPlainTextEdit::textChanged, this, &ApproveTestForm::follow);
    m_sections = new QWidget;
    m_sectionsColumn = new QVBoxLayout(m_sections);
    m_sectionsColumn->setContentsMargins(0, 0, 0, 0);
    m_sectionsColumn->setSpacing(px(9.6));
    column->addWidget(m_sections);
    m_error = formsErrorLine();
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = formsButton(QStringLiteral("Cancel"), VerdictButtonStyle::Style::plain, QStringLiteral("cancel"));
    m_approve = formsButton(QStringLiteral("Approve"), VerdictButtonStyle::Style::good, QStringLiteral("approve"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_approve);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_done)
            m_done();
    });
    connect(m_approve, &QPushButton::clicked, this, &ApproveTestForm::approve);
    // Return is a new line of what the test proves.
    pressWithCtrlReturn(*this, *m_approve);
    rebuildScopes();
    follow();
    if (m_store)
        startDetached(load(QPointer<ApproveTestForm>(this), m_store, m_testID));
}

QCoro::Task<void> ApproveTestForm::load(QPointer<ApproveTestForm> form, std::shared_ptr<ProjectStore> store, QUuid test)
{
    Loaded loaded;
    try {
        auto readingScopes = store->list<Scope>(false);
        const std::vector<Scope> all = co_await std::move(readingScopes);
        loaded.choices = ScopeChoice::byName(all);
        auto readingLinks = store->perform([test](StoreSession &session) { return scopesOfTest(session, test); });
        const std::vector<Scope> linked = co_await std::move(readingLinks);
        std::set<QUuid> ids;
        for (const Scope &scope : linked)
            ids.insert(scope.id);
        loaded.scopes = std::move(ids);
        auto fetching = store->fetch<ProjectTest>(test, false);
        const std::optional<ProjectTest> found = co_await std::move(fetching);
        loaded.proves = found && found->proves ? QString::fromStdString(*found->proves) : QString();
    } catch (...) {
        loaded.error = QString::fromStdString(errorDescription(std::current_exception()));
    }
    if (form)
        form->applyLoaded(std::move(loaded));
}

void ApproveTestForm::applyLoaded(Loaded loaded)
{
    m_loaded = true;
    if (loaded.choices)
        m_choices = std::move(*loaded.choices);
    if (loaded.scopes)
        m_scopes = std::move(*loaded.scopes);
    if (loaded.proves)
        m_proves->setPlainText(*loaded.proves);
    if (loaded.error)
        setError(loaded.error);
    rebuildScopes();
    follow();
}

void ApproveTestForm::rebuildScopes()
{
    while (QLayoutItem *item = m_sectionsColumn->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const ScopeKind kind : {ScopeKind::app, ScopeKind::feature}) {
        std::vector<const ScopeChoice *> ofKind;
        for (const ScopeChoice &choice : m_choices)
            if (choice.kind == kind)
                ofKind.push_back(&choice);
        if (ofKind.empty())
            continue;
        auto *section = new QWidget;
        section->setObjectName(kind == ScopeKind::app ? QStringLiteral("apps") : QStringLiteral("features"));
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(4);
        sectionColumn->addWidget(new ThemedLabel(kind == ScopeKind::app ? QStringLiteral("Apps")
                                                                        : QStringLiteral("Features"),
                                                 LifecycleStyle::mutedForeground, QuorlTheme::font(15.6)));
        auto *boxes = new QWidget;
        auto *flow = new WorkspaceFlowLayout(6, boxes);
        for (const ScopeChoice *choice : ofKind) {
            auto *box = new QCheckBox(QString::fromStdString(choice->name));
            box->setObjectName(QStringLiteral("scope"));
            box->setProperty("scope", choice->id);
            box->setChecked(m_scopes.contains(choice->id));
            connect(box, &QCheckBox::toggled, this, [this, id = choice->id](bool on) { setTicked(id, on); });
            flow->addWidget(box);
        }
        sectionColumn->addWidget(boxes);
        m_sectionsColumn->addWidget(section);
    }
    m_sections->setVisible(m_sectionsColumn->count() > 0);
    adjustSize();
}

QCheckBox *ApproveTestForm::checkBox(const QUuid &scope) const
{
    for (QCheckBox *box : findChildren<QCheckBox *>(QStringLiteral("scope")))
        if (box->property("scope").toUuid() == scope)
            return box;
    return nullptr;
}

void ApproveTestForm::setTicked(const QUuid &scope, bool ticked)
{
    if (ticked)
        m_scopes.insert(scope);
    else
        m_scopes.erase(scope);
}

std::vector<QUuid> ApproveTestForm::chosen(const std::vector<ScopeChoice> &choices, const std::set<QUuid> &ticked)
{
    std::vector<QUuid> ids;
    for (const ScopeChoice &choice : choices)
        if (ticked.contains(choice.id))
            ids.push_back(choice.id);
    return ids;
}

QString ApproveTestForm::trimmedProves(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && formsIsProvesSpace(text[start]))
        ++start;
    while (end > start && formsIsProvesSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

void ApproveTestForm::approve()
{
    const QString proves = trimmedProves(m_proves->toPlainText());
    if (m_busy || proves.isEmpty() || !m_store)
        return;
    m_busy = true;
    follow();
    startDetached(approving(QPointer<ApproveTestForm>(this), m_store, m_testID, proves.toStdString(),
                            chosen(m_choices, m_scopes)));
}

QCoro::Task<void> ApproveTestForm::approving(QPointer<ApproveTestForm> form, std::shared_ptr<ProjectStore> store,
                                             QUuid test, std::string proves, std::vector<QUuid> scopes)
{
    std::optional<QString> failure;
    try {
        auto writing = store->transaction([test, proves, scopes](StoreSession &session) {
            approveTest(session, test, proves, scopes, std::nullopt, std::nullopt);
        });
        co_await std::move(writing);
    } catch (...) {
        failure = QString::fromStdString(errorDescription(std::current_exception()));
    }
    if (!form)
        co_return;
    form->m_busy = false;
    form->follow();
    if (failure) {
        form->setError(failure);
        co_return;
    }
    if (form->m_done)
        form->m_done();
}

void ApproveTestForm::setError(std::optional<QString> error)
{
    m_errorText = std::move(error);
    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
    adjustSize();
}

void ApproveTestForm::follow()
{
    m_approve->setEnabled(!m_busy && !trimmedProves(m_proves->toPlainText()).isEmpty());
}

} // namespace quorl

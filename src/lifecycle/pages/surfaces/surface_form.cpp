#include "lifecycle/pages/surfaces/surface_form.h"

#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/views/surface_detail.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/browser_picker.h"
#include "record/store_enum.h"
#include "record/store_session.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/field_face.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr double surfaceFormFontSize = 15.6;
constexpr double surfaceFieldLabelWidth = 96;
const std::vector<SurfaceKind> surfaceFormKinds{SurfaceKind::phone, SurfaceKind::simulator, SurfaceKind::browser,
                                                SurfaceKind::design, SurfaceKind::debug};

QLabel *surfaceFieldLabel(const QString &text)
{
    auto *label = new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
    label->setFixedWidth(px(surfaceFieldLabelWidth));
    return label;
}

QLineEdit *surfaceFieldEdit(const QString &name, const QString &placeholder, bool mono, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setFont(mono ? QuorlTheme::font(12, QFont::Normal, true) : QuorlTheme::font(surfaceFormFontSize));
    return edit;
}

QString surfaceCommandText(const std::optional<std::string> &command)
{
    return command ? QString::fromStdString(*command) : QString();
}

QPushButton *surfaceFormButton(const QString &title, const char *name, VerdictButtonStyle::Style style)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(QuorlTheme::font(12));
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

} // namespace

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

Surface SurfaceFields::blank()
{
    return Surface("", SurfaceKind::browser, "", 1, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt);
}

bool SurfaceFields::ready(const Surface &draft)
{
    return !trimmedOfSpacesAndTabs(QString::fromStdString(draft.name)).isEmpty() &&
           !trimmedOfSpacesAndTabs(QString::fromStdString(draft.target)).isEmpty();
}

std::optional<std::string> SurfaceFields::command(const QString &typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    return typed.toStdString();
}

SurfaceFields::SurfaceFields(Surface draft, BrowserCatalog &catalog, std::function<void(const Surface &)> changed,
                             QWidget *parent)
    : QWidget(parent), m_draft(std::move(draft)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("surfaceFields"));
    setFont(QuorlTheme::font(surfaceFormFontSize));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(px(14.4));
    grid->setVerticalSpacing(px(9.6));
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each label names its control for a screen reader, as it does for the eye.
    const auto addRow = [grid, &row](QLabel *label, QWidget *control, bool sized = false) {
        label->setBuddy(control);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignBaseline);
        grid->addWidget(control, row, 1, sized ? Qt::AlignLeft | Qt::AlignBaseline : Qt::AlignBaseline);
        ++row;
    };

    m_name = surfaceFieldEdit(QStringLiteral("name"), QStringLiteral("phone-vpt"), false,
                              QString::fromStdString(m_draft.name));
    addRow(surfaceFieldLabel(QStringLiteral("Name")), m_name);

    m_kind = new QComboBox;
    drawOnFieldFace(*m_kind);
    m_kind->setObjectName(QStringLiteral("kind"));
    m_kind->setFont(QuorlTheme::font(surfaceFormFontSize));
    m_kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (SurfaceKind kind : surfaceFormKinds)
        m_kind->addItem(QString::fromStdString(std::string(rawValue(kind))));
    m_kind->setCurrentIndex(int(std::find(surfaceFormKinds.begin(), surfaceFormKinds.end(), m_draft.kind) -
                                surfaceFormKinds.begin()));
    addRow(surfaceFieldLabel(QStringLiteral("Kind")), m_kind, true);

    m_targetLabel = surfaceFieldLabel(QString());
    m_target = surfaceFieldEdit(QStringLiteral("target"), QStringLiteral("Device id or url"), true,
                                QString::fromStdString(m_draft.target));
    addRow(m_targetLabel, m_target);

    m_browserLabel = surfaceFieldLabel(QStringLiteral("Opens in"));
    m_browser = new BrowserPicker(catalog);
    drawOnFieldFace(*m_browser);
    m_browser->setObjectName(QStringLiteral("opensIn"));
    m_browser->setChoice(m_draft.browser, m_draft.browserProfile);
    addRow(m_browserLabel, m_browser, true);

    m_install = surfaceFieldEdit(QStringLiteral("install"), QStringLiteral("Command"), true,
                                 surfaceCommandText(m_draft.installCommand));
    addRow(surfaceFieldLabel(QStringLiteral("Install")), m_install);
    m_stop = surfaceFieldEdit(QStringLiteral("stop"), QStringLiteral("Command"), true,
                              surfaceCommandText(m_draft.stopCommand));
    addRow(surfaceFieldLabel(QStringLiteral("Stop")), m_stop);

    m_remote = new QCheckBox(QStringLiteral("QuorlRemote"));
    m_remote->setObjectName(QStringLiteral("remote"));
    m_remote->setChecked(m_draft.remote);
    addRow(surfaceFieldLabel(QStringLiteral("Remote")), m_remote, true);

    m_slots = new QSpinBox;
    drawOnFieldFace(*m_slots);
    m_slots->setObjectName(QStringLiteral("slots"));
    m_slots->setRange(1, mostSlots);
    m_slots->setSingleStep(1);
    m_slots->setValue(int(std::clamp<std::int64_t>(m_draft.slots, 1, mostSlots)));
    addRow(surfaceFieldLabel(QStringLiteral("Slots")), m_slots, true);
    showKind();

    const auto typed = [this] { edited(); };
    connect(m_name, &QLineEdit::textEdited, this, typed);
    connect(m_target, &QLineEdit::textEdited, this, typed);
    connect(m_install, &QLineEdit::textEdited, this, typed);
    connect(m_stop, &QLineEdit::textEdited, this, typed);
    connect(m_remote, &QCheckBox::toggled, this, typed);
    connect(m_slots, &QSpinBox::valueChanged, this, typed);
    connect(m_browser, &BrowserPicker::chosen, this, typed);
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        edited();
        showKind();
    });
}

bool SurfaceFields::opensInShown() const
{
    return m_draft.kind == SurfaceKind::browser || m_draft.kind == SurfaceKind::design ||
           m_draft.kind == SurfaceKind::debug;
}

void SurfaceFields::showKind()
{
    m_targetLabel->setText(QString::fromLatin1(surfaceTargetLabel(m_draft.kind)));
    // The browser stays in the draft while its row is hidden, and is saved.
    m_browserLabel->setVisible(opensInShown());
    m_browser->setVisible(opensInShown());
}

void SurfaceFields::edited()
{
    m_draft.name = m_name->text().toStdString();
    const int kind = m_kind->currentIndex();
    if (kind >= 0 && kind < int(surfaceFormKinds.size()))
        m_draft.kind = surfaceFormKinds[std::size_t(kind)];
    m_draft.target = m_target->text().toStdString();
    m_draft.browser = m_browser->browser();
    m_draft.browserProfile = m_browser->profile();
    m_draft.installCommand = command(m_install->text());
    m_draft.stopCommand = command(m_stop->text());
    m_draft.remote = m_remote->isChecked();
    m_draft.slots = m_slots->value();
    if (m_changed)
        m_changed(m_draft);
}

SurfaceForm::SurfaceForm(std::shared_ptr<ProjectStore> store, BrowserCatalog &catalog,
                         std::function<void(std::optional<QUuid>)> done, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_done(std::move(done))
{
    setObjectName(QStringLiteral("surfaceForm"));
    setFont(QuorlTheme::font(surfaceFormFontSize));
    setFixedWidth(px(formWidth));
    auto *column = new QVBoxLayout(this);
    const int padding = px(16.8);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(px(9.6));
    m_fields = new SurfaceFields(SurfaceFields::blank(), catalog,
                                 [this](const Surface &draft) { m_add->setEnabled(SurfaceFields::ready(draft)); });
    column->addWidget(m_fields);
    m_errorLine = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(11));
    m_errorLine->setObjectName(QStringLiteral("error"));
    m_errorLine->setWordWrap(true);
    column->addWidget(m_errorLine);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(px(9.6));
    buttons->addStretch(1);
    m_cancel = surfaceFormButton(QStringLiteral("Cancel"), "cancel", VerdictButtonStyle::Style::plain);
    m_add = surfaceFormButton(QStringLiteral("Add"), "add", VerdictButtonStyle::Style::good);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    m_add->setEnabled(SurfaceFields::ready(m_fields->draft()));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_done)
            m_done(std::nullopt);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { save(); });
    // Return in any of the text fields is Add, the form's default button; a
    // disabled Add takes no click.
    for (QLineEdit *field : {&m_fields->name(), &m_fields->target(), &m_fields->install(), &m_fields->stop()})
        connect(field, &QLineEdit::returnPressed, m_add, &QPushButton::click);
    showError();
}

void SurfaceForm::save()
{
    const Surface copy = m_fields->draft();
    runStoreWrite(
        m_store, [copy](StoreSession &session) { session.insert(copy); }, *this,
        [this, id = copy.id](std::optional<QString> failure) {
            if (failure) {
                m_error = std::move(failure);
                showError();
                return;
            }
            if (m_done)
                m_done(id);
        });
}

void SurfaceForm::showError()
{
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

} // namespace quorl

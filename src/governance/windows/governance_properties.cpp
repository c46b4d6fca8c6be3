#include "governance/windows/governance_properties.h"

#include "app/model/app_model.h"
#include "governance/governance_authoring.h"
#include "governance/governance_document.h"
#include "governance/views/governance_category_picker.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/long_lines.h"
#include "widgets/text/themed_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

QLabel *governancePropertyTitle(const QString &title)
{
    return new ThemedLabel(title, LifecycleStyle::mutedForeground, QuorlTheme::font(12, QFont::DemiBold));
}

// A titled field: the caption over its control.
QWidget *governancePropertyField(QLabel *title, QWidget *content)
{
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(title);
    column->addWidget(content);
    // The title names its field for a screen reader, as it does for the eye.
    title->setBuddy(content);
    return field;
}

// A read-only fact whose value can be selected and copied.
QWidget *governancePropertyFact(const QString &title, QLabel **value, bool mono)
{
    auto *fact = new QWidget;
    auto *column = new QVBoxLayout(fact);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(governancePropertyTitle(title));
    *value = new ThemedLabel(QString(), QuorlTheme::ink, mono ? QuorlTheme::font(12, QFont::Normal, true)
                                                              : QuorlTheme::font(14));
    (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(*value);
    return fact;
}

// A text field of two to eight lines that scrolls beyond them.
QPlainTextEdit *governancePropertyText(const QString &placeholder)
{
    auto *text = new QPlainTextEdit;
    text->setPlaceholderText(placeholder);
    text->setFont(QuorlTheme::font(14));
    text->setTabChangesFocus(true);
    const int line = QFontMetrics(text->font()).lineSpacing();
    text->setMinimumHeight(2 * line + 14);
    text->setMaximumHeight(8 * line + 14);
    return text;
}

// Each word with a capital first letter and the rest lower case.
QString governanceCapitalised(const std::string &text)
{
    QString words = QString::fromStdString(text).toLower();
    bool start = true;
    for (QChar &character : words) {
        if (start && character.isLetter())
            character = character.toUpper();
        start = character.isSpace();
    }
    return words;
}

void governanceSetText(QPlainTextEdit &editor, const std::string &text)
{
    const QString wanted = QString::fromStdString(text);
    if (editor.toPlainText() != wanted)
        setPlainTextWrappingToSuit(editor, wanted);
}

} // namespace

GovernanceProperties::GovernanceProperties(AppModel &model, std::filesystem::path project, GovernanceDocument &doc,
                                           std::function<void()> showMatchingFiles, QWidget *parent)
    : QWidget(parent), m_model(&model), m_project(std::move(project)), m_doc(doc),
      m_showMatchingFiles(std::move(showMatchingFiles))
{
    setObjectName(QStringLiteral("properties"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(14);

    m_summary = governancePropertyText(QStringLiteral("One line saying what it is"));
    m_summary->setObjectName(QStringLiteral("description"));
    setAssistiveName(*m_summary, QStringLiteral("Description"));
    m_column->addWidget(governancePropertyField(governancePropertyTitle(QStringLiteral("Description")), m_summary));
    m_matchTitle = governancePropertyTitle(QString());
    m_match = governancePropertyText(QStringLiteral("Which code, in words"));
    m_match->setObjectName(QStringLiteral("match"));
    m_column->addWidget(governancePropertyField(m_matchTitle, m_match));
    m_globs = lines(QStringLiteral("File globs"), 130);
    m_globs->setObjectName(QStringLiteral("globs"));
    m_column->addWidget(
        governancePropertyField(governancePropertyTitle(QStringLiteral("File globs, one per line")), m_globs));
    m_contentMatch = lines(QStringLiteral("Content matches"), 90);
    m_contentMatch->setObjectName(QStringLiteral("contentMatch"));
    m_contentField = governancePropertyField(governancePropertyTitle(QStringLiteral("Content strings, one per line")),
                                             m_contentMatch);
    m_column->addWidget(m_contentField);

    auto *buttons = new QHBoxLayout;
    m_matching = new QPushButton(QStringLiteral("Matching files"));
    m_matching->setObjectName(QStringLiteral("matchingFiles"));
    connect(m_matching, &QPushButton::clicked, this, [this] {
        // The sheet matches what is on disk.
        m_doc.save();
        if (m_showMatchingFiles)
            m_showMatchingFiles();
    });
    buttons->addWidget(m_matching);
    m_workOut = new QPushButton(QStringLiteral("Work out with Claude"));
    m_workOut->setObjectName(QStringLiteral("workOut"));
    connect(m_workOut, &QPushButton::clicked, this, &GovernanceProperties::workOut);
    buttons->addWidget(m_workOut);
    buttons->addStretch(1);
    m_column->addLayout(buttons);

    m_categories = new GovernanceCategoryPicker;
    m_categoriesField = governancePropertyField(governancePropertyTitle(QStringLiteral("Categories")), m_categories);
    m_column->addWidget(m_categoriesField);
    m_visibility = governancePropertyFact(QStringLiteral("Visibility"), &m_visibilityValue, false);
    m_column->addWidget(m_visibility);
    m_registry = governancePropertyFact(QStringLiteral("Registry"), &m_registryValue, true);
    m_column->addWidget(m_registry);
    m_column->addWidget(governancePropertyFact(QStringLiteral("Version"), &m_version, false));
    m_column->addStretch(1);

    for (QPlainTextEdit *editor : {m_summary, m_match, m_globs, m_contentMatch})
        connect(editor, &QPlainTextEdit::textChanged, this, &GovernanceProperties::edited);
    connect(m_categories, &GovernanceCategoryPicker::edited, this, &GovernanceProperties::edited);
    refresh();
}

QPlainTextEdit *GovernanceProperties::lines(const QString &label, int height)
{
    auto *editor = new QPlainTextEdit;
    setAssistiveName(*editor, label);
    editor->setFont(QuorlTheme::font(13, QFont::Normal, true));
    editor->setMinimumHeight(height);
    editor->setTabChangesFocus(true);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    return editor;
}

void GovernanceProperties::refresh()
{
    m_writing = true;
    const GovernanceDraft &draft = m_doc.draft();
    const GovernanceItem &item = m_doc.item();
    const bool pattern = item.kind == GovernanceKind::patterns;
    governanceSetText(*m_summary, draft.summary);
    governanceSetText(*m_match, draft.match);
    governanceSetText(*m_globs, draft.globs);
    governanceSetText(*m_contentMatch, draft.contentMatch);
    m_categories->setValue(QString::fromStdString(draft.categories));
    m_writing = false;

    m_matchTitle->setText(pattern ? QStringLiteral("Applies to") : QStringLiteral("Covers"));
    m_contentField->setVisible(pattern);
    m_categoriesField->setVisible(pattern);
    const QString visibility = governanceCapitalised(item.visibility);
    m_visibility->setVisible(pattern && item.registryID && !visibility.isEmpty());
    m_visibilityValue->setText(visibility);
    m_registry->setVisible(pattern && item.registryID && !item.registryID->empty());
    m_registryValue->setText(QString::fromStdString(item.registryID.value_or("")));
    m_version->setText(QString::number(item.version));
    m_workOut->setVisible(m_doc.owned());
    m_workOut->setEnabled(!m_doc.locked());

    // Every control goes inert, the matching files stay reachable.
    const bool editable = m_doc.owned() && !m_doc.locked();
    for (QWidget *control : {static_cast<QWidget *>(m_summary), static_cast<QWidget *>(m_match),
                             static_cast<QWidget *>(m_globs), static_cast<QWidget *>(m_contentMatch),
                             static_cast<QWidget *>(m_categories)})
        control->setEnabled(editable);
}

void GovernanceProperties::edited()
{
    if (m_writing)
        return;
    GovernanceDraft draft = m_doc.draft();
    draft.summary = m_summary->toPlainText().toStdString();
    draft.match = m_match->toPlainText().toStdString();
    draft.globs = m_globs->toPlainText().toStdString();
    draft.contentMatch = m_contentMatch->toPlainText().toStdString();
    draft.categories = m_categories->value().toStdString();
    if (draft == m_doc.draft())
        return;
    m_doc.setDraft(std::move(draft));
    m_doc.edited();
}

void GovernanceProperties::workOut()
{
    if (!m_model)
        return;
    m_doc.save();
    const GovernanceItem item = m_doc.item();
    if (m_model->writeDocument(item, m_project, GovernanceAuthoring::criteria(item, m_project)))
        return;
    m_doc.setError(m_model->issue().value_or("The conversation could not be opened."));
}

} // namespace quorl

#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class GovernanceCategoryPicker;
class GovernanceDocument;

// The Details view of a document window: a form over the frontmatter
// properties of the draft, edited in place (the buffer saves them), with the
// matching files and the request that the document's agent work out its
// match criteria. Inert while the file may not be changed here or an agent
// writes it.
class GovernanceProperties final : public QWidget {
    Q_OBJECT
public:
    GovernanceProperties(AppModel &model, std::filesystem::path project, GovernanceDocument &doc,
                         std::function<void()> showMatchingFiles, QWidget *parent = nullptr);

    // After every change of the buffer.
    void refresh();

    QPushButton &workOutButton() const { return *m_workOut; }
    QPushButton &matchingButton() const { return *m_matching; }
    GovernanceCategoryPicker &categoryPicker() const { return *m_categories; }

private:
    QPlainTextEdit *lines(const QString &label, int height);
    void edited();
    void workOut();

    QPointer<AppModel> m_model;
    std::filesystem::path m_project;
    GovernanceDocument &m_doc;
    std::function<void()> m_showMatchingFiles;
    bool m_writing = false;
    QVBoxLayout *m_column;
    QPlainTextEdit *m_summary;
    QLabel *m_matchTitle;
    QPlainTextEdit *m_match;
    QPlainTextEdit *m_globs;
    QWidget *m_contentField;
    QPlainTextEdit *m_contentMatch;
    QWidget *m_categoriesField;
    GovernanceCategoryPicker *m_categories;
    QPushButton *m_matching;
    QPushButton *m_workOut;
    QWidget *m_visibility;
    QLabel *m_visibilityValue;
    QWidget *m_registry;
    QLabel *m_registryValue;
    QLabel *m_version;
};

} // namespace quorl

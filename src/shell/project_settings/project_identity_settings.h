#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>

class QLabel;
class QLineEdit;

namespace quorl {

class ColourSwatches;
class ProjectSheetModel;

// The project's name, the colour of its windows' bar and the conventions
// its agents follow, edited on a project sheet model. There is no save
// button: a colour or convention change saves at once, the name on Return
// and when its field loses the focus.
class ProjectIdentitySettings final : public QWidget {
    Q_OBJECT
public:
    ProjectIdentitySettings(ProjectSheetModel &identity, std::function<void()> save, QWidget *parent = nullptr);
    ~ProjectIdentitySettings() override;

    QLineEdit *nameField() const { return m_name; }
    QLabel *errorLine() const { return m_error; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void modelChanged();
    void modelReplaced();
    void recolour();

    QPointer<ProjectSheetModel> m_identity;
    std::function<void()> m_save;
    QLineEdit *m_name;
    ColourSwatches *m_swatches;
    QLabel *m_error;
    QLabel *m_explainer = nullptr;
    // What the model held when last seen, so only real changes save.
    std::optional<std::string> m_colour;
    std::set<std::string> m_conventions;
};

} // namespace quorl

#include "governance/views/governance_category_picker.h"

#include "governance/governance_category.h"
#include "governance/governance_category_text.h"
#include "widgets/style/assistive_names.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <set>

namespace quorl {

namespace {

QString categoryPickerText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

GovernanceCategoryPicker::GovernanceCategoryPicker(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("categories"));
    m_field->setPlaceholderText(QStringLiteral("Categories, separated by commas"));
    setAssistiveName(*m_field, QStringLiteral("Categories"));
    row->addWidget(m_field, 1);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("categoryMenu"));
    std::set<std::string_view> groups;
    for (const GovernanceCategory &category : GovernanceCategory::all())
        groups.insert(category.group);
    for (std::string_view group : groups) {
        m_menu->addSection(categoryPickerText(group));
        for (const GovernanceCategory &category : GovernanceCategory::all()) {
            if (category.group != group)
                continue;
            // An ampersand in a name ("Linting & Formatting") is shown, not
            // taken for a shortcut mark.
            QAction *toggle = m_menu->addAction(categoryPickerText(category.name).replace(QLatin1Char('&'),
                                                                                          QStringLiteral("&&")));
            toggle->setCheckable(true);
            const std::string id(category.id);
            toggle->setData(QString::fromStdString(id));
            connect(toggle, &QAction::triggered, this, [this, id](bool on) { setTicked(id, on); });
        }
    }
    connect(m_menu, &QMenu::aboutToShow, this, &GovernanceCategoryPicker::refreshTicks);

    m_choose = new QPushButton(QStringLiteral("Choose categories"));
    m_choose->setObjectName(QStringLiteral("chooseCategories"));
    m_choose->setAutoDefault(false);
    m_choose->setMenu(m_menu);
    row->addWidget(m_choose, 0, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::textEdited, this, &GovernanceCategoryPicker::edited);
    refreshTicks();
}

QString GovernanceCategoryPicker::value() const
{
    return m_field->text();
}

void GovernanceCategoryPicker::setValue(const QString &value)
{
    if (m_field->text() != value)
        m_field->setText(value);
    refreshTicks();
}

std::vector<std::string> GovernanceCategoryPicker::values() const
{
    return governanceCategoryValues(m_field->text().toStdString());
}

bool GovernanceCategoryPicker::ticked(const std::string &id) const
{
    const std::vector<std::string> ids = values();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void GovernanceCategoryPicker::setTicked(const std::string &id, bool ticked)
{
    m_field->setText(QString::fromStdString(governanceCategoryToggled(m_field->text().toStdString(), id, ticked)));
    refreshTicks();
    Q_EMIT edited();
}

void GovernanceCategoryPicker::refreshTicks()
{
    const std::vector<std::string> ids = values();
    for (QAction *action : m_menu->actions()) {
        if (!action->isCheckable())
            continue;
        const std::string id = action->data().toString().toStdString();
        action->setChecked(std::find(ids.begin(), ids.end(), id) != ids.end());
    }
}

} // namespace quorl

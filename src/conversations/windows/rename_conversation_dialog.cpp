#include "conversations/windows/rename_conversation_dialog.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_names.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

RenameConversationDialog::RenameConversationDialog(const QString &title, QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(title, this))
{
    setObjectName(QStringLiteral("renameConversation"));
    setWindowTitle(QStringLiteral("Rename conversation"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(QStringLiteral("Rename conversation"), this);
    heading->setFont(QuorlTheme::font(15, QFont::DemiBold));
    column->addWidget(heading);
    m_field->setObjectName(QStringLiteral("name"));
    m_field->setPlaceholderText(QStringLiteral("Name"));
    setAssistiveName(*m_field, QStringLiteral("Name"));
    m_field->setFont(QuorlTheme::font(13));
    m_field->setMinimumWidth(280);
    m_field->selectAll();
    column->addWidget(m_field);
    column->addStretch(1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Q_EMIT saved(m_field->text());
        accept();
    });
}

} // namespace quorl

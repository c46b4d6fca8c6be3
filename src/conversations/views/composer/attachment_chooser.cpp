#include "conversations/views/composer/attachment_chooser.h"

#include "app/conversations/attachment_staging.h"
#include "app/conversations/conversation_runtime.h"

#include <QFileDialog>
#include <QPointer>

#include <filesystem>
#include <vector>

namespace quorl {

void chooseAttachments(AppModel &model, ConversationRuntime &runtime, QWidget *parent)
{
    QPointer<ConversationRuntime> guard(&runtime);
    // The desktop's file chooser (through its portal under a sandbox) has
    // no message line of its own: the title carries it.
    QFileDialog dialog(parent, QStringLiteral("Images, PDFs and text or code files • up to 32 MB each"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || !guard)
        return;
    std::vector<std::filesystem::path> files;
    for (const QString &file : dialog.selectedFiles())
        files.emplace_back(file.toStdString());
    stageAttachments(model, files, *guard);
}

} // namespace quorl

#include "conversations/views/composer/attachment_chooser.h"

#include "app/conversations/attachment_staging.h"
#include "app/conversations/conversation_runtime.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include <filesystem>
#include <vector>

namespace quorl {

void chooseAttachments(AppModel &model, ConversationRuntime &runtime, QWidget *parent)
{
    QPointer<ConversationRuntime> guard(&runtime);
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(new QLabel(QStringLiteral("Images, PDFs and text or code files • up to 32 MB each")),
                        grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || !guard)
        return;
    std::vector<std::filesystem::path> files;
    for (const QString &file : dialog.selectedFiles())
        files.emplace_back(file.toStdString());
    stageAttachments(model, files, *guard);
}

} // namespace quorl

#include "shell/start/waiting_start_notice.h"

#include "platform/views/plain_message_box.h"

#include <QPushButton>

namespace quorl {

std::unique_ptr<QMessageBox> showWaitingStartNotice(const std::string &sentence, std::function<void()> stop)
{
    auto box = std::make_unique<PlainMessageBox>(QMessageBox::Warning, QStringLiteral("Quorl"),
                                                 QStringLiteral("Quorl is already running and does not answer"));
    box->setObjectName(QStringLiteral("waitingStartNotice"));
    box->setInformativeText(QString::fromStdString(sentence));
    QPushButton *stopping = box->addButton(QStringLiteral("Stop Waiting"), QMessageBox::RejectRole);
    stopping->setObjectName(QStringLiteral("stopWaiting"));
    // Not modal: the start goes on waiting behind it and leaves by itself
    // when the running one answers.
    box->setModal(false);
    QObject::connect(box.get(), &QMessageBox::finished, box.get(), [stop = std::move(stop)] { stop(); });
    box->show();
    return box;
}

std::unique_ptr<QMessageBox> startRefusal(const QString &sentence)
{
    auto box = std::make_unique<PlainMessageBox>(QMessageBox::Critical, QStringLiteral("Quorl"),
                                                 QStringLiteral("Quorl cannot open what it was given"));
    box->setObjectName(QStringLiteral("startRefusal"));
    // The line standard error gets, without the program's name and begun
    // as a sentence.
    const QString prefix = QStringLiteral("quorl: ");
    QString text = sentence.startsWith(prefix) ? sentence.mid(prefix.size()) : sentence;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    box->setInformativeText(text);
    return box;
}

} // namespace quorl

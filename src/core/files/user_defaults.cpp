#include "core/files/user_defaults.h"

#include <QEvent>

namespace quorl {

UserDefaults::UserDefaults(const std::filesystem::path &file, Written written, QObject *parent)
    : QSettings(QString::fromStdString(file.string()), QSettings::IniFormat, parent), m_written(std::move(written))
{
}

std::string UserDefaults::notWritten(const std::filesystem::path &file)
{
    return "Appearance and the other interface choices could not be saved: " + file.string()
           + " cannot be written. They hold until Quorl quits, and are saved with the next change once the file can "
             "be written.";
}

bool UserDefaults::writeBack()
{
    sync();
    // QSettings keeps the first error it met for good, so once one has
    // been met, whether the file can be written now tells the outcome.
    const bool written = status() == QSettings::NoError || isWritable();
    if (written != m_toldWritten) {
        m_toldWritten = written;
        if (m_written)
            m_written(written);
    }
    return written;
}

bool UserDefaults::event(QEvent *event)
{
    // QSettings posts this to itself after a change, to write it back.
    if (event->type() == QEvent::UpdateRequest) {
        writeBack();
        return true;
    }
    return QSettings::event(event);
}

} // namespace quorl

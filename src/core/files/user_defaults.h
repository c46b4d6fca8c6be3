#pragma once

#include <QSettings>

#include <filesystem>
#include <functional>
#include <string>

namespace quorl {

// The user defaults file, in QSettings' INI form: appearance, the pages'
// layouts and the other interface choices. QSettings writes its changes
// back on the next turn of the event loop and drops them without a word
// when the file cannot be written; here each write-back is checked, and
// `written` is told whenever its outcome differs from the last one told
// (the first, a failure). Changes that could not be written are kept and
// go with the next write-back that can be made.
class UserDefaults final : public QSettings {
    Q_OBJECT

public:
    using Written = std::function<void(bool written)>;

    explicit UserDefaults(const std::filesystem::path &file, Written written = {}, QObject *parent = nullptr);

    // What a window says while the file cannot be written.
    static std::string notWritten(const std::filesystem::path &file);

    // Writes the changes back now, as the event loop would, and says
    // whether the file holds them.
    bool writeBack();

protected:
    bool event(QEvent *event) override;

private:
    Written m_written;
    bool m_toldWritten = true;
};

} // namespace quorl

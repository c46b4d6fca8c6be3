#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <string>

namespace quorl {

// Shows a file or folder selected in the person's file manager.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    virtual void reveal(const QUrl &file) = 0;
};

// Asks a file manager that offers org.freedesktop.FileManager1 to show the
// item; without one, opens the folder that holds it through the desktop.
// Returns at once; the bus call answers later, unless the reveal has gone
// by then: its unanswered calls go with it.
class DesktopFileReveal final : public FileReveal {
public:
    // Shows the sentence of a folder that nothing opened: the views that
    // reveal files report nothing of it themselves.
    using Tell = std::function<void(const std::string &sentence)>;

    // An empty address means the session bus, which is reached only at the
    // first reveal.
    explicit DesktopFileReveal(Tell tell, QString busAddress = {});
    ~DesktopFileReveal() override;
    DesktopFileReveal(const DesktopFileReveal &) = delete;
    DesktopFileReveal &operator=(const DesktopFileReveal &) = delete;

    void reveal(const QUrl &file) override;

private:
    void openFolder(const QUrl &file);

    Tell m_tell;
    QString m_busAddress;
    QString m_connection;
    // Parent of the calls still waiting for the file manager, and the
    // caller of the folders' openings. A private bus closed with the reveal
    // never answers them.
    QObject m_waiting;
};

} // namespace quorl

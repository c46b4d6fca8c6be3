#pragma once

#include "app/add_on.h"

#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SettingsGroup;
class SettingsSwitch;

// The Add-ons section: Keyhold and Dictel, whether each is installed with a
// button to open it or a link to download it, whether Keyhold authorises the
// open project's folder, and the switch that has the composer dictate with
// Dictel. The add-ons are detected again when the section is shown and each
// time the application becomes active; Keyhold's folders file is read off
// the main thread.
class SettingsAddOns final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::function<void(const QUrl &)> openLink;
        // Starts an add-on's program; none leaves Open doing nothing.
        std::function<void(const AddOnState &)> openAddOn;
    };

    // What Keyhold's folders file held: its folders, or none when it is
    // missing, unreadable or not JSON.
    using Folders = std::optional<std::vector<std::string>>;

    SettingsAddOns(AppModel &root, Services services, QWidget *parent = nullptr);

    // "folders.json" in Keyhold's folder of the person's data folder.
    static std::filesystem::path keyholdFoldersFile(const std::map<std::string, std::string> &environment,
                                                    const std::filesystem::path &home);
    static QString authorisationLine(const std::optional<std::filesystem::path> &project, const Folders &folders);
    static bool offersAuthorise(const std::optional<std::filesystem::path> &project, const Folders &folders);

    // Takes the folders file as read (tests give it directly).
    void setFolders(Folders folders);
    QAbstractButton *control(const QString &name) const;
    std::vector<QString> rowLabels() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void readFolders();
    QWidget *addOnRow(const AddOn &addOn, const AddOnState &state);

    AppModel &m_root;
    Services m_services;
    QVBoxLayout *m_column;
    SettingsGroup *m_keyhold = nullptr;
    SettingsGroup *m_dictel = nullptr;
    Folders m_folders;
    std::map<QString, QAbstractButton *> m_controls;
};

} // namespace quorl

#pragma once

#include "lifecycle/engine/environments/start_service_form.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorl {

// The sheet in which the person starts a service of their own: five texts,
// Start while they may start, and the failure of a start said in the sheet
// with everything typed kept. It closes only once the service started.
class StartServiceSheet final : public QDialog {
    Q_OBJECT
public:
    // Starts the service the form describes; true once it runs.
    using Start = std::function<QCoro::Task<bool>(StartServiceForm &)>;

    StartServiceSheet(std::optional<std::filesystem::path> project, Start start, QWidget *parent = nullptr);
    ~StartServiceSheet() override;

    const StartServiceForm &form() const { return *m_form; }
    void setForm(const StartServiceForm &form);
    // Shows why the last start failed, or nothing.
    void showFailure(const std::optional<std::string> &failure);

    // Start, or nothing while it may not start.
    void start();

private:
    static QCoro::Task<void> starting(QPointer<StartServiceSheet> self, std::shared_ptr<StartServiceForm> form,
                                      QCoro::Task<bool> start);
    void update();

    std::optional<std::filesystem::path> m_project;
    Start m_start;
    // Shared with a start under way, which may outlive the sheet.
    std::shared_ptr<StartServiceForm> m_form = std::make_shared<StartServiceForm>();
    bool m_starting = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_command = nullptr;
    QLineEdit *m_cwd = nullptr;
    QLineEdit *m_ports = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_failure = nullptr;
    QPushButton *m_startButton = nullptr;
};

} // namespace quorl

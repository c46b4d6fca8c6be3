#pragma once

#include <QDialog>

namespace quorl {

// The desktop's usual about box: the program's mark, its name and version,
// and one line on what it is for. Modal to the window it is opened from.
class AboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

    static constexpr const char *title = "About Quorl";
    static constexpr const char *purpose = "Run AI coding agents on your projects";
};

} // namespace quorl

#pragma once

#include <QWidget>

#include <functional>

class QDialog;
class QString;

namespace quorl {

// The frame of the Git page's 850 × 600 diff sheets: the page's canvas
// behind them, and Escape or "Done" running `close`.
class GitSheet : public QWidget {
    Q_OBJECT

public:
    explicit GitSheet(std::function<void()> close, QWidget *parent = nullptr);

    void dismiss();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_close;
};

// A window-modal dialog named `name` over `parent` holding the sheet that
// `make` builds for it, given the close that rejects the dialog; the dialog
// deletes itself when it is finished. The caller opens it.
QDialog *sheetDialog(QWidget *parent, const QString &name, const std::function<GitSheet *(std::function<void()>)> &make);

} // namespace quorl

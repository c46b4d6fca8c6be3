#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QPainterPath;

namespace quorl {

struct ComposerCompletionItem;

// The floating list of completions. A frameless tool window that never takes
// the keyboard focus, so the composer keeps it while the list is shown.
class CompletionPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 46;

    explicit CompletionPanel(QWidget *window);

    // Width and height for a window of `windowWidth` and `rows` rows.
    static QSize sizeFor(int windowWidth, int rows);

    void show(const QString &heading, const std::vector<ComposerCompletionItem> &items, int selected);
    void select(int row);
    QListWidget *list() const { return m_list; }
    QString heading() const;
    QString footer() const;

Q_SIGNALS:
    void rowClicked(int row);
    void emptySpaceClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPainterPath outline() const;

    QLabel *m_heading;
    QListWidget *m_list;
    QLabel *m_footer;
};

} // namespace quorl

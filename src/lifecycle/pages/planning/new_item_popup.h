#pragma once

#include "record/vocabulary/vocabulary_work.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPainterPath;
class QPlainTextEdit;
class QPushButton;

namespace quorl {

// The small form under the Planning page's "New item" button: a title, a
// description and the two wishes for the planner. It keeps its values
// while hidden; only clear() empties it, just before it shows again. It
// stays open while its item is written and after a write that failed, with
// the reason, so the person's text is never lost with it.
class NewItemPopup final : public QFrame {
    Q_OBJECT
public:
    static constexpr double width = 537.6;

    // `create` runs for "Add item" and for Return in the title.
    explicit NewItemPopup(std::function<void()> create, QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    const std::optional<ItemShape> &becomes() const { return m_becomes; }
    PrototypeWish prototype() const { return m_prototype; }

    void clear();
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setBecomes(std::optional<ItemShape> becomes);
    void setPrototype(PrototypeWish prototype);
    // Why the last write failed, under the fields; none hides it.
    void setError(const std::optional<QString> &error);
    // "Add item" waits while the item is written.
    void setWriting(bool writing);
    QLabel &error() const { return *m_error; }
    // Shows the form under `anchor`, its arrow on the anchor's lower edge.
    void showUnder(QWidget &anchor);

    QLineEdit &titleField() const { return *m_title; }
    QPushButton &addButton() const { return *m_add; }
    QLabel &becomesHelp() const { return *m_becomesHelp; }
    QLabel &prototypeHelp() const { return *m_prototypeHelp; }

    // The title without white space other than line breaks at either end.
    static QString trimmedTitle(const QString &title);
    static QString becomesHelpText(const std::optional<ItemShape> &becomes);
    static QString prototypeHelpText(PrototypeWish prototype);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath outline() const;
    void refresh();
    void fitDescription();

    std::function<void()> m_create;
    std::optional<ItemShape> m_becomes;
    PrototypeWish m_prototype = PrototypeWish::optional;
    bool m_writing = false;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QWidget *m_becomesChoice = nullptr;
    QWidget *m_prototypeChoice = nullptr;
    QLabel *m_becomesHelp = nullptr;
    QLabel *m_prototypeHelp = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace quorl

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
// while hidden; only clear() empties it, just before it shows again.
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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath outline() const;
    void refresh();
    void fitDescription();

    std::function<void()> m_create;
    std::optional<ItemShape> m_becomes;
    PrototypeWish m_prototype = PrototypeWish::optional;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QWidget *m_becomesChoice = nullptr;
    QWidget *m_prototypeChoice = nullptr;
    QLabel *m_becomesHelp = nullptr;
    QLabel *m_prototypeHelp = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace quorl

#pragma once

#include "conversations/lifecycle/lifecycle_acting.h"
#include "lifecycle/views/item/item_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class GrowingTextField;
class QuestionDrafts;

// The cards of an item's open questions inside its brief: one per question
// with its options and answer field, and one button that sends every
// answer together. What the person chose or typed lives in the shared
// drafts, never in the cards, so two windows of one item edit one draft.
class ItemQuestionCards final : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;
    // The brief's action runner: one action at a time, its failure shown
    // in the brief.
    using Act = std::function<void(Action)>;

    ItemQuestionCards(LifecycleActionSource &model, QuestionDrafts &drafts, Act act, QWidget *parent = nullptr);

    // Builds the cards again for the item's open questions; none at all
    // when nothing is open.
    void setDetail(const ItemDetail &detail);

    // Where a question's draft is kept: its open input, else itself.
    static QUuid draftKey(const ItemDetail::Asked &question);
    // The answers that would be sent now, in question order; a question
    // without an input or without words is left out.
    static std::vector<QuestionAnswer> ready(const std::vector<ItemDetail::Asked> &open, const QuestionDrafts &drafts);
    std::vector<QuestionAnswer> ready() const;
    void send(std::vector<QuestionAnswer> answers);

private:
    struct Card {
        ItemDetail::Asked question;
        std::vector<std::pair<QUuid, QAbstractButton *>> options;
        GrowingTextField *field;
    };

    QWidget *card(const ItemDetail::Asked &question);
    void choose(const ItemDetail::Asked &question, const QUuid &option);
    void keep(const ItemDetail::Asked &question);
    // Shows the drafts as they stand now: the chosen options, the typed
    // words and the footer.
    void follow();

    LifecycleActionSource &m_model;
    QPointer<QuestionDrafts> m_drafts;
    Act m_act;
    std::vector<ItemDetail::Asked> m_open;
    QVBoxLayout *m_cards;
    QPushButton *m_send;
    QLabel *m_count;
    QWidget *m_footer;
    std::vector<Card> m_shown;
};

} // namespace quorl

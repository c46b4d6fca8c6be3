#pragma once

#include "conversations/lifecycle/lifecycle_acting.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/planning/item_brief_runner.h"
#include "lifecycle/views/item/item_detail.h"
#include "widgets/style/focus_place.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <set>

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ItemBriefDescription;
class ItemQuestionCards;
class ItemSectionRequest;
class QuestionDrafts;
class ThemedLabel;
struct ConversationViewServices;

// The left pane of an item window: the item's head, its next step with the
// last failure under it, and a column of six foldable sections. It keeps
// no copy of the record: the window hands it each detail it loads, and the
// view state (folds, the issue, the counts last seen) lives on across those
// reloads. Every change it makes runs through its one action runner.
class ItemBrief final : public QWidget {
    Q_OBJECT
public:
    // The prototype being redirected and the words typed for it so far.
    struct Redirecting {
        QUuid input;
        QString words;
    };

    // Without `services` a prototype's place is told but not opened.
    ItemBrief(AppModel &model, ItemDetail detail, QuestionDrafts &drafts, ItemSectionRequest &requests,
              const ConversationViewServices *services = nullptr, QWidget *parent = nullptr);

    void setDetail(ItemDetail detail);
    const ItemDetail &detail() const { return m_detail; }

    void act(ItemBriefRunner::Work work, std::function<void()> then = {});
    // Writes only the settings the change gives; the others stay as the
    // record has them when the write lands.
    void setSettings(ItemSettingsChange change);
    const ItemBriefRunner &runner() const { return *m_runner; }

    ItemBriefDescription &description() const { return *m_description; }

    // Reopens the person's answer to a question.
    void changeAnswer(QUuid question);
    void approveDirection(QUuid input);
    // Opens the redirect words of one prototype, closing any other's.
    void startRedirect(QUuid input);
    void setRedirectWords(const QString &words);
    void redirect();
    void cancelRedirect();
    const std::optional<Redirecting> &redirecting() const { return m_redirecting; }

    void signOff();
    void startSendBack();
    void setSendBackNote(const QString &note);
    void sendBack();
    void cancelSendBack();
    const std::optional<QString> &sendingBack() const { return m_sendingBack; }

    const std::set<ItemSection> &folded() const { return m_folded; }
    // Filled and not folded.
    bool isOpen(ItemSection section) const;
    // Folds an open section, unfolds a folded one; a section with nothing
    // to show stays closed.
    void toggle(ItemSection section);

    // The scroll of the column under way or last run, for the view tests.
    QPropertyAnimation &scrolling() const { return *m_scrolling; }
    QScrollArea &column() const { return *m_column; }
    // Where a section's anchor lies in the column; none while not there.
    std::optional<int> anchor(ItemSection section) const;

    static constexpr int scrollMilliseconds = 250;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Section {
        QWidget *frame;
        QAbstractButton *header;
        QLabel *chevron;
        ThemedLabel *title;
        ThemedLabel *meta;
        QWidget *contents;
        QVBoxLayout *body;
    };

    QWidget *head();
    void buildNextStep();
    void buildSections();
    void redraw(ItemSection section);
    using Action = std::function<QCoro::Task<void>(LifecycleActing &actions)>;
    // Runs one page action through the runner with the session's actions.
    void perform(Action action, std::function<void()> then = {});
    // Builds a section's contents again when what they show changed since
    // they were last built; a words field being typed in is kept otherwise.
    void fillContents(ItemSection section, bool always);
    QWidget *contents(ItemSection section);
    void take();
    void fillSettings();
    // Draws the brief's parts anew for a reloaded detail.
    void draw(ItemDetail detail);
    // Draws a section's contents anew as one of its words fields opens or
    // closes; an opened field takes the focus that opened it.
    void refill(ItemSection section, const char *opened = nullptr);
    void jump(ItemSection section);
    void scrollTo(int value);
    void follow();

    // Where the keyboard stands in the brief: the control, and its place in
    // the part of the brief that outlives it, so that a copy drawn anew, or
    // the part itself, can take the focus back when the control is gone.
    struct FocusSpot {
        enum class Part { nextStep, header, contents, other };
        QPointer<QWidget> control;
        Part part = Part::other;
        ItemSection section = ItemSection::settings;
        FocusPlace place;
    };
    std::optional<FocusSpot> focusSpot() const;
    void focusAgain(const FocusSpot &spot);
    // Runs a change that may draw parts of the brief anew: the focus that
    // stood on one of their controls goes to the same control of the new
    // copy, and the column stays where it was.
    void keepingFocus(const std::function<void()> &change);

    AppModel &m_model;
    ItemDetail m_detail;
    QPointer<QuestionDrafts> m_drafts;
    QPointer<ItemSectionRequest> m_requests;
    ItemBriefRunner *m_runner;
    std::set<ItemSection> m_folded;
    std::optional<std::array<std::size_t, 7>> m_filled;
    bool m_onScreen = false;

    QVBoxLayout *m_layout;
    QWidget *m_head = nullptr;
    QWidget *m_nextStep = nullptr;
    ThemedLabel *m_issue;
    QScrollArea *m_column;
    QVBoxLayout *m_sections;
    QWidget *m_end;
    std::map<ItemSection, Section> m_shown;
    ItemQuestionCards *m_cards;
    QWidget *m_settings = nullptr;
    ItemBriefDescription *m_description;
    const ConversationViewServices *m_services;
    std::map<ItemSection, QWidget *> m_parts;
    std::optional<ItemDetail> m_built;
    std::optional<Redirecting> m_redirecting;
    std::optional<QString> m_sendingBack;
    QPropertyAnimation *m_scrolling;
    // Where the focus stood when the running action disabled the brief.
    std::optional<FocusSpot> m_heldFocus;
};

} // namespace quorl

#pragma once

#include "shell/help/native_guide.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace quorl {

class Clock;
class GuideTopicPane;
class SceneRegistry;
class QuorlGuideRow;

// The help guide window: the topics on the left, the chosen one rendered on
// the right, and the Feedback entry under the topics that shows the
// feedback form in place of a topic. It always opens on its first topic.
class NativeGuideView final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char *sceneId = "app-guide";
    static constexpr const char *feedbackId = "feedback";
    static constexpr QSize defaultWindowSize{1080, 720};
    static constexpr QSize minimumWindowSize{900, 600};

    // Builds a fresh feedback form, in its frame, each time the Feedback
    // entry is shown; without one the entry is left out.
    using FeedbackForm = std::function<QWidget *(QWidget *parent)>;

    NativeGuideView(std::vector<NativeGuide::Topic> topics, std::filesystem::path resourceFolder, Clock &clock,
                    FeedbackForm feedbackForm, QWidget *parent = nullptr);
    ~NativeGuideView() override;

    const std::string &topic() const { return m_topic; }
    void select(const std::string &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showSelection();

    std::vector<NativeGuide::Topic> m_topics;
    std::filesystem::path m_resourceFolder;
    Clock &m_clock;
    FeedbackForm m_feedbackForm;
    std::string m_topic;
    std::vector<QuorlGuideRow *> m_rows;
    QVBoxLayout *m_detail = nullptr;
    QPointer<GuideTopicPane> m_pane;
    QPointer<QWidget> m_feedback;
};

// The "Help" window on the guide read once from the resource folder.
void declareGuideScene(SceneRegistry &scenes, std::filesystem::path resourceFolder, Clock &clock,
                       NativeGuideView::FeedbackForm feedbackForm);

} // namespace quorl

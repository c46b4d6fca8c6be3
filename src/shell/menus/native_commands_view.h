#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class JSONValue;

// The slash commands the selected conversation's agent advertised, each
// with an "Insert" that adds it to the conversation's draft. It never runs
// or sends a command.
class NativeCommandsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumViewSize{600, 450};

    explicit NativeCommandsView(AppModel &model, QWidget *parent = nullptr);

    // The member "name", else "command", else empty when neither is text.
    static std::string commandName(const JSONValue &command);
    static std::string commandDescription(const JSONValue &command);
    // The draft with "/name " at its end, after a line feed unless the
    // draft is empty.
    static std::string draftWithCommand(const std::string &draft, const std::string &name);
    // Changes the draft, has it saved and shows the Conversations section;
    // the draft stands even when the section switch is refused.
    static void insert(AppModel &model, ConversationRuntime &runtime, const std::string &name);

private:
    void rebuild();

    QPointer<AppModel> m_model;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
};

} // namespace quorl

#pragma once

class QWidget;

namespace quorl {

class AppModel;
class ConversationRuntime;

// Lets the person pick files to attach, any type (reading decides), and
// stages the chosen ones in order; cancelling changes nothing.
void chooseAttachments(AppModel &model, ConversationRuntime &runtime, QWidget *parent);

} // namespace quorl

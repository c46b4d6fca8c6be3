#pragma once

class QWidget;

namespace quorl {

// The small busy bar and "Sending response…" that both agent prompts show
// while an answer is on its way.
QWidget *respondingNote(QWidget *parent = nullptr);

} // namespace quorl

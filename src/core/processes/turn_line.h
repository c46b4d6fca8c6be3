#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

// A line of turns at work that must run one at a time, such as the saves of
// one document: a coroutine awaits its turn, the turns come in the order
// they were asked for, and a turn lasts as long as the Turn handed over is
// kept. The line's state is shared with the turns and the waits in flight,
// so that its owner may go while they wait: the turns go on being handed
// down the line. Main thread only.
class TurnLine {
public:
    struct State;

    class Turn {
    public:
        explicit Turn(std::shared_ptr<State> state);
        Turn(Turn &&other) noexcept = default;
        Turn &operator=(Turn &&other) = delete;
        // Hands the turn to the next in line, which resumes from the event
        // loop, not inside the ending work.
        ~Turn();

    private:
        std::shared_ptr<State> m_state;
    };

    TurnLine();

    QCoro::Task<Turn> take();

private:
    static QCoro::Task<Turn> waitFor(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quorl

#include "lifecycle/engine/plans/plan_steps.h"

#include "core/quorl_error.h"

namespace quorl {

QCoro::Task<void> Steps::run(std::string label, std::function<QCoro::Task<void>()> body)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = body();
        co_await std::move(running);
        m_done.push_back(label);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    fail(label, failure);
}

std::string Steps::stoppedSentence(const std::string &label, const std::string &why) const
{
    std::string sentence = m_tool + " stopped writing " + label + ": " + why + " ";
    if (m_done.empty())
        return sentence + "Nothing was written.";
    sentence += "Already written: ";
    for (std::size_t index = 0; index < m_done.size(); ++index)
        sentence += (index ? ", " : "") + m_done[index];
    return sentence + "; call " + m_tool + " again to finish.";
}

void Steps::fail(const std::string &label, std::exception_ptr failure) const
{
    std::string why;
    try {
        std::rethrow_exception(failure);
    } catch (const QuorlError &error) {
        why = error.message();
    } catch (const std::exception &error) {
        why = error.what();
    } catch (...) {
        why = "The step failed for a reason it did not say.";
    }
    throw QuorlError(stoppedSentence(label, why));
}

} // namespace quorl

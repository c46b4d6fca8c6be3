#pragma once

#include "core/quorl_error.h"
#include "core/time/date.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class Clock;
class ProjectStore;

// A read's failure that is not the record's, said in full: a page also reads
// files of the project, and "the record could not be read" would send the
// person to the wrong place. The loader shows its sentence as it is.
class LifecycleReadIssue : public QuorlError {
public:
    using QuorlError::QuorlError;
};

// The part of a page's loader that does not depend on its read model: the
// generation count that lets only the newest read publish, and the issue.
// Main thread only.
class LifecycleLoading : public QObject {
    Q_OBJECT
public:
    explicit LifecycleLoading(Clock &clock);
    ~LifecycleLoading() override;

    const std::optional<std::string> &issue() const { return m_issue; }
    std::int64_t generation() const { return m_generation; }
    // How often the value was set or emptied: an equal result is not
    // assigned, so two equal counts mean the same value.
    std::int64_t valueChanges() const { return m_valueChanges; }

Q_SIGNALS:
    // After every assignment of the value or the issue, equal or not.
    void published();

protected:
    void announce() { Q_EMIT published(); }
    // Announces a new or emptied value.
    void announceValue()
    {
        ++m_valueChanges;
        announce();
    }
    // Reads into the loader's own holder; runs at most once per load.
    using Read = std::function<QCoro::Task<void>(std::shared_ptr<ProjectStore>, Date)>;
    // `clear` empties the value, `apply` publishes what the read gave.
    QCoro::Task<void> run(std::shared_ptr<ProjectStore> store, Read read, std::function<void()> clear,
                          std::function<void()> apply);

private:
    // The wait holds only values and reaches the loader through `self` once
    // it ends: `apply`, which reaches the loader too, runs only then and only
    // for the newest read.
    static QCoro::Task<void> readAndPublish(QPointer<LifecycleLoading> self, std::int64_t own,
                                            std::shared_ptr<ProjectStore> store, Date now, Read read,
                                            std::function<void()> clear, std::function<void()> apply);
    void setIssue(std::optional<std::string> issue);

    Clock &m_clock;
    std::int64_t m_generation = 0;
    std::int64_t m_valueChanges = 0;
    std::optional<std::string> m_issue;
};

// What a view last drew of a loader. A load announces its value and then
// its cleared issue, and a reload that found the record as it was
// announces the issue alone: a view that draws only on news draws once for
// each change, not twice for every load and again at every reload.
class LoadingDrawn {
public:
    // Whether the loader's value or issue is other than at the last call
    // that said so (the first call always says so); takes them as drawn.
    bool news(const LifecycleLoading &loading);

private:
    std::optional<std::int64_t> m_valueChanges;
    std::optional<std::string> m_issue;
};

// Holds one read model of the record for a page: the last good `value`
// and the `issue` of the last failed read. A read overtaken by a newer one
// never publishes; an equal result leaves the value alone.
template<typename T>
class LifecycleLoader final : public LifecycleLoading {
public:
    using Reader = std::function<QCoro::Task<T>(std::shared_ptr<ProjectStore>, Date)>;

    using LifecycleLoading::LifecycleLoading;

    const std::optional<T> &value() const { return m_value; }

    QCoro::Task<void> load(std::shared_ptr<ProjectStore> store, Reader read)
    {
        auto result = std::make_shared<std::optional<T>>();
        return run(
            std::move(store), [read = std::move(read), result](auto store, Date now) { return into(read, result, store, now); },
            [this] {
                if (!m_value) {
                    announce();
                    return;
                }
                m_value.reset();
                announceValue();
            },
            [this, result] {
                if (!m_value || !(*m_value == **result)) {
                    m_value = std::move(*result);
                    announceValue();
                }
            });
    }

private:
    static QCoro::Task<void> into(Reader read, std::shared_ptr<std::optional<T>> result,
                                  std::shared_ptr<ProjectStore> store, Date now)
    {
        auto reading = read(std::move(store), now);
        *result = co_await std::move(reading);
    }

    std::optional<T> m_value;
};

} // namespace quorl

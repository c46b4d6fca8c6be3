#pragma once

#include <QObject>

#include <utility>

namespace quorl {

// A model that views rebuild from: every assignment of a published field is
// announced through willChange() before the value changes.
class ObservableModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void willChange();

protected:
    template<typename T>
    void assign(T &field, T value)
    {
        Q_EMIT willChange();
        field = std::move(value);
    }
};

} // namespace quorl

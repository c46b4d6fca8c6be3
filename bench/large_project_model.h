#pragma once

#include "work_record_generator.h"

#include <chrono>
#include <memory>

namespace quorl {

class AppModel;

namespace testing {
class AppModelFixture;
}

// The generated large project with the application model a page benchmark
// draws it in. The root model keeps its state in the project's own state
// folder, so a session opened on the project reads the generated record.
class LargeProjectModel {
public:
    LargeProjectModel();
    ~LargeProjectModel();

    LargeProject &project() { return m_project; }
    AppModel &root() const { return *m_root; }
    // The project opened in a session of the root model; null, with the
    // cause printed, when it did not open.
    AppModel *openSession();

private:
    LargeProject m_project;
    std::unique_ptr<testing::AppModelFixture> m_fixture;
    std::unique_ptr<AppModel> m_root;
};

double millisecondsSince(std::chrono::steady_clock::time_point start);

} // namespace quorl

#pragma once

#include "widget_benchmarks.h"
#include "work_record_generator.h"

#include <filesystem>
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
    explicit LargeProjectModel(const WorkRecordSize &size = {});
    ~LargeProjectModel();

    LargeProject &project() { return m_project; }
    // The project's own folder, where its files and its git repository are.
    std::filesystem::path folder() const;
    testing::AppModelFixture &fixture() const { return *m_fixture; }
    AppModel &root() const { return *m_root; }
    // The project opened in a session of the root model; null, with the
    // cause printed, when it did not open.
    AppModel *openSession();

private:
    LargeProject m_project;
    std::unique_ptr<testing::AppModelFixture> m_fixture;
    std::unique_ptr<AppModel> m_root;
};

} // namespace quorl

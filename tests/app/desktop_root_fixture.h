#pragma once

#include "app/app_model_fixture.h"
#include "support/fake_desktop.h"

#include <memory>

namespace quorl::testing {

// A root model whose desktop is a fake that counts what it is asked.
class DesktopRootFixture : public AppModelFixture {
protected:
    FakePresence desktop;
    std::unique_ptr<AppModel> root;

    DesktopRootFixture()
    {
        presence = &desktop;
        root = makeRoot();
    }
};

} // namespace quorl::testing

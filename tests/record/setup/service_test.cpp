#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

#include <numeric>

namespace quorl {
namespace {

using namespace testing;

std::vector<std::int64_t> range(std::int64_t first, std::int64_t last)
{
    std::vector<std::int64_t> ports(std::size_t(last - first + 1));
    std::iota(ports.begin(), ports.end(), first);
    return ports;
}

TEST(Service, PortNumbersFollowTheGrammar)
{
    struct Case {
        std::optional<std::string> ports;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {"3000", {3000}},
        {"3000-3009", range(3000, 3009)},
        {"3000\u20133002", {3000, 3001, 3002}},
        {"3000, 3001", {3000, 3001}},
        {"3000 3001", {3000, 3001}},
        {"3000,,3001", {3000, 3001}},
        {"3000, 3000", {3000, 3000}},
        {"3009-3000", {}},
        {"3000-3999", range(3000, 3999)},
        {"3000-4000", {}},
        {"3000 - 3009", {3000, 3009}},
        {"3000-3002-3004", {}},
        {"+3000", {3000}},
        {"web:3000", {}},
        {"3000\t3001", {}},
        {"\t3000\t", {3000}},
        {"0", {}},
        {"65536", {}},
        {"65535", {65535}},
        {"0-2", {1, 2}},
        {"3000-", {3000}},
        {"3000-x", {3000}},
        {"99999999999999999999", {}},
        {"9223372036854775806-9223372036854775807", {}},
        {"abc", {}},
        {"", {}},
        {"8080, 3000-3001 5000", {8080, 3000, 3001, 5000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Service::portNumbers(c.ports), c.expected) << c.ports.value_or("(none)");
}

TEST(Service, RunsUntilStoppedOrDeleted)
{
    Service service = sample::bareService();
    EXPECT_TRUE(service.isRunning());
    service.deletedAt = at("2026-03-01T12:00:00.000Z");
    EXPECT_FALSE(service.isRunning());
    EXPECT_FALSE(sample::fullService().isRunning());
    EXPECT_EQ(sample::fullService().portNumbers(), (std::vector<std::int64_t>{3000, 3001, 3002, 9229}));
}

} // namespace
} // namespace quorl

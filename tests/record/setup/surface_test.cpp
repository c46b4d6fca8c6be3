#include "record/setup/surface.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Surface phone()
{
    return Surface("Phone", SurfaceKind::phone, "device-1", 2, std::nullopt, std::nullopt, false, std::nullopt,
                   std::nullopt);
}

TEST(Surface, RoundTripsThroughItsRow)
{
    Surface browser("Web", SurfaceKind::browser, "http://localhost:3000", 1, "npm run dev", "kill", true, "firefox",
                    "work");
    browser = stampedSample(browser);
    EXPECT_EQ(Surface::schema.decode(storedRow(browser)), browser);
    EXPECT_EQ(storedRow(browser).value("remote"), SQLValue(1));
    EXPECT_EQ(storedRow(phone()).value("remote"), SQLValue(0));
    const Surface plain = stampedSample(phone());
    EXPECT_EQ(Surface::schema.decode(storedRow(plain)), plain);
    EXPECT_EQ(encodedColumns(plain), (std::vector<std::string>{"name", "kind", "target", "slots", "install_command",
                                                                "stop_command", "remote", "browser",
                                                                "browser_profile"}));
}

TEST(Surface, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(phone(), {
                                      {"slots", SQLValue("2"), "surfaces.slots is not an integer."},
                                      {"slots", SQLValue(), "surfaces.slots is not present."},
                                      {"remote", SQLValue(2), "surfaces.remote is not a boolean."},
                                      {"kind", SQLValue(), "surfaces.kind is not present."},
                                      {"target", SQLValue(4), "surfaces.target is not text."},
                                      {"browser_profile", SQLValue(4), "surfaces.browser_profile is not text."},
                                  });
}

TEST(Surface, ValidationAppliesItsRulesInOrder)
{
    const auto variant = [](auto change) {
        Surface surface = phone();
        change(surface);
        return surface;
    };
    struct Case {
        Surface surface;
        std::string expected;
    };
    const Case cases[] = {
        {phone(), ""},
        {variant([](Surface &s) {
             s.name = " ";
             s.slots = 0;
         }),
         "A surface's name cannot be empty."},
        {variant([](Surface &s) { s.slots = 0; }), "A surface has at least one slot."},
        {variant([](Surface &s) { s.slots = -2; }), "A surface has at least one slot."},
        {variant([](Surface &s) { s.slots = 1; }), ""},
        {variant([](Surface &s) { s.browser = ""; }), "A surface's browser, when given, cannot be empty."},
        {variant([](Surface &s) { s.browser = "  "; }), "A surface's browser, when given, cannot be empty."},
        {variant([](Surface &s) { s.browserProfile = "work"; }), "A browser profile needs its browser."},
        {variant([](Surface &s) { s.browserProfile = "  "; }),
         "A surface's browser profile, when given, cannot be empty."},
        {variant([](Surface &s) {
             s.browser = "firefox";
             s.browserProfile = "work";
         }),
         ""},
        {variant([](Surface &s) {
             s.target = " ";
             s.installCommand = "";
             s.stopCommand = " ";
         }),
         ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.surface), c.expected) << c.surface.name;
}

} // namespace
} // namespace quorl

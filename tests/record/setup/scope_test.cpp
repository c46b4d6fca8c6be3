#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/scope_surface.h"
#include "record/types/item_scope.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

TEST(Scope, RoundTripsWithItsLinks)
{
    const Scope scope = stampedSample(Scope(" App ", ScopeKind::feature));
    EXPECT_EQ(Scope::schema.decode(storedRow(scope)), scope);
    EXPECT_EQ(storedRow(scope).value("name"), SQLValue(" App "));
    const ScopePath path = stampedSample(ScopePath(scope.id, "src/**"));
    EXPECT_EQ(ScopePath::schema.decode(storedRow(path)), path);
    const QUuid upper = uuid("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const ScopeSurface surface = stampedSample(ScopeSurface(scope.id, upper));
    EXPECT_EQ(ScopeSurface::schema.decode(storedRow(surface)), surface);
    EXPECT_EQ(storedRow(surface).value("surface_id"), SQLValue("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    const ItemScope item = stampedSample(ItemScope(upper, scope.id));
    EXPECT_EQ(ItemScope::schema.decode(storedRow(item)), item);
    EXPECT_EQ(encodedColumns(item), (std::vector<std::string>{"item_id", "scope_id"}));
    EXPECT_EQ(encodedColumns(surface), (std::vector<std::string>{"scope_id", "surface_id"}));
}

TEST(Scope, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(Scope("App", ScopeKind::app),
                         {
                             {"kind", SQLValue("App"), "scopes.kind is not one of app, feature but 'App'."},
                             {"kind", SQLValue(), "scopes.kind is not present."},
                             {"name", SQLValue(3), "scopes.name is not text."},
                         });
    const ScopePath path(QUuid::createUuid(), "src");
    expectDecodingFailures(path, {{"scope_id", SQLValue("scope"), "scope_paths.scope_id is not a UUID."}});
    EXPECT_EQ(decodingFailure<ScopePath>(without(storedRow(path), "pattern")), "scope_paths has no column pattern.");
    expectDecodingFailures(ItemScope(QUuid::createUuid(), QUuid::createUuid()),
                         {{"item_id", SQLValue(), "item_scopes.item_id is not present."},
                          {"scope_id", SQLValue(1), "item_scopes.scope_id is not text."}});
}

TEST(Scope, ValidationRefusesBlankNamesAndPatterns)
{
    EXPECT_EQ(refusal(Scope("   ", ScopeKind::app)), "A scope's name cannot be empty.");
    EXPECT_EQ(refusal(Scope("\n", ScopeKind::app)), "A scope's name cannot be empty.");
    EXPECT_EQ(refusal(Scope(" App ", ScopeKind::app)), "");
    EXPECT_EQ(refusal(ScopePath(QUuid::createUuid(), "")), "A scope path pattern cannot be empty.");
    EXPECT_EQ(refusal(ScopeSurface(QUuid(), QUuid())), "");
    EXPECT_EQ(refusal(ItemScope(QUuid(), QUuid())), "");
}

} // namespace
} // namespace quorl

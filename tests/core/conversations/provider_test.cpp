#include "core/conversations/provider.h"
#include "core/json/decoding_error.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(Provider, RoundTripsRawValuesAndTitles)
{
    ASSERT_EQ(allProviders().size(), 2u);
    EXPECT_EQ(allProviders()[0], Provider::codex);
    EXPECT_EQ(allProviders()[1], Provider::claude);
    EXPECT_EQ(title(Provider::codex), "Codex");
    EXPECT_EQ(title(Provider::claude), "Claude");
    for (Provider provider : allProviders()) {
        EXPECT_EQ(providerFromRawValue(rawValue(provider)), provider);
        EXPECT_EQ(decodeProvider(encodeProvider(provider)), provider);
    }
    EXPECT_EQ(encodeProvider(Provider::claude).encode(), "\"claude\"");
}

TEST(Provider, RejectsAnythingButAnExactRawValue)
{
    for (const char *text : {"Claude", " claude", "claude ", "CODEX", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(providerFromRawValue(text), std::nullopt);
        try {
            decodeProvider(JSONValue(text), "provider");
            FAIL() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.codingPath(), "provider");
        }
    }
    try {
        decodeProvider(JSONValue(1));
        FAIL() << "decoded a number";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    }
}

} // namespace
} // namespace quorl

#include "core/quorl_error.h"
#include "governance/governance_item.h"
#include "registry/registry_pattern.h"
#include "sample_registry_pattern.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

constexpr const char *emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(RegistryPatternHash, BodyHashMatchesTheRegistrysGoldenVectors)
{
    struct Case {
        std::string text;
        const char *digest;
    };
    const std::string allTrimmed = "\t\n\v\f\r \u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
                                   "\u2009\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";
    const Case cases[] = {
        {"\n\t  Throw errors with one sentence.\u00A0\n",
         "0460974b73ac2da37066707fe2c117fca3d7f9d9d1b665036de23c56ebee2f00"},
        {"", emptyDigest},
        {allTrimmed, emptyDigest},
        {"a\r\nb", "18745f36a05e29072709042d6062ce54f1b08ff36c27ba80c39f81fb010c8ce2"},
        {"a\nb", "7e18f737311b2dc3b2f269dd78396b0351f14fb66efa879f768cb23181883c78"},
        {"a\nb\u200B", "0f88e3cee2a8419c9659e3cf3d1255a0b11af9bc95c4872c1714ddf3b2b6c3c6"},
        {"\uFEFF a\nb\u3000\u2028", "7e18f737311b2dc3b2f269dd78396b0351f14fb66efa879f768cb23181883c78"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RegistryPattern::hash(c.text), c.digest) << c.text;
    EXPECT_EQ(RegistryPattern::wholeFileHash(" a\nb"), "e514bf2d83e6fcc78735a061f0217b55b6efc3320ad91393d3775ec2d1ac13de");
}

TEST(RegistryPatternHash, MetadataHashEscapesEverySolidusAndKeepsUTF8Raw)
{
    const RegistryPattern::SharedMetadata errors{"Error handling", "How errors travel: from throw to the person",
                                                 "src/** and docs/", {"data:models", "quality:errors"}, "public"};
    EXPECT_EQ(errors.canonicalJSON(),
              R"({"categories":["data:models","quality:errors"],"description":"How errors travel: from throw to the person","match":"src\/** and docs\/","name":"Error handling","visibility":"public"})");
    EXPECT_EQ(errors.hash(), "8d65e8252504412efe706df550e38d0da5be7143ce5a4c05c8f802a4605f15ca");

    const RegistryPattern::SharedMetadata cafe{"Caf\u00E9", "", "", {}, "private"};
    EXPECT_EQ(cafe.hash(), "cbfeecab12ae4cab2e052c142ef81c9e758d10d7dbb7fb27aec396413f5b718b");

    const RegistryPattern::SharedMetadata controls{"a\"b\\c\n\x01", "", "", {}, "public"};
    EXPECT_EQ(controls.canonicalJSON(),
              R"({"categories":[],"description":"","match":"","name":"a\"b\\c\n\u0001","visibility":"public"})");
}

TEST(RegistryPatternHash, MetadataHashIgnoresCategoryOrderAndMissingTexts)
{
    RegistryPattern remote{"p1", "Error handling", std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt,
                           "u1", "Ann", "public", std::vector<std::string>{"quality:errors", "data:models"}};
    RegistryPattern withEmpties = remote;
    withEmpties.description = "";
    withEmpties.match = "";
    withEmpties.categories = std::vector<std::string>{"data:models", "quality:errors"};
    EXPECT_EQ(remote.metadataHash(), withEmpties.metadataHash());

    GovernanceItem item;
    item.name = "Error handling";
    item.categories = {"quality:errors", "data:models"};
    item.visibility = "public";
    EXPECT_EQ(RegistryPattern::metadataHash(item), remote.metadataHash());

    item.categories.push_back("data:models");
    EXPECT_NE(RegistryPattern::metadataHash(item), remote.metadataHash());
}

RegistryPattern downloadedPattern(std::string content)
{
    return testing::sampleRegistryPattern("Errors", std::move(content));
}

std::string validationFailure(const RegistryPattern &pattern, bool requireContent)
{
    return testing::failureOf([&] { pattern.validate(requireContent); });
}

TEST(RegistryPatternValidation, AcceptsBodyOrWholeFileHashAndVerifiesToTheBodyHash)
{
    const std::string file = "---\nname: Errors\n---\n\nThrow errors with one sentence.\n";
    const std::string bodyHash = RegistryPattern::hash("Throw errors with one sentence.");

    RegistryPattern byWholeFile = downloadedPattern(file);
    byWholeFile.contentHash = RegistryPattern::wholeFileHash(file);
    EXPECT_EQ(validationFailure(byWholeFile, true), "");
    EXPECT_EQ(byWholeFile.verified().contentHash, bodyHash);

    RegistryPattern withoutHash = downloadedPattern(file);
    EXPECT_EQ(validationFailure(withoutHash, true), "");
    EXPECT_EQ(withoutHash.verified().contentHash, bodyHash);

    RegistryPattern wrong = downloadedPattern(file);
    wrong.contentHash = RegistryPattern::hash("something else");
    EXPECT_EQ(validationFailure(wrong, true),
              "The downloaded pattern does not match its registry hash. Nothing was changed.");

    RegistryPattern plain = downloadedPattern("  Only a body.\n");
    plain.contentHash = RegistryPattern::hash("Only a body.");
    EXPECT_EQ(validationFailure(plain, true), "");
}

TEST(RegistryPatternValidation, RefusesIncompleteRecordsAndUnsplittableContent)
{
    const std::string incomplete = "The registry returned an incomplete pattern.";
    RegistryPattern versionZero = downloadedPattern("x");
    versionZero.version = 0;
    RegistryPattern capitalised = downloadedPattern("x");
    capitalised.visibility = "Public";
    RegistryPattern noAuthor = downloadedPattern("x");
    noAuthor.authorId.clear();
    RegistryPattern noContent = downloadedPattern("x");
    noContent.content.reset();
    EXPECT_EQ(validationFailure(versionZero, false), incomplete);
    EXPECT_EQ(validationFailure(capitalised, false), incomplete);
    EXPECT_EQ(validationFailure(noAuthor, false), incomplete);
    EXPECT_EQ(validationFailure(noContent, true), incomplete);
    EXPECT_EQ(validationFailure(noContent, false), "");

    RegistryPattern unclosed = downloadedPattern("---\nname: Errors\nbody");
    unclosed.contentHash = RegistryPattern::hash("body");
    EXPECT_EQ(validationFailure(unclosed, true), "YAML frontmatter is missing its closing --- line.");
    RegistryPattern listFrontmatter = downloadedPattern("---\n- one\n- two\n---\nbody");
    listFrontmatter.contentHash = RegistryPattern::hash("body");
    EXPECT_EQ(validationFailure(listFrontmatter, true), "Frontmatter must contain named fields.");
    listFrontmatter.contentHash.reset();
    EXPECT_EQ(testing::failureOf([&] { (void)listFrontmatter.verified(); }), "Frontmatter must contain named fields.");

    const std::string tooLarge = "Expected a UTF-8 Markdown file smaller than 2 MB.";
    RegistryPattern oversized = downloadedPattern(std::string(2'097'153, 'a'));
    EXPECT_EQ(validationFailure(oversized, true), "");
    oversized.contentHash = RegistryPattern::hash("a");
    EXPECT_EQ(validationFailure(oversized, true), tooLarge);
    oversized.contentHash.reset();
    EXPECT_EQ(testing::failureOf([&] { (void)oversized.verified(); }), tooLarge);
}

} // namespace
} // namespace quorl

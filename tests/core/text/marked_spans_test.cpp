#include "core/text/marked_spans.h"

#include <vector>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace Qt::StringLiterals;

const QRegularExpression opening(QStringLiteral(R"(<!--\s*quorl:([a-z]+)(?:\s+v\d+)?\s*-->)"));
const QRegularExpression closing(QStringLiteral(R"(<!--\s*/quorl:([a-z]+)\s*-->)"));

// The one lazy expression the spans stand in for, with its name given back.
std::vector<QString> lazilyFound(const QString &text)
{
    static const QRegularExpression block(
        QStringLiteral(R"(<!--\s*quorl:([a-z]+)(?:\s+v\d+)?\s*-->[\s\S]*?<!--\s*/quorl:\1\s*-->)"));
    std::vector<QString> found;
    for (auto matches = block.globalMatch(text); matches.hasNext();)
        found.push_back(matches.next().captured(0));
    return found;
}

std::vector<QString> spannedIn(const QString &text)
{
    std::vector<QString> found;
    for (const MarkedSpan &span : markedSpans(text, opening, closing))
        found.push_back(text.mid(span.start, span.length));
    return found;
}

TEST(MarkedSpansTest, FindsWhatTheLazyExpressionFinds)
{
    const std::vector<QString> texts{
        u""_s,
        u"no markers at all"_s,
        u"<!-- quorl:a -->one<!-- /quorl:a -->"_s,
        u"before <!--quorl:a v3-->one<!--/quorl:a--> between <!--  quorl:b  -->two<!-- /quorl:b --> after"_s,
        u"<!-- quorl:a -->never closed"_s,
        u"<!-- /quorl:a --> a closing first <!-- quorl:a -->then<!-- /quorl:a -->"_s,
        u"<!-- quorl:a -->other name<!-- /quorl:b --> and <!-- quorl:b -->its own<!-- /quorl:b -->"_s,
        u"<!-- quorl:a -->outer <!-- quorl:a -->inner<!-- /quorl:a --> tail<!-- /quorl:a -->"_s,
        u"<!-- quorl:a -->around <!-- quorl:b -->inside<!-- /quorl:b --> end<!-- /quorl:a --><!-- /quorl:b -->"_s,
        u"<!-- quorl:a --><!-- /quorl:a --><!-- quorl:a -->\u00e9\U0001F600<!-- /quorl:a -->"_s,
        u"<!-- quorl:ab -->longer name<!-- /quorl:a --><!-- /quorl:ab -->"_s,
        u"<!-- quorl:a --><!-- quorl:b --><!-- /quorl:a --><!-- /quorl:b -->"_s,
        u"<!-- quorl:a <!-- quorl:a -->half a marker<!-- /quorl:a <!-- /quorl:a -->"_s,
    };
    for (const QString &text : texts)
        EXPECT_EQ(spannedIn(text), lazilyFound(text)) << text.toStdString();
}

// Openings without their ends, as many as a file of two megabytes holds:
// the lazy expression reads on to the end from each of them.
TEST(MarkedSpansTest, OpeningsWithoutEndsAreLookedAtOnce)
{
    QString text;
    while (text.size() < 2 * 1024 * 1024)
        text += u"<!-- quorl:a -->"_s;
    text += u"<!-- quorl:b -->kept<!-- /quorl:b -->"_s;
    EXPECT_EQ(spannedIn(text), std::vector<QString>{u"<!-- quorl:b -->kept<!-- /quorl:b -->"_s});
}

} // namespace
} // namespace quorl::testing

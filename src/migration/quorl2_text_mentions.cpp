#include "migration/quorl2_text_mentions.h"

#include <cstdint>
#include <unordered_map>

namespace quorl::Quorl2Migration {

namespace {

constexpr int noMentionNode = -1;

// The needles' trie, node 0 its root, with the links of the automaton.
class MentionAutomaton {
public:
    explicit MentionAutomaton(const std::vector<std::string> &needles)
    {
        m_nodes.push_back({});
        for (const std::string &needle : needles) {
            int node = 0;
            for (const char byte : needle)
                node = grown(node, static_cast<unsigned char>(byte));
            m_nodes[std::size_t(node)].ends = true;
            m_ends.push_back(node);
        }
        link();
    }

    // Marks every needle that ends in the text.
    void scan(std::string_view text)
    {
        int node = 0;
        for (const char character : text) {
            const auto byte = static_cast<unsigned char>(character);
            int next = child(node, byte);
            while (next == noMentionNode && node != 0) {
                node = m_nodes[std::size_t(node)].fallback;
                next = child(node, byte);
            }
            node = next == noMentionNode ? 0 : next;
            // A node found before had the needles beyond it marked then.
            for (int end = m_nodes[std::size_t(node)].ends ? node : m_nodes[std::size_t(node)].nextEnd;
                 end != noMentionNode && !m_nodes[std::size_t(end)].found; end = m_nodes[std::size_t(end)].nextEnd)
                m_nodes[std::size_t(end)].found = true;
        }
    }

    std::vector<bool> found() const
    {
        std::vector<bool> result;
        result.reserve(m_ends.size());
        // The empty needle is in every text, the empty one too.
        for (const int node : m_ends)
            result.push_back(node == 0 || m_nodes[std::size_t(node)].found);
        return result;
    }

private:
    struct Node {
        int parent = 0;
        unsigned char byte = 0;
        std::size_t depth = 0;
        // The longest proper suffix of this node's text that is in the trie.
        int fallback = 0;
        // The nearest needle end along the fallbacks.
        int nextEnd = noMentionNode;
        bool ends = false;
        bool found = false;
    };

    static std::uint64_t edge(int node, unsigned char byte) { return (std::uint64_t(node) << 8) | byte; }

    int child(int node, unsigned char byte) const
    {
        const auto found = m_children.find(edge(node, byte));
        return found == m_children.end() ? noMentionNode : found->second;
    }

    int grown(int node, unsigned char byte)
    {
        const auto [place, added] = m_children.try_emplace(edge(node, byte), int(m_nodes.size()));
        if (added)
            m_nodes.push_back({node, byte, m_nodes[std::size_t(node)].depth + 1});
        return place->second;
    }

    // Fallbacks in breadth-first order, each from its parent's, which is
    // shallower and so done already.
    void link()
    {
        std::vector<std::vector<int>> byDepth;
        for (std::size_t index = 1; index < m_nodes.size(); ++index) {
            if (m_nodes[index].depth >= byDepth.size())
                byDepth.resize(m_nodes[index].depth + 1);
            byDepth[m_nodes[index].depth].push_back(int(index));
        }
        for (const std::vector<int> &level : byDepth) {
            for (const int node : level) {
                Node &linked = m_nodes[std::size_t(node)];
                if (linked.parent != 0) {
                    int fallback = m_nodes[std::size_t(linked.parent)].fallback;
                    int next = child(fallback, linked.byte);
                    while (next == noMentionNode && fallback != 0) {
                        fallback = m_nodes[std::size_t(fallback)].fallback;
                        next = child(fallback, linked.byte);
                    }
                    linked.fallback = next == noMentionNode ? 0 : next;
                }
                const Node &fallback = m_nodes[std::size_t(linked.fallback)];
                linked.nextEnd = fallback.ends ? linked.fallback : fallback.nextEnd;
            }
        }
    }

    std::vector<Node> m_nodes;
    std::unordered_map<std::uint64_t, int> m_children;
    std::vector<int> m_ends;
};

} // namespace

std::vector<bool> mentionedIn(std::string_view text, const std::vector<std::string> &needles)
{
    MentionAutomaton automaton(needles);
    automaton.scan(text);
    return automaton.found();
}

} // namespace quorl::Quorl2Migration

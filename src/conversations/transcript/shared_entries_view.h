#pragma once

#include "conversations/transcript/transcript_entries.h"
#include "conversations/transcript/transcript_entry.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>

namespace quorl {

// Shared entries read as a list of entries, without a copy: a conversation
// publishes its transcript once, for its views to keep and for everyone
// else to read, and a 50 MB reply is held once rather than once more for
// each reader. Valid while the list it reads is.
class SharedEntriesView {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TranscriptEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const TranscriptEntry *;
        using reference = const TranscriptEntry &;

        Iterator() = default;
        explicit Iterator(SharedTranscriptEntries::const_iterator at) : m_at(at) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type offset) const { return *m_at[offset]; }
        Iterator &operator++() { ++m_at; return *this; }
        Iterator operator++(int) { return Iterator(m_at++); }
        Iterator &operator--() { --m_at; return *this; }
        Iterator operator--(int) { return Iterator(m_at--); }
        Iterator &operator+=(difference_type offset) { m_at += offset; return *this; }
        Iterator &operator-=(difference_type offset) { m_at -= offset; return *this; }
        friend Iterator operator+(Iterator at, difference_type offset) { return at += offset; }
        friend Iterator operator+(difference_type offset, Iterator at) { return at += offset; }
        friend Iterator operator-(Iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const Iterator &left, const Iterator &right) { return left.m_at - right.m_at; }
        friend bool operator==(const Iterator &, const Iterator &) = default;
        friend auto operator<=>(const Iterator &, const Iterator &) = default;

    private:
        SharedTranscriptEntries::const_iterator m_at;
    };
    using iterator = Iterator;
    using const_iterator = Iterator;
    using value_type = TranscriptEntry;
    using size_type = std::size_t;
    using reverse_iterator = std::reverse_iterator<Iterator>;

    explicit SharedEntriesView(const SharedTranscriptEntries &entries) : m_entries(&entries) {}

    std::size_t size() const { return m_entries->size(); }
    bool empty() const { return m_entries->empty(); }
    const TranscriptEntry &operator[](std::size_t index) const { return *(*m_entries)[index]; }
    const TranscriptEntry &at(std::size_t index) const { return *m_entries->at(index); }
    const TranscriptEntry &front() const { return *m_entries->front(); }
    const TranscriptEntry &back() const { return *m_entries->back(); }
    Iterator begin() const { return Iterator(m_entries->begin()); }
    Iterator end() const { return Iterator(m_entries->end()); }
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }

    // A copy of its own, for who changes the list.
    operator TranscriptEntries() const { return TranscriptEntries(begin(), end()); }

    friend bool operator==(const SharedEntriesView &left, const TranscriptEntries &right)
    {
        return std::equal(left.begin(), left.end(), right.begin(), right.end());
    }

private:
    const SharedTranscriptEntries *m_entries;
};

} // namespace quorl

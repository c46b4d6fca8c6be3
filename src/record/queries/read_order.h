#pragma once

#include "core/quorl_error.h"
#include "record/database/live_select.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace quorl {

// Puts each record in its place: place k takes the record at reads[k], a
// permutation of the records' places. The records are moved along each
// cycle of the permutation, so they are never held twice, and no second
// list of them is made: a place that has its record is marked as reading
// its own.
template<typename T>
void putInPlaces(std::vector<T> &records, std::vector<std::size_t> reads)
{
    for (std::size_t start = 0; start < reads.size(); ++start) {
        if (reads[start] == start)
            continue;
        T first = std::move(records[start]);
        std::size_t place = start;
        while (reads[place] != start) {
            const std::size_t from = reads[place];
            records[place] = std::move(records[from]);
            reads[place] = place;
            place = from;
        }
        records[place] = std::move(first);
        reads[place] = place;
    }
}

// Puts records decoded from rows read in rowid order in the order of their
// keys, the reading order settling ties as a last "rowid" in an ORDER BY
// does. Decoding is strict, so a time key sorts as its fixed-width text
// does. For a long or wide table SQLite's sorter copies every row in and
// out again (past its cache, through a temporary file), which costs more
// than reading the rows.
template<typename T, typename KeyOf>
void putInKeyOrder(std::vector<T> &records, KeyOf keyOf)
{
    // Records are mostly written in the order of their times, and so read:
    // then the reading order is the keys' order already.
    const auto inOrder = std::adjacent_find(records.begin(), records.end(), [&keyOf](const T &a, const T &b) {
        return keyOf(b) < keyOf(a);
    });
    if (inOrder == records.end())
        return;
    using Key = decltype(keyOf(records.front()));
    struct Place {
        Key key;
        std::size_t read;
        bool operator<(const Place &other) const
        {
            if (key < other.key)
                return true;
            if (other.key < key)
                return false;
            return read < other.read;
        }
    };
    std::vector<Place> places;
    places.reserve(records.size());
    for (std::size_t read = 0; read < records.size(); ++read)
        places.push_back({keyOf(records[read]), read});
    std::sort(places.begin(), places.end());
    std::vector<std::size_t> reads;
    reads.reserve(places.size());
    for (const Place &place : places)
        reads.push_back(place.read);
    putInPlaces(records, std::move(reads));
}

// The live rows that meet the condition in the order "ORDER BY " + `order`
// gives them, where `keyOf` gives each record that order's key bar the
// last rowid. A row that cannot be read fails the read either way; the
// statement that sorts by itself then runs, so that the failure reported is
// still that of the first such row in that order.
template<typename T, typename KeyOf>
std::vector<T> selectLiveInOrder(StoreSession &session, std::string_view condition, std::string_view order,
                                 KeyOf keyOf, const std::vector<SQLValue> &values = {})
{
    try {
        std::vector<T> records = selectLive<T>(session, condition, "rowid", values);
        putInKeyOrder(records, keyOf);
        return records;
    } catch (const QuorlError &) {
        return selectLive<T>(session, condition, order, values);
    }
}

} // namespace quorl

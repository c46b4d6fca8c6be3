#pragma once

#include <set>
#include <string>
#include <vector>

namespace quorl {

// The record's schema as the ladder that builds it: step N takes a record
// from version N-1 to N, and a new file is built by every step from 1. There
// is no other path to the current tables.
struct Schema {
    static const std::vector<std::string> &migrations();
    // These steps drop and re-create tables that others reference, so they
    // run with foreign-key enforcement off.
    static inline const std::set<int> rebuildsReferencedTables{20, 23, 24, 25, 28, 31};

    static std::string version1();
    static std::string version3();
    static std::string version4();
    static std::string version5();
    static std::string version6();
    static std::string version9();
    static std::string version10();
    static std::string version11();
    static std::string version13();
    static std::string version20();
    static std::string version21();
    static std::string version22();
    static std::string version23();
    static std::string version24();
    static std::string version25();
    static std::string version27();
    static std::string version28();
    static std::string version31();
};

} // namespace quorl

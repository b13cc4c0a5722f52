#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundles/NameMap.h"

using namespace rf;

namespace {

// Enough names to grow the table several times from its first size, with keys that share
// long prefixes (as bundle paths do) and an empty one.
std::vector<std::string> Names(int n) {
    std::vector<std::string> out{""};
    for (int i = 0; i < n; ++i)
        out.push_back("bundles/level" + std::to_string(i % 7) + "/asset" + std::to_string(i));
    return out;
}

TEST(NameMap, FindsEveryKeyAfterGrowingAndKeepsInsertionOrder) {
    std::vector<std::string> names = Names(1000);
    NameMap<int> map;  // no reserve: every growth step is taken
    for (size_t i = 0; i < names.size(); ++i) {
        auto [entry, fresh] = map.try_emplace(names[i], static_cast<int>(i));
        ASSERT_TRUE(fresh) << names[i];
        EXPECT_EQ(entry->second, static_cast<int>(i));
    }
    ASSERT_EQ(map.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const NameMap<int>::Entry* e = map.find(names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_EQ(e->second, static_cast<int>(i));
    }
    size_t k = 0;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(key, names[k]);
        EXPECT_EQ(value, static_cast<int>(k));
        ++k;
    }
    EXPECT_EQ(map.find("bundles/level0/asset1000"), nullptr);
    EXPECT_EQ(map.find("bundles/level0/asset"), nullptr);  // a prefix of keys, not a key
}

TEST(NameMap, AnExistingKeyKeepsItsValueAndLeavesTheArgumentAlone) {
    NameMap<std::string> map;
    map.reserve(4);
    EXPECT_TRUE(map.try_emplace("a", std::string("first")).second);
    std::string second = "second";
    auto [entry, fresh] = map.try_emplace(std::string_view("a"), std::move(second));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(entry->second, "first");
    EXPECT_EQ(second, "second");  // not moved from
    EXPECT_EQ(map.size(), 1u);
}

TEST(NameMap, EmptyMapFindsNothing) {
    NameMap<int> map;
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(""), nullptr);
    EXPECT_EQ(map.begin(), map.end());
}

}  // namespace

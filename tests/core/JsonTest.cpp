// The game's JSON objects (JsonObject behind Json) and the checked reader ParseJson.
#include <gtest/gtest.h>

#include <string>

#include "core/Json.h"

using namespace rf;

namespace {

// {"k0":0,"k1":1,...} with n members.
std::string ObjectOf(size_t n) {
    std::string s = "{";
    for (size_t i = 0; i < n; ++i)
        s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

}  // namespace

// Below and above the size where the index takes over, every operation must agree with the
// plain ordered object: members in the order added, a repeated key keeping its first place.
TEST(JsonObject, KeepsOrderAndFindsEveryMemberAtAnySize) {
    for (size_t n : {size_t{3}, size_t{8}, size_t{9}, size_t{100}, size_t{5000}}) {
        SCOPED_TRACE(n);
        Json j = Json::object();
        for (size_t i = n; i-- > 0;) j["m" + std::to_string(i)] = static_cast<int>(i);
        ASSERT_EQ(j.size(), n);
        size_t expected = n;
        for (auto& [k, v] : j.items()) EXPECT_EQ(k, "m" + std::to_string(--expected));
        for (size_t i = 0; i < n; ++i) {
            std::string k = "m" + std::to_string(i);
            ASSERT_TRUE(j.contains(k));
            EXPECT_EQ(j.at(k).get<int>(), static_cast<int>(i));
            EXPECT_EQ(j.find(k).key(), k);
        }
        EXPECT_FALSE(j.contains("m" + std::to_string(n)));
        j["m0"] = "again";  // the same place, a new value
        EXPECT_EQ(j.size(), n);
        EXPECT_EQ(j.items().begin().key() == "m0", n == 1);
        EXPECT_EQ(j["m0"], "again");

        // Erasing moves the later members up; every lookup still lands.
        EXPECT_EQ(j.erase("m1"), n > 1 ? 1u : 0u);
        EXPECT_FALSE(j.contains("m1"));
        for (size_t i = 2; i < n; ++i) EXPECT_EQ(j["m" + std::to_string(i)], static_cast<int>(i));
        Json copy = j;
        EXPECT_EQ(copy, j);
        copy["new"] = 1;
        EXPECT_NE(copy, j);
        EXPECT_TRUE(copy.contains("new"));
        EXPECT_FALSE(j.contains("new"));
    }
}

TEST(JsonObject, ParsedDuplicatesKeepTheFirstPlaceAndTheLastValue) {
    std::string text = ObjectOf(20);
    text.insert(text.size() - 1, ",\"k3\":\"last\"");
    Json j = ParseJson(text);
    EXPECT_EQ(j.size(), 20u);
    EXPECT_EQ(j["k3"], "last");
    EXPECT_EQ(std::next(j.begin(), 3).key(), "k3");
    EXPECT_EQ(j.dump().substr(0, 30), R"({"k0":0,"k1":1,"k2":2,"k3":"la)");
}

// An object of the most members allowed reads whole; one member more is refused before the
// tree is built, naming the place; members of nested objects count for their own object.
TEST(ParseJson, RefusesAnObjectOfTooManyMembers) {
    Json j = ParseJson(ObjectOf(kMaxJsonObjectKeys));
    EXPECT_EQ(j.size(), kMaxJsonObjectKeys);
    EXPECT_EQ(j["k262143"], 262143);
    try {
        ParseJson(ObjectOf(kMaxJsonObjectKeys + 1));
        ADD_FAILURE() << "accepted";
    } catch (const JsonError& e) {
        EXPECT_EQ(std::string(e.what()).find("line 1, column "), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("an object of more than 262144 members"),
                  std::string::npos)
            << e.what();
    }
    // Colons inside strings, lists of many values and members split over nested objects are
    // not members of the outer object.
    std::string list = "1";
    for (size_t i = 1; i < kMaxJsonObjectKeys + 10; ++i) list += ",1";
    std::string many =
        "{\"a\":[" + list + "],\"b\":\":::\",\"c\":" + ObjectOf(kMaxJsonObjectKeys - 1) + "}";
    EXPECT_EQ(ParseJson(many).size(), 3u);
}

/*
 * Checks how JSON text becomes a value tree: types, nesting, member order and string escapes for
 * good input, and a null value in place of an error for bad input. Nesting is accepted up to a set
 * depth and refused beyond it.
 */
#include "runtime/json/Json.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using TavloUtils::Json;

TEST(JsonDeserialize, ReadsATreeOfValues) {
    const auto value =
        Json::Deserialize(R"({"name":"Zed","level":12,"ratio":0.5,"on":true,"off":false,"none":null,)"
                          R"("list":[1,"two",[3]],"nested":{"b":1,"a":2},"text":"caf\u00e9 \"q\""})");
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value["name"], "Zed");
    EXPECT_TRUE(value["level"].is_number_integer());
    EXPECT_EQ(value["level"].get<long long>(), 12);
    EXPECT_TRUE(value["ratio"].is_number_float());
    EXPECT_DOUBLE_EQ(value["ratio"].get<double>(), 0.5);
    EXPECT_EQ(value["on"], true);
    EXPECT_EQ(value["off"], false);
    EXPECT_TRUE(value["none"].is_null());
    ASSERT_TRUE(value["list"].is_array());
    EXPECT_EQ(value["list"].size(), 3u);
    EXPECT_EQ(value["list"][1], "two");
    EXPECT_EQ(value["list"][2][0], 3);
    EXPECT_EQ(value["text"], "caf\xc3\xa9 \"q\"");
    // Members keep the order they were written in.
    std::vector<std::string> keys;
    for (const auto& [key, member] : value["nested"].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

TEST(JsonDeserialize, ScalarsAtTheTop) {
    EXPECT_EQ(Json::Deserialize("42"), 42);
    EXPECT_EQ(Json::Deserialize("\"hi\""), "hi");
    EXPECT_EQ(Json::Deserialize(" true "), true);
    EXPECT_TRUE(Json::Deserialize("[]").is_array());
}

TEST(JsonDeserialize, AbsentOrMalformedTextGivesNull) {
    const char* absent = nullptr;
    EXPECT_TRUE(Json::Deserialize(absent).is_null());
    // The valid text "null" gives the same result as broken text, so a caller cannot tell the two
    // apart by the value.
    for (const char* text :
         {"", "   ", "null", "{", "{\"a\":}", "[1,2", "{} trailing", "{'a':1}", "nan", "\"open"})
        EXPECT_TRUE(Json::Deserialize(text).is_null()) << text;
}

TEST(JsonDeserialize, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // Builds matched brackets, for example "[[]]" for depth 2.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(Json::Deserialize(nested(engine::MaxJsonDepth)).is_array());
    EXPECT_TRUE(Json::Deserialize(nested(engine::MaxJsonDepth + 1)).is_null());
    EXPECT_TRUE(Json::Deserialize(nested(100000)).is_null());
    // Opening brackets without any closing ones must also end in null, so the limit has to act on
    // the way down.
    EXPECT_TRUE(Json::Deserialize(std::string(100000, '[')).is_null());
}

}  // namespace

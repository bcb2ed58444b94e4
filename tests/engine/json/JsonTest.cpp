/*
 * Covers parsing, reading and writing JSON without throwing: parsing returns an empty optional on
 * failure and can fill a JsonError with the field path and the problem. Several tests concern
 * depth: text nested past the limit is refused, and where a caller raises the limit a deep value
 * has to be built within a small stack. The library's own parser serves as the reference for
 * ordinary input. The readers then take typed members from a parsed value and return a fallback
 * when a member is missing or of another type.
 */
#include "engine/json/Json.h"

#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/engine/json/SmallStack.h"

namespace engine {
namespace {

TEST(ParseJson, ValidTextGivesTheValueWithMemberOrderKept) {
    // The keys are out of alphabetical order, so a parser that sorted them would show in the dump.
    const auto value = ParseJson(R"({"zeta": 1, "alpha": [true, null, 2.5], "mid": {"b": "x", "a": "y"}})");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(DumpJson(*value), R"({"zeta":1,"alpha":[true,null,2.5],"mid":{"b":"x","a":"y"}})");
    EXPECT_EQ(ParseJson("  42 ")->get<int>(), 42);
    EXPECT_TRUE(ParseJson("null")->is_null());
}

TEST(ParseJson, BadOrAbsentTextGivesNothingWithoutThrowing) {
    for (const char* text : {"", "   ", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1} trailing", "'single'",
                             "{\"a\":1,}", "\xff\xfe"}) {
        EXPECT_NO_THROW(EXPECT_FALSE(ParseJson(text).has_value()) << "text: " << text);
    }
    JsonError error;
    EXPECT_FALSE(ParseJson("{\"a\": [1,", &error));
    EXPECT_EQ(error.Describe(), "not valid JSON");
}

// Values nested past the limit are refused at once, with the member where it happened, so nothing
// later walks a value deep enough to exhaust the stack.
TEST(ParseJson, NestingPastTheLimitIsRefusedNamingTheField) {
    // For example, nested(3, '[', ']') gives [[[]]]: the depth is the number of opening brackets.
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) +
               std::string(static_cast<std::size_t>(depth), close);
    };
    EXPECT_TRUE(ParseJson(nested(MaxJsonDepth, '[', ']')).has_value()) << "at the limit";
    JsonError error;
    EXPECT_FALSE(ParseJson(nested(MaxJsonDepth + 1, '[', ']'), &error).has_value());
    // The path is cut after four steps, so an error on a deep value stays short.
    EXPECT_EQ(error.Describe(), "field '[0][0][0][0]...' nests deeper than 64 levels");

    struct Case {
        std::string text;
        std::string field;
    };
    const std::string million = nested(1000000, '[', ']');
    // Member names and indices count alike towards the four steps shown. In the last case the 70
    // arrays sit inside an array and an object, so the limit of 64 is passed at the 63rd of them.
    for (const Case& c : {
             Case{R"({"floor": {"size": )" + million + R"(}, "walls": []})", "floor.size[0][0]..."},
             Case{R"({"name": "x", "junk": )" + nested(10000, '[', ']') + "}", "junk[0][0][0]..."},
             Case{R"([1, {"a": )" + nested(70, '[', ']') + "}]", "[1].a[0][0]..."},
         }) {
        EXPECT_NO_THROW(EXPECT_FALSE(ParseJson(c.text, &error).has_value()));
        EXPECT_EQ(error.field, c.field);
        EXPECT_EQ(error.problem, "nests deeper than 64 levels");
    }
    const std::string objects = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += R"({"k":)";
        return text + "1" + std::string(100, '}');
    }();
    EXPECT_FALSE(ParseJson(objects, &error).has_value());
    EXPECT_EQ(error.field, "k.k.k.k...");
    EXPECT_TRUE(ParseJson(objects, nullptr, 101).has_value()) << "a caller may allow more";
}

// A caller may allow far more depth than the default. The value is then built without copying what
// is already built (an ordered object growing in place would copy its deep member, walking it on
// the stack), so a deep member followed by another one parses on a small stack.
TEST(ParseJson, DeepValuesACallerAllowsAreBuiltWithoutRecursion) {
    constexpr std::size_t Depth = 20000;
    const std::string text = R"({"floor": {"size": )" + std::string(Depth, '[') + std::string(Depth, ']') +
                             R"(, "color": "#fff"}, "walls": [1]})";
    testing::RunOnSmallStack([&] {
        // Two levels more than Depth, for the outer object and floor around the arrays.
        const auto value = ParseJson(text, nullptr, static_cast<int>(Depth) + 2);
        ASSERT_TRUE(value.has_value());
        ASSERT_EQ(value->size(), 2U);
        EXPECT_EQ(value->begin().key(), "floor");
        const Json* walls = JsonFind(*value, "walls");
        const Json* floor = JsonFind(*value, "floor");
        ASSERT_TRUE(walls != nullptr && floor != nullptr);
        EXPECT_EQ(DumpJson(*walls), "[1]");
        EXPECT_EQ(JsonGetString(*floor, "color"), "#fff");
        const Json* at = JsonFind(*floor, "size");
        ASSERT_NE(at, nullptr);
        // Counts the outermost array as 1, so the empty innermost one is reached at 20000. The
        // loop avoids recursion on the small stack, and its depth bound ends it if the value is
        // too deep.
        std::size_t depth = 1;
        while (at->is_array() && !at->empty() && depth <= Depth) {
            at = &at->front();
            ++depth;
        }
        EXPECT_TRUE(at->is_array() && at->empty());
        EXPECT_EQ(depth, Depth);
    });
}

TEST(ParseJson, BuildsTheSameValueAsTheLibrary) {
    const std::string text =
        R"({"b": 1, "a": [1, -2, 3.5, "s", null, true, {"x": {}}, []], "a2": {"dup": 1, "dup": 2},
            "u": 18446744073709551615, "e": "\u00e9"})";
    const auto value = ParseJson(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, Json::parse(text));
    EXPECT_EQ(DumpJson(*value), DumpJson(Json::parse(text)));

    // An object of many members, some repeated: each keeps its first place and its last value.
    std::string many = "{";
    // Where i % 7 is 6 the key uses i / 2: i = 6 writes k3 again, so k3 keeps its place and ends
    // with 6. i = 13 writes k6, which is new, as 6 itself went to k3.
    for (int i = 0; i < 300; ++i)
        many += (i ? "," : "") + fmt::format(R"("k{}": {})", i % 7 == 6 ? i / 2 : i, i);
    many += "}";
    const auto large = ParseJson(many);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(DumpJson(*large), DumpJson(Json::parse(many)));
    EXPECT_EQ(large->size(), Json::parse(many).size());
}

TEST(JsonReaders, TypedReadsFallBackOnMissingOrWrongTypes) {
    const Json object = *ParseJson(R"({"s": "text", "i": -7, "u": 18446744073709551615, "f": 1.5,
                                      "b": true, "n": null, "si": "12", "fi": 3.0})");
    EXPECT_EQ(JsonGetString(object, "s"), "text");
    EXPECT_EQ(JsonGetString(object, "i", "fb"), "fb");
    EXPECT_EQ(JsonGetString(object, "missing", "fb"), "fb");

    EXPECT_EQ(JsonGetInt(object, "i"), -7);
    EXPECT_EQ(JsonGetInt(object, "u", 5), 5);  // beyond the signed range
    // Nothing is converted: the text "12" and the floating-point 3.0 both give the fallback, and
    // null counts as a wrong type.
    EXPECT_EQ(JsonGetInt(object, "si", 5), 5);
    EXPECT_EQ(JsonGetInt(object, "fi", 5), 5);
    EXPECT_EQ(JsonGetInt(object, "n", 5), 5);

    EXPECT_EQ(JsonGetFloat(object, "f"), 1.5);
    // An integer is accepted where a float is asked for, though not the other way round.
    EXPECT_EQ(JsonGetFloat(object, "i"), -7.0);
    EXPECT_EQ(JsonGetFloat(object, "b", 9.0), 9.0);

    EXPECT_TRUE(JsonGetBool(object, "b"));
    EXPECT_TRUE(JsonGetBool(object, "i", true));
    EXPECT_FALSE(JsonGetBool(object, "s"));

    const Json notObject = *ParseJson("[1, 2]");
    EXPECT_EQ(JsonFind(notObject, "0"), nullptr);
    EXPECT_EQ(JsonGetInt(notObject, "0", 3), 3);
    EXPECT_EQ(JsonGetString(Json(), "s", "fb"), "fb");
}

TEST(JsonText, StringsGiveTheirCharactersOthersTheirJson) {
    const Json object = *ParseJson(R"({"s": "{\"inner\":1}", "i": 0, "o": {"a": [1]}, "n": null})");
    // A string comes back unquoted and unescaped, so JSON carried inside a string can be parsed
    // again.
    EXPECT_EQ(JsonText(object["s"]), R"({"inner":1})");
    EXPECT_EQ(JsonText(object["i"]), "0");
    EXPECT_EQ(JsonText(object["o"]), R"({"a":[1]})");
    EXPECT_EQ(JsonText(object["n"]), "");
}

TEST(DumpJson, InvalidUtf8IsReplacedInsteadOfThrowing) {
    // The byte 0xff cannot occur in UTF-8; it comes out as U+FFFD, the bytes ef bf bd.
    Json value = {{"name", std::string("ok\xff")}};
    std::string text;
    EXPECT_NO_THROW(text = DumpJson(value));
    EXPECT_EQ(text, "{\"name\":\"ok\xef\xbf\xbd\"}");
    EXPECT_EQ(DumpJson(Json{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace engine

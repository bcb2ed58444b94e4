/*
 * Follows marked-up text from string to clickable label. The parser yields characters with their
 * styles and a list of links, Text lays them out as glyphs, and the glyph cells then serve to find
 * the link under a point. Parser and font tests need no scene; the others build a label through
 * the fixture. Glyph cells are relative to the label's centre, so those tests add (500, 1000) to
 * get screen pixels.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using engine::ui::testsupport::UiTest;

// A known tag disappears from the plain text, or becomes a newline for br. Unknown tags, stray
// closers, bad colour values and unfinished tags stay in the text as typed.
TEST(RichTextParse, TagsBecomeStylesAndUnknownMarkupStays) {
    struct Case {
        const char* input;
        const char* plain;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>bold</b> text", "bold text"},
        {"<color=#02CE55>green</color>", "green"},
        {"<color=\"#FF000080\">red</color>", "red"},
        {"a<br>b", "a\nb"},
        {"<link=\"https://example.org\">here</link>", "here"},
        {"<i>kept</i>", "<i>kept</i>"},
        {"</b>stray", "</b>stray"},
        {"<color=nonsense>x</color>", "<color=nonsense>x</color>"},
        {"open <b", "open <b"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRichText(c.input).PlainText(), c.plain) << c.input;
    // With false as the second argument, even known tags are kept as text.
    EXPECT_EQ(ParseRichText("<b>x</b>", false).PlainText(), "<b>x</b>");
}

TEST(RichTextParse, NestedStylesApplyPerCharacter) {
    const auto parsed = ParseRichText(
        "<b><color=#02CE55>Allow now</color></b>, so <link=\"a\">A<b>B</b></link><link=b>C</link>");
    // Stops here on a mismatch, since the checks below index by position: 0 is the first A, 9 the
    // comma, 13 the space before the links, and 14 to 16 are A, B and C.
    ASSERT_EQ(parsed.PlainText(), "Allow now, so ABC");
    const auto& chars = parsed.chars;
    EXPECT_TRUE(chars[0].bold);
    ASSERT_TRUE(chars[0].color.has_value());
    EXPECT_EQ(*chars[0].color, engine::Color::FromHex("#02CE55"));
    EXPECT_FALSE(chars[9].bold);  // ','
    EXPECT_FALSE(chars[9].color.has_value());
    // Each character stores an index into this list, or -1 outside a link. A and B share 0
    // although a bold tag opens between them, and C has 1.
    EXPECT_EQ(parsed.links, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(chars[14].link, 0);
    EXPECT_EQ(chars[15].link, 0);
    EXPECT_TRUE(chars[15].bold);
    EXPECT_EQ(chars[16].link, 1);
    EXPECT_EQ(chars[13].link, -1);
}

TEST(RichTextParse, Utf8DecodingReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("a\xe2\x82\xac"), std::u32string(U"a\u20ac"));
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(DecodeUtf8("\xff"
                         "b"),
              std::u32string(U"\uFFFDb"));
    // A three-byte sequence cut off after two bytes gives one replacement character per byte, not
    // one for the whole.
    EXPECT_EQ(DecodeUtf8("\xe2\x82"), std::u32string(U"\uFFFD\uFFFD"));
}

class UiText : public UiTest {
protected:
    // Lays out before returning, so lines and glyphs can be read at once. Each call adds another
    // label to the same canvas and leaves the earlier ones there.
    Text* Label(const char* content, glm::vec2 size) {
        GameObject* go = CreateUiObject("Label", canvas);
        Rt(go)->SetSizeDelta(size);  // centred on the canvas: (500, 1000)
        auto* text = go->AddComponent<Text>();
        text->SetFontSize(40);
        text->SetText(content);
        Ui().Layout();
        return text;
    }
};

TEST_F(UiText, WrapsAtSpacesAndAligns) {
    Text* text = Label("one two three four", {1000, 400});
    EXPECT_EQ(text->LineCount(), 1);
    const float oneLine = text->PreferredWidth();
    // At 60 percent of its one-line width the text can't fit on one line, but two are enough.
    Rt(text->GetGameObject())->SetSizeDelta({oneLine * 0.6f, 400});
    Ui().Layout();
    EXPECT_EQ(text->LineCount(), 2);
    // Every glyph stays inside the rect's width, and the second line starts at the left edge.
    const Rect r = Rt(text->GetGameObject())->GetRect();
    for (const auto& g : text->Glyphs())
        EXPECT_LE(g.cellMax.x, r.x + r.width + 1e-3f);
    // Starts far to the right, so if no glyph were on the second line the check below would fail
    // instead of passing by accident.
    float secondLineLeft = 1e9f;
    for (const auto& g : text->Glyphs())
        if (g.line == 1)
            secondLineLeft = std::min(secondLineLeft, g.cellMin.x);
    EXPECT_NEAR(secondLineLeft, r.x, 1e-3f);
    // Right alignment puts the end of each line on the right edge.
    text->SetAlignment(TextAlignment::Right);
    float lastRight = -1e9f;
    for (const auto& g : text->Glyphs())
        if (g.line == 0 && g.visible)
            lastRight = std::max(lastRight, g.cellMax.x);
    EXPECT_NEAR(lastRight, r.x + r.width, 1e-3f);
    // Line breaks in the text split it even when the width has room to spare.
    EXPECT_EQ(Label("a\nb\nc", {1000, 400})->LineCount(), 3);
}

TEST_F(UiText, LinkUnderThePointer) {
    Text* text = Label("Read <link=\"https://example.org/terms\">the terms</link> now", {1000, 100});
    text->SetAlignment(TextAlignment::Center);
    text->SetVerticalAlignment(TextVerticalAlignment::Middle);
    Ui().Layout();
    // Find the screen centre of the link's glyphs and of a glyph outside it.
    glm::vec2 linkCentre(0), plainCentre(0);
    int linkCount = 0;
    for (const auto& g : text->Glyphs()) {
        const glm::vec2 c = (g.cellMin + g.cellMax) * 0.5f + glm::vec2(500, 1000);
        if (g.link == 0) {
            linkCentre += c;
            ++linkCount;
        } else if (plainCentre == glm::vec2(0) && g.visible) {
            plainCentre = c;
        }
    }
    // "the terms" has nine characters, and the space carries the link too. This also guards the
    // division below against zero.
    ASSERT_EQ(linkCount, 9);
    linkCentre /= static_cast<float>(linkCount);
    EXPECT_EQ(text->FindIntersectingLink(linkCentre), 0);
    EXPECT_EQ(text->LinkAt(linkCentre).value_or(""), "https://example.org/terms");
    EXPECT_EQ(text->FindIntersectingLink(plainCentre), -1);
    // The label is 100 high around y 1000, so y 1500 is far outside it.
    EXPECT_FALSE(text->LinkAt({500, 1500}).has_value());
    // Canvas scale changes the pixel size but the hit test stays in step.
    canvas->GetComponent<Canvas>()->SetConstantScaleFactor(2);
    Ui().Layout();
    // The canvas grows about its centre, so a point 30 px from (500, 1000) moves to 60 px from it.
    const glm::vec2 scaled = (linkCentre - glm::vec2(500, 1000)) * 2.0f + glm::vec2(500, 1000);
    EXPECT_EQ(text->FindIntersectingLink(scaled), 0);
}

TEST(UiFont, MissingFontGivesAClearError) {
    try {
        Font::Load("no/such/font.ttf");
        FAIL() << "no error";
    } catch (const FontError& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/font.ttf"), std::string::npos);
    }
    // Bytes that are no font throw as well, while a file search that finds nothing returns an
    // empty path.
    EXPECT_THROW(Font::FromMemory({1, 2, 3, 4}, "junk"), FontError);
    EXPECT_FALSE(Font::FindFontFile(Font::kRegularFile).empty());
    EXPECT_TRUE(Font::FindFontFile("NoSuchFace-Regular.ttf").empty());
}

TEST_F(UiText, ClickOnALinkReachesAHandlerOnTheLabel) {
    // Labels are pointer targets like images, so a click handler on the label sees the click and
    // can ask for the link under it.
    struct LinkClicks : Component, IPointerClickHandler {
        std::string opened;
        void OnPointerClick(PointerEventData& data) override {
            // Stores "none" when the click misses the link, which tells such a click apart from
            // one that never arrived.
            opened = GetComponent<Text>()->LinkAt(data.position).value_or("none");
        }
    };
    Text* text = Label("<link=\"https://example.org\">Open</link> or not", {1000, 100});
    text->SetVerticalAlignment(TextVerticalAlignment::Middle);
    auto* clicks = text->GetGameObject()->AddComponent<LinkClicks>();
    Ui().Layout();
    const auto& first = text->Glyphs().front();
    const glm::vec2 onLink = (first.cellMin + first.cellMax) * 0.5f + glm::vec2(500, 1000);
    Down(onLink);
    Up(onLink);
    EXPECT_EQ(clicks->opened, "https://example.org");
    // The last glyph is the t of "not", past the link. The field still holds the address from the
    // first click, so "none" proves that the second click was delivered.
    const auto& last = text->Glyphs().back();
    const glm::vec2 offLink = (last.cellMin + last.cellMax) * 0.5f + glm::vec2(500, 1000);
    Down(offLink);
    Up(offLink);
    EXPECT_EQ(clicks->opened, "none");
}

TEST_F(UiText, HugeTextKeepsItsSizeWithClampedRaster) {
    Text* small = Label("M", {4000, 4000});
    small->SetFontSize(100);
    const float width100 = small->PreferredWidth();
    small->SetFontSize(1000);  // rasterised at the largest size, drawn ten times as large
    // The tolerance is 5 percent of the width at size 100, which is 0.5 percent of the tenfold
    // width expected.
    EXPECT_NEAR(small->PreferredWidth(), width100 * 10, width100 * 0.05f);
}

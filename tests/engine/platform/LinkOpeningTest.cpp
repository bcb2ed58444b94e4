/*
 * Checks which addresses OpenURL passes on and which it refuses, and what the application reports
 * about itself and about language names. The fixture swaps in a handler that records addresses, so
 * nothing is really opened. A test then compares three things for one call: the returned value,
 * the recorded list and the error log of its world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/testing/TestWorld.h"

namespace {

class LinkOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler returns true each time, so a false from OpenURL in these tests means a
        // refusal and not a failed handler.
        engine::Application::SetUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The handler holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { engine::Application::SetUrlHandler({}); }

    engine::testing::TestWorld world;
    std::vector<std::string> opened;
};

TEST_F(LinkOpeningTest, OpensOnlyWebLinksAndLogsEveryRefusal) {
    struct Case {
        const char* url;
        bool opens;
    };
    // An address passes with http or https in either letter case, then "://" and a host. A user
    // name and a port are allowed. A space or a line break is refused wherever it stands, even in
    // front.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a?b=c#d", true},
        {"https://user@example.org:8443/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org/file", false},
        {"https:example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"  https://example.org", false},
        {"example.org", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The log and the list are emptied first, so the counts below belong to this address
        // alone.
        world.Logs().Clear();
        opened.clear();
        EXPECT_EQ(engine::Application::OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        if (c.opens) {
            EXPECT_EQ(opened.front(), c.url);
            EXPECT_EQ(world.Logs().Count(engine::LogType::Error), 0u) << c.url;
        } else {
            EXPECT_TRUE(world.Logs().Contains(engine::LogType::Error, "Refused to open the link")) << c.url;
        }
    }
}

// The escape byte could steer a terminal that shows the log, so it has to appear as the four
// characters \x1b and never as the raw byte.
TEST_F(LinkOpeningTest, RefusalLogEscapesControlCharacters) {
    EXPECT_FALSE(engine::Application::OpenURL("data:text/html,\x1b[31m"));
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Error, "\\x1b"));
    EXPECT_FALSE(world.Logs().Contains("\x1b"));
}

// The part before "_" or "." decides the language. "C" and "POSIX" name no language and count as
// English, while a code that is not known gives "Unknown".
TEST(ApplicationInfoTest, LanguageNamesFromLocales) {
    EXPECT_EQ(engine::Application::LanguageNameFromLocale("en_US.UTF-8"), "English");
    EXPECT_EQ(engine::Application::LanguageNameFromLocale("de_DE.UTF-8"), "German");
    EXPECT_EQ(engine::Application::LanguageNameFromLocale("tr"), "Turkish");
    EXPECT_EQ(engine::Application::LanguageNameFromLocale("C.UTF-8"), "English");
    EXPECT_EQ(engine::Application::LanguageNameFromLocale("POSIX"), "English");
    EXPECT_EQ(engine::Application::LanguageNameFromLocale("xx_YY"), "Unknown");
    EXPECT_EQ(engine::Application::Version(), NOMFARE_PROJECT_VERSION);
    EXPECT_FALSE(engine::Application::Identifier().empty());
    EXPECT_EQ(engine::Application::PlatformName(), "Linux");
    EXPECT_FALSE(engine::Application::DeviceOs().empty());
}

}  // namespace

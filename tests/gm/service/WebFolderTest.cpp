/*
 * Starts a real GmService on a temporary folder and asks it for pages over HTTP with httplib. The
 * fixture builds the folder before the service starts and takes client, service and folder down in
 * the opposite order. The tests cover content types and folder indexes, the choice of the gzip
 * twin, paths that try to leave the folder, and the API answering next to the page. The last test
 * calls WebContentType directly and needs no service.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "gm/service/GmService.h"
#include "gm/service/WebFolder.h"

namespace {

using gmservice::GmService;
using gmservice::ServiceConfig;
using gmservice::ServiceOptions;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // An ofstream does not create missing folders, so without this the nested levels page would
    // silently not be written.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A service serving a small built page: index.html, a wasm file with a gzip twin, a sub-folder,
// and a secret file next to (outside) the served folder, reachable only by escaping it.
class WebFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this suite do not share a folder;
        // whatever an earlier run left there is removed first.
        root = std::filesystem::temp_directory_path() /
               ("nomfare-web-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        web = root / "web";
        WriteFile(web / "index.html", "<!doctype html>page");
        WriteFile(web / "index.wasm", "wasm-bytes");
        // Not real gzip data, and different from the plain file, so a response body tells which of
        // the two files was sent.
        WriteFile(web / "index.wasm.gz", "gzipped-wasm");
        WriteFile(web / "levels" / "index.html", "levels page");
        WriteFile(root / "secret.txt", "do not serve");
        // The link's own path lies inside the served folder and only its target is outside, so
        // checking the requested path for dots would not catch it.
        std::filesystem::create_symlink(root / "secret.txt", web / "link.txt");
        ServiceOptions options;
        options.webFolder = web.string();
        service = std::make_unique<GmService>(options, ServiceConfig{});
        std::string error;
        ASSERT_TRUE(service->Start(error)) << error;
        // The port is known once Start has succeeded, so the client comes last.
        client = std::make_unique<httplib::Client>("127.0.0.1", service->Port());
    }
    void TearDown() override {
        client.reset();
        service.reset();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
    std::filesystem::path web;
    std::unique_ptr<GmService> service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(WebFolderTest, ServesFilesWithTheirTypesAndFolderIndexes) {
    const struct {
        const char* path;
        const char* body;
        const char* type;
    } cases[] = {
        {"/", "<!doctype html>page", "text/html; charset=utf-8"},
        {"/index.html", "<!doctype html>page", "text/html; charset=utf-8"},
        {"/index.wasm", "wasm-bytes", "application/wasm"},
        {"/levels/", "levels page", "text/html; charset=utf-8"},
        {"/levels", "levels page", "text/html; charset=utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Asking for identity rules out the gzip twin of index.wasm, so the plain bytes are
        // expected.
        const auto answer = client->Get(c.path, {{"Accept-Encoding", "identity"}});
        ASSERT_TRUE(answer);
        // Holds for "/levels" without the slash as well: the index comes back directly, not
        // through a redirect.
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, c.body);
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type);
        EXPECT_FALSE(answer->has_header("Content-Encoding"));
    }
}

TEST_F(WebFolderTest, SendsThePrecompressedTwinOnlyToABrowserThatAcceptsIt) {
    // The twin's bytes are not valid gzip, so the client must hand over the body as received
    // instead of decoding it.
    client->set_decompress(false);
    const auto gzip = client->Get("/index.wasm", {{"Accept-Encoding", "br, gzip, deflate"}});
    ASSERT_TRUE(gzip);
    EXPECT_EQ(gzip->body, "gzipped-wasm");
    EXPECT_EQ(gzip->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(gzip->get_header_value("Content-Type"), "application/wasm");
    // A quality of 0 means the encoding is refused, so finding the word gzip in the header is not
    // enough to send the twin.
    const auto declined = client->Get("/index.wasm", {{"Accept-Encoding", "gzip;q=0, deflate"}});
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->body, "wasm-bytes");
    EXPECT_FALSE(declined->has_header("Content-Encoding"));
}

TEST_F(WebFolderTest, NothingOutsideTheFolderIsServed) {
    // Covers plain and percent-encoded dots, the symbolic link, a missing file, an encoded
    // backslash, and an encoded NUL after the name of a file that does exist.
    for (const char* path : {"/../secret.txt", "/levels/../../secret.txt", "/%2e%2e/secret.txt", "/link.txt",
                             "/missing.js", "/..%5csecret.txt", "/index.html%00.js"}) {
        SCOPED_TRACE(path);
        const auto answer = client->Get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(answer->body.find("do not serve"), std::string::npos);
    }
}

TEST_F(WebFolderTest, TheApiStillAnswersBesideThePage) {
    const auto answer = client->Post("/unknown-endpoint", "a=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    // The web folder answers 404 too, so the text is what shows that the API handled this post.
    EXPECT_NE(answer->body.find("unknown endpoint"), std::string::npos);
}

TEST(WebContentType, KnowsTheTypesOfABuiltPage) {
    // The extension is matched without regard to case.
    EXPECT_EQ(gmservice::WebContentType("index.WASM"), "application/wasm");
    EXPECT_EQ(gmservice::WebContentType("index.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(gmservice::WebContentType("index.data"), "application/octet-stream");
    EXPECT_EQ(gmservice::WebContentType("deployment.json"), "application/json");
    // A name without an extension falls back to the same generic type as .data.
    EXPECT_EQ(gmservice::WebContentType("README"), "application/octet-stream");
}

}  // namespace

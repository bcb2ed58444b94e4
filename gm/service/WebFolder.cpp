/*
 * Answers GET requests with files from one folder. ServeWebFolder fixes the folder's canonical
 * path once and hands it to a route handler; per request, Serve has Resolve turn the URL path into
 * a file inside that folder, looks for a compressed twin the client accepts, and sends the bytes
 * with the type of the uncompressed name. The handler shares no mutable state between requests,
 * and files are read from disk anew for each one.
 */
#include "gm/service/WebFolder.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

namespace gmservice {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The file under `root` that the request path names, when it is a regular file inside `root`.
std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root, std::string path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
        path.find('\\') != std::string::npos)
        return std::nullopt;
    if (path.back() == '/')
        path += "index.html";
    // The leading slash is dropped because joining an absolute path to root would replace root.
    // Normalising folds "a/../b" into "b", so a ".." that is left over, as in "../x", points above
    // the folder.
    const std::filesystem::path relative = std::filesystem::path(path.substr(1)).lexically_normal();
    for (const auto& part : relative)
        if (part == "..")
            return std::nullopt;
    std::error_code ec;
    // canonical fails on a missing file, so this call is also the existence test.
    std::filesystem::path file = std::filesystem::canonical(root / relative, ec);
    if (ec)
        return std::nullopt;
    // Covers a folder named without its trailing slash: "/docs" gives docs/index.html, just as
    // "/docs/" does.
    if (std::filesystem::is_directory(file, ec)) {
        file = std::filesystem::canonical(file / "index.html", ec);
        if (ec)
            return std::nullopt;
    }
    // Links are followed, so the resolved file itself must still lie inside the folder.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The comparison goes by path component, not by character, so with root /srv/web the file
    // /srv/web2/a does not count as inside.
    if (rootEnd != root.end() || !std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    return file;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Matches whole list entries, so "br" is not found inside a longer name. For "gzip;q=0, br" gzip
// is declined, because strtod reads 0 and stops at the comma, while br is accepted.
bool Accepts(const httplib::Request& request, std::string_view encoding) {
    const std::string accepted = Lower(request.get_header_value("Accept-Encoding"));
    std::size_t at = 0;
    while ((at = accepted.find(encoding, at)) != std::string::npos) {
        const bool startsToken = at == 0 || accepted[at - 1] == ' ' || accepted[at - 1] == ',';
        const std::size_t end = at + encoding.size();
        const bool endsToken =
            end == accepted.size() || accepted[end] == ',' || accepted[end] == ';' || accepted[end] == ' ';
        // A quality of zero ("br;q=0") declines the encoding.
        if (startsToken && endsToken) {
            const std::size_t quality = accepted.find_first_not_of(' ', end);
            if (quality == std::string::npos || accepted.compare(quality, 3, ";q=") != 0 ||
                std::strtod(accepted.c_str() + quality + 3, nullptr) > 0.0)
                return true;
        }
        at = end;
    }
    return false;
}

void Serve(const std::filesystem::path& root, const httplib::Request& request, httplib::Response& response) {
    const auto file = Resolve(root, request.path);
    if (!file) {
        response.status = 404;
        response.set_content("not found\n", "text/plain; charset=utf-8");
        return;
    }
    std::optional<std::string> body;
    // Tried in order, so br wins when both twins exist and are accepted. A twin that cannot be
    // read falls through to the next one and finally to the plain file.
    for (const auto& [encoding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        std::filesystem::path twin = *file;
        twin += suffix;
        std::error_code ec;
        if (!Accepts(request, encoding) || !std::filesystem::is_regular_file(twin, ec))
            continue;
        if ((body = ReadFile(twin))) {
            response.set_header("Content-Encoding", encoding);
            break;
        }
    }
    if (!body)
        body = ReadFile(*file);
    if (!body) {
        response.status = 500;
        response.set_content("the file could not be read\n", "text/plain; charset=utf-8");
        return;
    }
    // Set on the plain answer too, so that a cache does not hand one client's encoding to another.
    response.set_header("Vary", "Accept-Encoding");
    // The page checks for a newer build every time it loads; the files are small enough.
    response.set_header("Cache-Control", "no-cache");
    response.set_header("X-Content-Type-Options", "nosniff");
    // The type comes from the original name: "index.wasm.br" would otherwise end in an unknown
    // extension.
    response.set_content(std::move(*body), WebContentType(file->filename().string()).c_str());
}

}  // namespace

std::string WebContentType(std::string_view fileName) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const std::string name = Lower(fileName);
    for (const auto& [extension, type] : types) {
        const std::string_view ext(extension);
        // The length test comes first because the subtraction would wrap around for a name shorter
        // than the extension.
        if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            return type;
    }
    return "application/octet-stream";
}

bool ServeWebFolder(httplib::Server& server, const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    // Resolve compares canonical files with this path component by component, so root has to be
    // canonical as well.
    const std::filesystem::path root = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        error = "the web folder '" + folder.string() + "' does not exist";
        return false;
    }
    // root is captured by value because the server keeps the handler after this function returns.
    auto handler = [root](const httplib::Request& request, httplib::Response& response) {
        Serve(root, request, response);
    };
    server.Get(R"(/.*)", handler);
    return true;
}

}  // namespace gmservice

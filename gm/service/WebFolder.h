#pragma once
// Serves a folder of built web files (the browser build of the game) over GET and HEAD beside the
// service's API, so the page and the API share one origin. "/" and folder paths serve their
// index.html. A file with a precompressed twin ("index.wasm.br", "index.wasm.gz") is sent
// compressed to a browser that accepts that encoding. Only regular files inside the folder are
// served: a path with "..", a backslash or a NUL byte, or one that leaves the folder through a
// link, is answered 404 like any missing file.

#include <filesystem>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace gmservice {

// The Content-Type for a file name by its extension ("application/wasm" for ".wasm");
// "application/octet-stream" for an unknown one.
std::string WebContentType(std::string_view fileName);

// Adds the GET and HEAD routes that serve `folder` to `server`. False (with `error`) when the
// folder does not exist.
bool ServeWebFolder(httplib::Server& server, const std::filesystem::path& folder, std::string& error);

}  // namespace gmservice

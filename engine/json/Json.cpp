#include "engine/json/Json.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace engine {

namespace {

// Builds the value from the parser's events like the library's own builder, but refuses to open a
// container beyond the depth limit, which stops the parse at once. The parser itself keeps its
// state on the heap, and the builder never copies a value it has built: an open container is held
// by its own frame and moved into its parent when it closes, and an object's members are gathered
// in a plain list and moved into an object sized for them. (Growing an ordered object in place
// would copy every member it already holds, and a copy walks the member's whole depth on the
// stack.) So the value built is safe at any depth the caller allows.
class BoundedBuilder {
public:
    BoundedBuilder(Json& root, std::size_t maxDepth) : _root(root), _maxDepth(maxDepth) {}

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(Json(value)); }
    bool string(Json::string_t& value) { return Add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool key(Json::string_t& name) {
        _open.back().key = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool TooDeep() const { return _tooDeep; }
    const std::string& DeepField() const { return _deepField; }

private:
    struct Frame {
        Json container;                                     // the open array, or an empty object
        std::vector<std::pair<std::string, Json>> members;  // an object's members read so far
        std::string key;                                    // the member being read, in an object
    };

    // Puts `value` where the parser is: the root, the next array element or the current member.
    bool Add(Json&& value) {
        if (_open.empty()) {
            _root = std::move(value);
            return true;
        }
        Frame& frame = _open.back();
        if (frame.container.is_array())
            frame.container.get_ref<Json::array_t&>().push_back(std::move(value));
        else
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        return true;
    }

    bool Open(Json&& container) {
        if (_open.size() >= _maxDepth) {
            _tooDeep = true;
            _deepField = FieldPath();
            return false;
        }
        _open.push_back(Frame{std::move(container), {}, {}});
        return true;
    }

    bool Close() {
        Json finished = std::move(_open.back().container);
        if (finished.is_object())
            MoveMembers(_open.back().members, finished.get_ref<Json::object_t&>());
        _open.pop_back();
        return Add(std::move(finished));
    }

    // Moves the members read into `object`. A repeated key keeps its first place and its last
    // value, as the library's parser does. The ordered object finds a key by walking its members,
    // which for a text of a million members would be a million walks; a few members are looked up
    // that way, more through an index of the keys already placed.
    static void MoveMembers(std::vector<std::pair<std::string, Json>>& members, Json::object_t& object) {
        constexpr std::size_t Walked = 16;
        object.reserve(members.size());
        if (members.size() <= Walked) {
            for (auto& [name, value] : members)
                object[std::move(name)] = std::move(value);
            return;
        }
        // The views point into the object's own keys, which stay put: the object never grows past
        // the room reserved above.
        std::unordered_map<std::string_view, std::size_t> placed;
        placed.reserve(members.size());
        for (auto& [name, value] : members) {
            if (const auto found = placed.find(name); found != placed.end()) {
                (object.begin() + static_cast<std::ptrdiff_t>(found->second))->second = std::move(value);
                continue;
            }
            object.emplace_back(std::move(name), std::move(value));
            placed.emplace(object.back().first, object.size() - 1);
        }
    }

    // Where the container being opened sits, such as "floor.size[0]", shortened after a few steps.
    // Each open container is the next element or the current member of the one below it.
    std::string FieldPath() const {
        constexpr std::size_t Shown = 4;
        std::string path;
        for (std::size_t i = 0; i < _open.size() && i < Shown; ++i) {
            const Frame& frame = _open[i];
            if (frame.container.is_array())
                path += fmt::format("[{}]", frame.container.size());
            else
                path += (path.empty() ? "" : ".") + frame.key;
        }
        if (_open.size() > Shown)
            path += "...";
        return path;
    }

    Json& _root;
    std::size_t _maxDepth;
    std::vector<Frame> _open;
    bool _tooDeep = false;
    std::string _deepField;
};

}  // namespace

std::string JsonError::Describe() const {
    return field.empty() ? problem : fmt::format("field '{}' {}", field, problem);
}

std::optional<Json> ParseJson(std::string_view text, JsonError* error, int maxDepth) {
    Json value;
    BoundedBuilder builder(value, static_cast<std::size_t>(std::max(maxDepth, 0)));
    if (Json::sax_parse(text.begin(), text.end(), &builder))
        return value;
    if (error) {
        if (builder.TooDeep())
            *error = JsonError{builder.DeepField(), fmt::format("nests deeper than {} levels", maxDepth)};
        else
            *error = JsonError{{}, "not valid JSON"};
    }
    return std::nullopt;
}

std::string DumpJson(const Json& value, int indent) {
    return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

const Json* JsonFind(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string JsonGetString(const Json& object, std::string_view key, std::string_view fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr || !member->is_string())
        return std::string(fallback);
    return member->get_ref<const std::string&>();
}

std::int64_t JsonGetInt(const Json& object, std::string_view key, std::int64_t fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr)
        return fallback;
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return fallback;
        return static_cast<std::int64_t>(value);
    }
    if (member->is_number_integer())
        return member->get<std::int64_t>();
    return fallback;
}

double JsonGetFloat(const Json& object, std::string_view key, double fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr || !member->is_number())
        return fallback;
    return member->get<double>();
}

bool JsonGetBool(const Json& object, std::string_view key, bool fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr || !member->is_boolean())
        return fallback;
    return member->get<bool>();
}

std::string JsonText(const Json& value) {
    if (value.is_string())
        return value.get_ref<const std::string&>();
    if (value.is_null())
        return {};
    return DumpJson(value);
}

}  // namespace engine

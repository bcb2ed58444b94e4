#pragma once
// A linked GL shader program with its uniform locations looked up once and kept.

#include <GLES3/gl3.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine::gl {

class Program {
public:
    // Compiles and links; failures are logged (the program then draws nothing).
    void Build(const char* vertex, const char* fragment);
    void Release();
    void Use() const { glUseProgram(_id); }
    GLint Location(const char* name);
    void Set(const char* name, const glm::mat4& m);
    void Set(const char* name, const glm::vec3& v);
    void Set(const char* name, const glm::vec2& v);
    void Set(const char* name, float v);
    void Set(const char* name, int v);

private:
    GLuint _id = 0;
    // Looked up by the name as given (no string is made per call: names can be long).
    std::map<std::string, GLint, std::less<>> _locations;
};

}  // namespace engine::gl

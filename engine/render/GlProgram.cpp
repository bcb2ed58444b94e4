/*
 * Compiles two shader stages, links them into one program and uploads uniforms by name. Each Set
 * overload goes through Location, which asks GL once per name and then answers from the map. The
 * glUniform calls act on the program in use, so Use has to come before Set.
 */
#include "engine/render/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/log/Log.h"

namespace engine::gl {
namespace {

// Returns the shader even when compilation failed; linking it then fails too, so Build logs a
// second message.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Errorf("Shader did not compile: {}", log);
    }
    return shader;
}

}  // namespace

void Program::Build(const char* vertex, const char* fragment) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // Attached shaders are only marked here; GL frees them when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(_id, sizeof(log), nullptr, log);
        Log::Errorf("Shader program did not link: {}", log);
    }
}

void Program::Release() {
    if (_id)
        glDeleteProgram(_id);
    _id = 0;
}

GLint Program::Location(const char* name) {
    auto it = _locations.find(std::string_view(name));
    if (it != _locations.end())
        return it->second;
    const GLint location = glGetUniformLocation(_id, name);
    // A name GL does not know is stored as -1, and GL silently ignores uploads to that location.
    _locations.emplace(name, location);
    return location;
}

// GL_FALSE means no transpose: glm already stores matrices by column, as GL expects.
void Program::Set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void Program::Set(const char* name, const glm::vec3& v) {
    glUniform3fv(Location(name), 1, glm::value_ptr(v));
}
void Program::Set(const char* name, const glm::vec2& v) {
    glUniform2fv(Location(name), 1, glm::value_ptr(v));
}
void Program::Set(const char* name, float v) {
    glUniform1f(Location(name), v);
}
void Program::Set(const char* name, int v) {
    glUniform1i(Location(name), v);
}

}  // namespace engine::gl

#pragma once
// Describing a vertex array's attributes in one place: each pass lists its attributes (float
// components at byte offsets of one interleaved buffer, per vertex or per instance) and
// VertexLayout binds them to the vertex array that is bound.

#include <GLES3/gl3.h>

#include <cstddef>
#include <initializer_list>

namespace engine::gl {

struct VertexAttribute {
    GLuint location;
    GLint components;    // floats
    std::size_t offset;  // bytes from the start of an element
};

// Binds `buffer` and points the attributes at it, `stride` bytes an element; with `perInstance`
// each attribute advances once per instance instead of once per vertex.
void VertexLayout(GLuint buffer, GLsizei stride, std::initializer_list<VertexAttribute> attributes,
                  bool perInstance = false);

// `count` consecutive vec4 attributes from `firstLocation`, e.g. a per-instance matrix and colours.
// `baseOffset` is the byte offset of the first element in the buffer.
void Vec4Layout(GLuint buffer, GLsizei stride, GLuint firstLocation, GLuint count, bool perInstance,
                std::size_t baseOffset = 0);

// A GL buffer filled with `bytes` of `data` (stream usage: the contents change every frame). The
// buffer's store is only reallocated when it must grow (to twice what is asked, so a growing scene
// reallocates a logarithmic number of times), so a steady frame allocates nothing.
class StreamBuffer {
public:
    void Create(GLenum target);
    void Release();
    GLuint Id() const { return _id; }
    std::size_t Capacity() const { return _capacity; }
    // Binds the buffer to its target and uploads.
    void Upload(const void* data, std::size_t bytes);

private:
    GLuint _id = 0;
    GLenum _target = GL_ARRAY_BUFFER;
    std::size_t _capacity = 0;
};

// A vertex array over a streamed vertex buffer and a streamed index buffer, for geometry built on
// the CPU each frame.
class StreamedGeometry {
public:
    void Create(GLsizei stride, std::initializer_list<VertexAttribute> attributes);
    void Release();
    // Binds the vertex array and uploads both buffers.
    void Upload(const void* vertices, std::size_t vertexBytes, const void* indices, std::size_t indexBytes);
    // Binds the vertex array (to draw what was uploaded).
    void Bind() const { glBindVertexArray(_vao); }

private:
    GLuint _vao = 0;
    StreamBuffer _vertices, _indices;
};

}  // namespace engine::gl

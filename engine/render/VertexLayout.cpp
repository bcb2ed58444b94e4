/*
 * Wraps the GL calls that describe vertex attributes and stream CPU-built geometry into buffers.
 * StreamedGeometry ties the two together: Create records the attribute layout and index buffer in
 * a vertex array once, and Upload then only replaces buffer contents. That works because a
 * StreamBuffer keeps its id when its store grows.
 */
#include "engine/render/VertexLayout.h"

#include <algorithm>
#include <cstdint>

namespace engine::gl {

void VertexLayout(GLuint buffer, GLsizei stride, std::initializer_list<VertexAttribute> attributes,
                  bool perInstance) {
    // glVertexAttribPointer records whichever buffer is bound here at the time of the call, so
    // this has to come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(a.offset)));
        if (perInstance)
            glVertexAttribDivisor(a.location, 1);
    }
}

void Vec4Layout(GLuint buffer, GLsizei stride, GLuint firstLocation, GLuint count, bool perInstance,
                std::size_t baseOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (GLuint i = 0; i < count; ++i) {
        glEnableVertexAttribArray(firstLocation + i);
        // Each vec4 takes 16 bytes: from location 3 with a count of 4, locations 3 to 6 read at
        // baseOffset plus 0, 16, 32 and 48.
        glVertexAttribPointer(
            firstLocation + i, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(baseOffset + i * 4 * sizeof(float))));
        if (perInstance)
            glVertexAttribDivisor(firstLocation + i, 1);
    }
}

void StreamBuffer::Create(GLenum target) {
    _target = target;
    _capacity = 0;
    glGenBuffers(1, &_id);
}

void StreamBuffer::Release() {
    if (_id)
        glDeleteBuffers(1, &_id);
    _id = 0;
    _capacity = 0;
}

void StreamBuffer::Upload(const void* data, std::size_t bytes) {
    glBindBuffer(_target, _id);
    if (bytes > _capacity) {
        // Twice what is asked, so a growing scene reallocates only a logarithmic number of times.
        _capacity = std::max(bytes * 2, std::size_t{256});
        // Null data only reserves the store. An upload of 300 bytes reserves 600, so a later 500
        // fits without reallocating; one of 100 gets the 256 minimum.
        glBufferData(_target, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0)
        glBufferSubData(_target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void StreamedGeometry::Create(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
    _vertices.Create(GL_ARRAY_BUFFER);
    _indices.Create(GL_ELEMENT_ARRAY_BUFFER);
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    // The index buffer binding is part of the vertex array's state, so it must be made while _vao
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices.Id());
    VertexLayout(_vertices.Id(), stride, attributes);
    glBindVertexArray(0);
}

void StreamedGeometry::Release() {
    if (_vao)
        glDeleteVertexArrays(1, &_vao);
    _vao = 0;
    _vertices.Release();
    _indices.Release();
}

void StreamedGeometry::Upload(const void* vertices, std::size_t vertexBytes, const void* indices,
                              std::size_t indexBytes) {
    // Bound before the uploads because binding the index buffer changes the current vertex array,
    // which would otherwise be some other one. It stays bound for the draw that follows.
    glBindVertexArray(_vao);
    _vertices.Upload(vertices, vertexBytes);
    _indices.Upload(indices, indexBytes);
}

}  // namespace engine::gl

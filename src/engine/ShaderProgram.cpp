#include "ShaderProgram.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QtDebug>

namespace engine {

namespace {

const char *const vertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main()
{
    v_texCoord = a_texCoord;
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

const char *const fragmentSource = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Untextured quads (plain fills, stencil shapes) skip the texture fetch: on a software rasteriser that
// fetch is most of a flat fill's cost per pixel, and the colour is the same as a white texel times it.
const char *const colorVertexSource = R"(
attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec4 v_color;
void main()
{
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

const char *const colorFragmentSource = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
)";

const char *const pointVertexSource = R"(
attribute vec2 a_position;
attribute float a_size;
attribute vec4 a_color;
uniform mat4 u_projection;
uniform float u_pointScale;
varying vec4 v_color;
void main()
{
    v_color = a_color;
    gl_PointSize = a_size * u_pointScale;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

const char *const pointFragmentSource = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color * texture2D(u_texture, gl_PointCoord);
}
)";

} // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::createTextureColor()
{
    return create(vertexSource, fragmentSource, "a_texCoord");
}

std::unique_ptr<ShaderProgram> ShaderProgram::createColor()
{
    return create(colorVertexSource, colorFragmentSource, "a_texCoord");
}

std::unique_ptr<ShaderProgram> ShaderProgram::createPointSprite()
{
    // gl_PointCoord needs GLSL 1.20 on desktop OpenGL, where a shader without a version is GLSL 1.10.
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    const QByteArray version = context && !context->isOpenGLES() ? QByteArrayLiteral("#version 120\n")
                                                                 : QByteArrayLiteral("#version 100\n");
    return create((version + pointVertexSource).constData(), (version + pointFragmentSource).constData(), "a_size");
}

std::unique_ptr<ShaderProgram> ShaderProgram::create(const char *vertex, const char *fragment, const char *texCoordName)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // Where the driver can hand out linked programs, Qt keeps them in its shader disk cache: a later
    // start links from that instead of compiling the sources again, which is most of the first frame.
    // With the cache the sources are compiled only at link(), so a broken one shows up as a link failure.
    if (!program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
        qCritical().noquote() << "ShaderProgram: ERROR: the quad shader does not compile:" << program->log();
        return nullptr;
    }
    program->bindAttributeLocation("a_position", PositionAttribute);
    program->bindAttributeLocation(texCoordName, TexCoordAttribute);
    program->bindAttributeLocation("a_color", ColorAttribute);
    if (!program->link()) {
        qCritical().noquote() << "ShaderProgram: ERROR: the quad shader does not link:" << program->log();
        return nullptr;
    }
    return std::unique_ptr<ShaderProgram>(new ShaderProgram(std::move(program)));
}

ShaderProgram::ShaderProgram(std::unique_ptr<QOpenGLShaderProgram> program)
    : m_program(std::move(program)),
      m_projectionLocation(m_program->uniformLocation("u_projection")),
      m_textureLocation(m_program->uniformLocation("u_texture")),
      m_pointScaleLocation(m_program->uniformLocation("u_pointScale"))
{
}

ShaderProgram::~ShaderProgram() = default;

void ShaderProgram::bind()
{
    m_program->bind();
    m_program->setUniformValue(m_textureLocation, 0);
}

void ShaderProgram::setProjection(const QMatrix4x4 &projection)
{
    m_program->setUniformValue(m_projectionLocation, projection);
}

void ShaderProgram::setPointScale(float scale)
{
    m_program->setUniformValue(m_pointScaleLocation, scale);
}

} // namespace engine

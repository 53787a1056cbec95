#pragma once

#include <QMatrix4x4>
#include <memory>

class QOpenGLShaderProgram;

namespace engine {

// The program every quad is drawn with: a position, a texture coordinate and a premultiplied colour per
// vertex, the texture sample multiplied by the colour. GLSL ES 1.00, so it compiles on desktop GL as well.
class ShaderProgram
{
public:
    enum Attribute { PositionAttribute = 0, TexCoordAttribute = 1, ColorAttribute = 2 };

    // Compiles and links in the current context; null (with the compiler's log) when that fails.
    static std::unique_ptr<ShaderProgram> createTextureColor();
    // The same vertices without a texture: the colour alone.
    static std::unique_ptr<ShaderProgram> createColor();
    // Point sprites: a position, a side (in the texture-coordinate attribute) and a colour per point.
    static std::unique_ptr<ShaderProgram> createPointSprite();
    ~ShaderProgram();

    ShaderProgram(const ShaderProgram &) = delete;
    ShaderProgram &operator=(const ShaderProgram &) = delete;

    void bind();
    void setProjection(const QMatrix4x4 &projection);
    // Framebuffer pixels per logical pixel, for point sides.
    void setPointScale(float scale);

private:
    explicit ShaderProgram(std::unique_ptr<QOpenGLShaderProgram> program);
    static std::unique_ptr<ShaderProgram> create(const char *vertex, const char *fragment, const char *texCoordName);

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    int m_projectionLocation = -1;
    int m_textureLocation = -1;
    int m_pointScaleLocation = -1;
};

} // namespace engine

#include "engine/backends/gl/GlRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>

#include "engine/backends/gl/RenderPlan.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngImage.h"
#include "engine/graphics/Texture.h"

namespace engine {
namespace {

// The GL entry points we use, fetched through the backend's loader so that neither libGL nor
// libGLESv2 has to be linked and the same code serves a desktop context, an ES one and WebGL.
struct Gl {
#define NUMBREL_GL(ret, name, args) ret(GL_APIENTRY* name) args = nullptr;
#include "engine/backends/gl/GlFunctions.inc"
#undef NUMBREL_GL
} gl;

bool loadGl(GlProcLoader loader) {
    bool ok = true;
#define NUMBREL_GL(ret, name, args)                                                                          \
    gl.name = reinterpret_cast<ret(GL_APIENTRY*) args>(loader("gl" #name));                                  \
    ok = ok && gl.name != nullptr;
#include "engine/backends/gl/GlFunctions.inc"
#undef NUMBREL_GL
    return ok;
}

constexpr size_t kMaxQuadsPerBatch = 16384; // 65536 vertices: 16-bit indices

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_screen;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texels are uploaded premultiplied; the node's colour is premultiplied here, so a see-through
// texel never darkens the filtered edge of a picture. An alpha texture holds white texels by
// their alpha alone (a font without a shadow): premultiplied white is the alpha in every channel.
const char* kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
varying vec2 v_uv;
varying vec4 v_color;
uniform sampler2D u_tex;
uniform float u_whiteAlpha;
void main() {
    vec4 texel = texture2D(u_tex, v_uv);
    if (u_whiteAlpha > 0.5) texel = vec4(texel.a);
    gl_FragColor = texel * vec4(v_color.rgb * v_color.a, v_color.a);
}
)";

GLuint compile(GLenum type, const char* source, bool desktopGlsl) {
    std::string text = desktopGlsl ? std::string("#version 120\n") + source : std::string(source);
    const char* src = text.c_str();
    GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &src, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        gl.GetShaderInfoLog(shader, sizeof info, nullptr, info);
        logAt(LogLevel::Error, "renderer: shader does not compile: %s", info);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// The names of textures that have gone, kept until the renderer's next frame. Textures may go
// on any thread; the names are only deleted on the renderer's.
class GlRenderer::DroppedNames : public TextureHandleReleaser {
public:
    void releaseHandle(uint32_t handle) override {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(handle);
    }
    /// The names dropped since the last call, into out; the two lists swap their storage, so a
    /// frame allocates nothing once both have grown.
    void take(std::vector<uint32_t>& out) {
        out.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        out.swap(names_);
    }

private:
    std::mutex mutex_;
    std::vector<uint32_t> names_;
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(bool desktopGlsl, GlProcLoader loader) {
    // Started twice in one context: what the first start made is freed first.
    if (program_) shutdown();
    if (!loader || !loadGl(loader)) {
        logAt(LogLevel::Error, "renderer: OpenGL functions missing");
        return false;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, desktopGlsl);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, desktopGlsl);
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        if (fs) gl.DeleteShader(fs);
        return false;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        logAt(LogLevel::Error, "renderer: shader program does not link");
        gl.DeleteProgram(program);
        return false;
    }
    program_ = program;
    attrPos_ = gl.GetAttribLocation(program_, "a_pos");
    attrUv_ = gl.GetAttribLocation(program_, "a_uv");
    attrColor_ = gl.GetAttribLocation(program_, "a_color");
    uniScreen_ = gl.GetUniformLocation(program_, "u_screen");
    uniTex_ = gl.GetUniformLocation(program_, "u_tex");
    uniWhiteAlpha_ = gl.GetUniformLocation(program_, "u_whiteAlpha");

    std::vector<uint16_t> indices(kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < kMaxQuadsPerBatch; ++q) {
        auto base = static_cast<uint16_t>(q * 4);
        uint16_t* i = &indices[q * 6];
        i[0] = base;
        i[1] = static_cast<uint16_t>(base + 1);
        i[2] = static_cast<uint16_t>(base + 2);
        i[3] = static_cast<uint16_t>(base + 2);
        i[4] = static_cast<uint16_t>(base + 1);
        i[5] = static_cast<uint16_t>(base + 3);
    }
    gl.GenBuffers(1, &ibo_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                  indices.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &vbo_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuadsPerBatch * 4 * sizeof(Vertex)), nullptr,
                  GL_STREAM_DRAW);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &white_);
    gl.BindTexture(GL_TEXTURE_2D, white_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    vertices_.reserve(kMaxQuadsPerBatch * 4);
    // Textures uploaded before (another context, or a lost one) hold the old releaser: their
    // names are not this context's, and they are uploaded again when next drawn.
    auto dropped = std::make_shared<DroppedNames>();
    dropped_ = dropped.get();
    releaser_ = std::move(dropped);
    textureNames_.clear();
    return true;
}

void GlRenderer::shutdown() {
    if (!gl.DeleteProgram || !program_) {
        contextLost();
        return;
    }
    gl.DeleteProgram(program_);
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (ibo_) gl.DeleteBuffers(1, &ibo_);
    if (white_) gl.DeleteTextures(1, &white_);
    // Every name still held, the dropped ones waiting for the next frame among them.
    if (!textureNames_.empty()) {
        deleting_.assign(textureNames_.begin(), textureNames_.end());
        gl.DeleteTextures(static_cast<GLsizei>(deleting_.size()), deleting_.data());
        deleting_.clear();
    }
    contextLost();
}

void GlRenderer::contextLost() {
    program_ = vbo_ = ibo_ = white_ = 0;
    // Textures that go from now on find their releaser gone and call nothing.
    releaser_.reset();
    dropped_ = nullptr;
    textureNames_.clear();
    drawCalls_ = 0;
    std::fill(std::begin(viewport_), std::end(viewport_), 0);
}

void GlRenderer::deleteDroppedTextures() {
    dropped_->take(deleting_);
    if (deleting_.empty()) return;
    size_t kept = 0;
    for (const uint32_t name : deleting_) {
        // Only names this context made and still holds: never one twice, never a stranger's.
        if (textureNames_.erase(name) != 0)
            deleting_[kept++] = name;
        else
            logAt(LogLevel::Warning, "renderer: texture name %u was not ours to delete", name);
    }
    if (kept > 0) gl.DeleteTextures(static_cast<GLsizei>(kept), deleting_.data());
    deleting_.clear();
}

bool GlRenderer::ownsItsObjects() const {
    return program_ != 0 && gl.IsProgram && gl.IsProgram(program_) == GL_TRUE;
}

std::string GlRenderer::rendererName() const {
    const auto* name = gl.GetString ? reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)) : nullptr;
    const auto* version = gl.GetString ? reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) : nullptr;
    return std::string(name ? name : "?") + " / " + (version ? version : "?");
}

int GlRenderer::maxTextureSize() const {
    GLint size = 0;
    if (gl.GetIntegerv) gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

uint32_t GlRenderer::textureFor(const Texture* texture) {
    if (!texture) return white_;
    // A name from another context (lost, or before a restart) means nothing here.
    const bool ours = texture->rendererHandle != 0 && texture->isHandleFrom(releaser_);
    if (ours && texture->uploadedGeneration == texture->getGeneration()) return texture->rendererHandle;
    GLuint name = ours ? texture->rendererHandle : 0;
    if (name == 0) {
        gl.GenTextures(1, &name);
        textureNames_.insert(name);
    }
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture's own buffer where it can decode its file again, so the picture is not held
    // twice once GL has it: premultiplied in place and dropped after the upload.
    bool whiteAlpha = false, premultiplied = false;
    std::vector<uint8_t> pixels = texture->takeTexelsForUpload(whiteAlpha, premultiplied);
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const size_t texels = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    const size_t bytes = texels * 4;
    texture->rendererWhiteAlpha = false;
    if (whiteAlpha && texels > 0 && pixels.size() >= texels) {
        // Alpha alone, a quarter of the driver's copy; rows of any width are packed tight.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels.data());
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        texture->rendererWhiteAlpha = true;
    } else if (!whiteAlpha && bytes > 0 && pixels.size() >= bytes) {
        uint8_t* p = pixels.data();
        // Premultiplied here unless a decoding thread did it already.
        if (!premultiplied) premultiplyAlpha(p, bytes);
        // Our textures keep rows from the top; v = 0 is the top row, as the nodes expect.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
    } else {
        logAt(LogLevel::Warning, "renderer: texture %s has no pixels to upload", texture->getName().c_str());
    }
    texture->rendererHandle = name;
    texture->uploadedGeneration = texture->getGeneration();
    texture->setHandleReleaser(releaser_);
    ++textureUploads_;
    return name;
}

void GlRenderer::render(const DrawList& list, Size gameSize, int drawableWidth, int drawableHeight) {
    drawCalls_ = 0;
    if (!program_) return;
    // Names of textures gone since the last frame: none of them is in this frame's list.
    deleteDroppedTextures();
    gl.Viewport(0, 0, drawableWidth, drawableHeight);
    gl.ClearColor(static_cast<float>(barColour_.r) / 255.0f, static_cast<float>(barColour_.g) / 255.0f,
                  static_cast<float>(barColour_.b) / 255.0f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    const Letterbox box =
        Letterbox::fit(gameSize, static_cast<float>(drawableWidth), static_cast<float>(drawableHeight));
    if (box.width <= 0 || box.height <= 0) return;
    viewport_[2] = std::max(1, static_cast<int>(box.width + 0.5f));
    viewport_[3] = std::max(1, static_cast<int>(box.height + 0.5f));
    viewport_[0] = (drawableWidth - viewport_[2]) / 2;
    viewport_[1] = (drawableHeight - viewport_[3]) / 2;
    gl.Viewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);

    gl.UseProgram(program_);
    gl.Uniform2f(uniScreen_, gameSize.width, gameSize.height);
    gl.Uniform1i(uniTex_, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied alpha, see the fragment shader
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl.EnableVertexAttribArray(static_cast<GLuint>(attrPos_));
    gl.VertexAttribPointer(static_cast<GLuint>(attrPos_), 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(0));
    gl.EnableVertexAttribArray(static_cast<GLuint>(attrUv_));
    gl.VertexAttribPointer(static_cast<GLuint>(attrUv_), 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(8));
    gl.EnableVertexAttribArray(static_cast<GLuint>(attrColor_));
    gl.VertexAttribPointer(static_cast<GLuint>(attrColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<void*>(16));

    const auto& quads = list.quads();
    plan_.build(list, kMaxQuadsPerBatch, regrouping_, gameSize);
    Color4B backdrop;
    if (plan_.backdrop(backdrop)) {
        // The first quad covers the whole picture opaquely: a clear of the picture's box gives
        // the same pixels without a draw call or a blend.
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        gl.ClearColor(backdrop.r / 255.0f, backdrop.g / 255.0f, backdrop.b / 255.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Disable(GL_SCISSOR_TEST);
    }
    // Every new texture goes up before the first draw: its decoded pixels are freed as it is
    // uploaded, so they are gone before the driver builds the shaders the draws need (a
    // software driver's compiler is some 10 MB more at its first draw).
    for (const QuadBatch& batch : plan_.batches())
        textureFor(batch.texture);
    const std::vector<size_t>& order = plan_.order();
    bool blending = true;
    bool whiteAlpha = false;
    gl.Uniform1f(uniWhiteAlpha_, 0.0f);
    for (const QuadBatch& batch : plan_.batches()) {
        if (batch.opaque == blending) {
            // Opaque quads overwrite what is under them: the same pixels without reading it.
            blending = !batch.opaque;
            if (blending)
                gl.Enable(GL_BLEND);
            else
                gl.Disable(GL_BLEND);
        }
        const uint32_t texture = textureFor(batch.texture);
        vertices_.clear();
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            const Quad& q = quads[order[i]];
            for (const QuadVertex& c : q.corners)
                vertices_.push_back({c.x, c.y, c.u, c.v, q.color.r, q.color.g, q.color.b, q.color.a});
        }
        gl.BindTexture(GL_TEXTURE_2D, texture);
        const bool alphaTexture =
            batch.texture && texture == batch.texture->rendererHandle && batch.texture->rendererWhiteAlpha;
        if (alphaTexture != whiteAlpha) {
            whiteAlpha = alphaTexture;
            gl.Uniform1f(uniWhiteAlpha_, whiteAlpha ? 1.0f : 0.0f);
        }
        // A fresh store each batch, so the driver never waits for the previous draw to finish
        // reading the old one.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                      vertices_.data(), GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count * 6), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
    }
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = viewport_[2];
    height = viewport_[3];
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gl.ReadPixels(viewport_[0], viewport_[1], width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<size_t>(y) * row]);
    return true;
}

} // namespace engine

/*
 * Draws render lists, canvases and debug lines with OpenGL, keeping GPU copies of meshes, textures
 * and shader programs between frames. Draw walks a list in order and gathers neighbouring items of
 * one material into runs: a run goes out as instances or as one merged batch, anything else mesh
 * by mesh. Copies are matched by id and version, so unchanged data is not sent again. Each use
 * stamps the current frame number, and EndFrame frees what has gone unused. The GL context has to
 * be current throughout, the destructor included.
 */
#include "engine/backend/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Texture.h"

namespace Kelvarin::Engine {

namespace {

// GPU copies nobody drew for this many frames are freed.
constexpr std::uint64_t kKeepFrames = 120;

// These numbers have to match the layout locations written in the shaders. The ones below
// kAttrCount also index the vbo and has arrays; the tint and the instance placement come after
// them and have no slot there.
constexpr int kAttrPosition = 0, kAttrNormal = 1, kAttrColor = 2, kAttrUv0 = 3, kAttrUv1 = 4,
              kAttrUv2 = 5, kAttrCount = 6;
// Not a mesh channel: the renderer's tint, constant over one draw, per vertex in a
// merged batch, per instance in an instanced one.
constexpr int kAttrTint = 6;
// An instance's placement, a mat4 over four attributes (columns).
constexpr int kAttrInstanceWorld = 7;
// What an instanced shader's variant is built with.
constexpr const char* kInstancedMacro = "VDN_INSTANCED";

// Both stages sit in one source, and Build compiles it twice with VERTEX or FRAGMENT defined.
// Positions are multiplied by the view-projection alone, so lines arrive already in world or
// screen space.
const char* kLineShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 2) in vec4 vdn_Color;
uniform mat4 vdn_MatrixVP;
out vec4 color;
void main() {
  color = vdn_Color;
  gl_Position = vdn_MatrixVP * vec4(vdn_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
)";

// Interface quads: vertex colour times the texture (an Alpha8 glyph atlas reads as
// white with coverage in alpha).
const char* kUiShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 2) in vec4 vdn_Color;
layout(location = 3) in vec2 vdn_Uv0;
uniform mat4 vdn_MatrixVP;
uniform mat4 vdn_ObjectToWorld;
out vec4 color;
out vec2 uv;
void main() {
  color = vdn_Color;
  uv = vdn_Uv0;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 color;
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = color * texture(_MainTex, uv); }
#endif
)";

// Returns 0 on failure, with the driver's message in error and the shader object already deleted.
// On success the caller owns the shader. The buffer starts zeroed, so the message ends properly
// even when the driver writes nothing.
unsigned Compile(GLenum stage, const std::string& text, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
    error = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// The GPU copy of one mesh. The overall version lets Upload return early; the per-channel versions
// then tell which arrays to send. GL ignores the name 0 in deletes, so buffers that were never
// made need no check in the destructor.
struct GlRenderer::GpuMesh {
  GLuint vao = 0, ebo = 0;
  GLuint vbo[kAttrCount] = {};
  // False means the array is switched off in the vertex array object, and the draw has to set a
  // constant for that attribute.
  bool has[kAttrCount] = {};
  GLsizei indexCount = 0;
  std::uint64_t version = 0;
  std::uint64_t channelVersion[static_cast<int>(MeshChannel::Count)] = {};
  std::uint64_t lastUsed = 0;
  ~GpuMesh() {
    glDeleteBuffers(kAttrCount, vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
  }
};

// The GPU copy of one texture. Its version starts at 0 while a Texture starts at 1, so the first
// Upload sends the pixels.
struct GlRenderer::GpuTexture {
  GLuint id = 0;
  GLenum target = GL_TEXTURE_2D;
  std::uint64_t version = 0;
  std::uint64_t lastUsed = 0;
  ~GpuTexture() { glDeleteTextures(1, &id); }
};

// Several meshes merged into one set of world-space arrays, drawn with a single call. It can be
// drawn again unchanged as long as the run to draw equals parts.
struct GlRenderer::GpuBatch {
  GLuint vao = 0, ebo = 0, tintVbo = 0;
  GLuint vbo[kAttrCount] = {};
  bool has[kAttrCount] = {};
  bool tinted = false;  // a tint per vertex, else the first item's for all
  GLsizei indexCount = 0;
  // A quick filter only: DrawBatch also compares parts before it reuses a batch, so two runs with
  // equal hashes are not confused.
  std::uint64_t hash = 0;
  std::vector<BatchPart> parts;
  std::uint64_t lastUsed = 0;
  ~GpuBatch() {
    glDeleteBuffers(kAttrCount, vbo);
    glDeleteBuffers(1, &tintVbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
  }
};

// One piece as the instanced shaders read it: placement (column-major) and tint.
struct Instance {
  // The four attributes from kAttrInstanceWorld on read this array 16 bytes at a time, one matrix
  // column each.
  float world[16];
  Color tint;
  // The placement is compared byte by byte, so 0.0 and -0.0 count as different. The cost of that
  // is a record sent once more, not a wrong picture.
  bool operator==(const Instance& o) const {
    return std::memcmp(world, o.world, sizeof world) == 0 && tint == o.tint;
  }
};
// 16 floats of placement and 4 of tint make 80 bytes. The size is used as the attribute stride and
// for upload offsets, so the struct has to stay tightly packed.
static_assert(sizeof(Instance) == 80);

// What glMultiDrawElementsIndirect reads per mesh.
struct DrawCommand {
  // OpenGL fixes the order and width of these five fields. The draw passes a stride of 0, meaning
  // commands follow each other with no gap, so no field can be added here.
  GLuint count, instanceCount, firstIndex;
  GLint baseVertex;
  GLuint baseInstance;
  bool operator==(const DrawCommand&) const = default;
};

// What one instanced run keeps between frames: shared mesh arrays, one record per piece and one
// command per mesh drawn. The vectors mirror the GPU buffers, so new meshes can be appended and
// changed records found without reading anything back.
struct GlRenderer::GpuInstances {
  // The meshes held one after another in shared arrays: a mesh is sent once, when it is
  // first drawn here (again only if it changes), not with every piece that moves.
  struct Entry {
    // Indices are stored as the mesh has them, and baseVertex shifts them at draw time. After a
    // first mesh of 24 vertices and 36 indices, the second gets baseVertex 24 and firstIndex 36.
    std::uint64_t mesh = 0, version = 0;
    GLint baseVertex = 0;
    GLuint firstIndex = 0, indexCount = 0;
  };
  GLuint vao = 0, ebo = 0, instanceVbo = 0, commandBuffer = 0;
  GLuint vbo[kAttrCount] = {};
  bool has[kAttrCount] = {};
  std::vector<Entry> entries;
  // Leads to the newest entry of a mesh. The values are positions in entries, so the two are
  // emptied together.
  std::unordered_map<std::uint64_t, std::size_t> entryOf;  // by mesh id
  std::vector<Vec3> pos, nrm, uv2;
  std::vector<Color> col;
  std::vector<Vec2> uv0, uv1;
  std::vector<std::uint32_t> idx;
  // Has to equal the buffer's contents after each upload, because the next frame sends only what
  // differs from it.
  std::vector<Instance> sent;  // as the instance buffer holds them
  std::size_t capacity = 0;    // instances the buffer has room for
  std::vector<DrawCommand> commands;
  std::uint64_t lastUsed = 0;
  ~GpuInstances() {
    glDeleteBuffers(kAttrCount, vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &commandBuffer);
    glDeleteVertexArrays(1, &vao);
  }
};

// A linked shader program with the locations the renderer needs. A location of -1 means the shader
// does not use that uniform, so setting it is skipped.
struct GlRenderer::Program {
  struct Uniform {
    std::string name;
    GLint location;
    GLenum type;
  };
  GLuint id = 0;  // 0: failed to build, draws with it are skipped
  GLint objectToWorld = -1, matrixV = -1, matrixP = -1, matrixVP = -1;
  // Leaves out the vdn_ uniforms, which the renderer sets itself, and the gl_ ones.
  std::vector<Uniform> uniforms;  // the material's
  ~Program() {
    if (id) glDeleteProgram(id);
  }
};

namespace {

// Declared ahead because the constructor builds the line and interface programs with it.
std::unique_ptr<GlRenderer::Program> Build(const std::string& source,
                                           const std::set<std::string, std::less<>>& keywords,
                                           std::string& error);

}  // namespace

// Needs a current context: it asks the driver what it can do, then creates GL objects. Without
// multi-draw, PieceBatching::Instanced falls back to merging in Draw.
GlRenderer::GlRenderer(Log& log) : log_(log) {
  // Mesa's software renderer offers 4.5 core for the 3.3 core the backends ask for.
  multiDraw_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_multi_draw_indirect");
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  log_.Info("OpenGL " + text(GL_VERSION) + " on " + text(GL_RENDERER) +
            (multiDraw_ ? ", pieces drawn instanced" : ", pieces merged (no multi-draw)"));
  std::string error;
  // Build returns an object even on failure, with id 0, so the id can be read without a null
  // check. DrawLines and DrawCanvas test it before they draw.
  lineProgram_ = Build(kLineShader, {}, error);
  if (!lineProgram_->id) log_.Error("line shader failed: " + error);
  uiProgram_ = Build(kUiShader, {}, error);
  if (!uiProgram_->id) log_.Error("interface shader failed: " + error);
  else uiTextureLocation_ = glGetUniformLocation(uiProgram_->id, "_MainTex");
  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(kAttrPosition);
  // Lines are interleaved as 7 floats per vertex, 28 bytes: position at byte 0, colour at byte 12.
  // DrawLines and the screen quads in Draw have to fill the buffer in this layout.
  glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(kAttrColor);
  glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);

  // One white pixel takes the place of a missing texture: multiplying by it leaves the vertex
  // colour as it is.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps. This texture has a single level, so it would
  // count as incomplete without a plain filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(1, &whiteArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, whiteArray_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The containers are emptied here because their elements delete GL objects, which needs the
// context still current. GlBackend resets the renderer in StopRenderer for that reason.
GlRenderer::~GlRenderer() {
  if (fragmentQuery_) glDeleteQueries(1, &fragmentQuery_);
  if (keptFbo_) {
    glDeleteFramebuffers(1, &keptFbo_);
    glDeleteRenderbuffers(1, &keptColor_);
  }
  batches_.clear();
  instanced_.clear();
  meshes_.clear();
  textures_.clear();
  programs_.clear();
  lineProgram_.reset();
  uiProgram_.reset();
  glDeleteBuffers(1, &lineVbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteTextures(1, &whiteTexture_);
  glDeleteTextures(1, &whiteArray_);
}

namespace {

// Compiles and links both stages of one source with the given keywords defined. On any failure it
// fills error and returns a Program with id 0, having deleted the GL objects made so far.
std::unique_ptr<GlRenderer::Program> Build(const std::string& source,
                                           const std::set<std::string, std::less<>>& keywords,
                                           std::string& error) {
  auto p = std::make_unique<GlRenderer::Program>();
  // GLSL wants the version line first, so it is put in front of the keyword defines and the
  // source.
  std::string head = "#version 330 core\n";
  for (const std::string& k : keywords) {
    // A keyword is a macro name; anything else would let data inject shader text.
    bool ok = !k.empty() && !std::isdigit(static_cast<unsigned char>(k[0])) &&
              std::all_of(k.begin(), k.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
              });
    if (ok) head += "#define " + k + " 1\n";
  }
  // The #line directive restarts numbering at the source itself, so errors name its own lines
  // however many defines come before.
  GLuint vs = Compile(GL_VERTEX_SHADER, head + "#define VERTEX 1\n#line 1\n" + source, error);
  if (!vs) return p;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, head + "#define FRAGMENT 1\n#line 1\n" + source, error);
  if (!fs) {
    glDeleteShader(vs);
    return p;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // Attached shaders are only marked for deletion and live as long as the program, so they can be
  // dropped right after linking, whether it worked or not.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetProgramInfoLog(prog, sizeof buf - 1, nullptr, buf);
    error = buf;
    glDeleteProgram(prog);
    return p;
  }
  p->id = prog;
  p->objectToWorld = glGetUniformLocation(prog, "vdn_ObjectToWorld");
  p->matrixV = glGetUniformLocation(prog, "vdn_MatrixV");
  p->matrixP = glGetUniformLocation(prog, "vdn_MatrixP");
  p->matrixVP = glGetUniformLocation(prog, "vdn_MatrixVP");
  GLint count = 0;
  // Only uniforms that affect the result are active. One that the compiler removed is not listed,
  // and ApplyMaterial spends nothing on it.
  glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof name - 1, nullptr, &size, &type, name);
    std::string n = name;
    if (n.rfind("vdn_", 0) == 0 || n.rfind("gl_", 0) == 0) continue;
    p->uniforms.push_back({n, glGetUniformLocation(prog, name), type});
  }
  return p;
}

// Sends one tightly packed float array and switches its attribute on. The setup is recorded in the
// vertex array object bound at the time, so the caller binds the right one first. The buffer is
// created on first use, and an absent channel costs none.
void SetAttribute(GLuint& vbo, int location, int components, const void* data, std::size_t bytes) {
  if (!vbo) glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

}  // namespace

// Finds or makes the GPU copy of a mesh, marks it used this frame and brings it up to date. The
// pointer belongs to meshes_ and stays good until EndFrame drops the entry, so callers fetch it
// again for each draw.
GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh) {
  auto& slot = meshes_[mesh.Id()];
  if (!slot) {
    slot = std::make_unique<GpuMesh>();
    glGenVertexArrays(1, &slot->vao);
    glGenBuffers(1, &slot->ebo);
  }
  GpuMesh& g = *slot;
  g.lastUsed = frame_;
  if (g.version == mesh.Version()) return &g;
  g.version = mesh.Version();
  ++stats_.meshUploads;
  glBindVertexArray(g.vao);
  // Only the arrays that changed since the last upload are sent again.
  auto channel = [&](MeshChannel c, int loc, int comps, const auto& v) {
    std::uint64_t& seen = g.channelVersion[static_cast<int>(c)];
    // A mesh whose colours alone changed sends just the colours; the other channels return here.
    if (seen == mesh.ChannelVersion(c)) return;
    seen = mesh.ChannelVersion(c);
    ++stats_.channelUploads[static_cast<int>(c)];
    // An array has to cover each vertex, or the draw would read past its end. One of another
    // length is treated as absent.
    g.has[loc] = !v.empty() && v.size() == mesh.VertexCount();
    if (g.has[loc]) {
      SetAttribute(g.vbo[loc], loc, comps, v.data(), v.size() * sizeof(v[0]));
    } else {
      glDisableVertexAttribArray(static_cast<GLuint>(loc));
    }
  };
  channel(MeshChannel::Positions, kAttrPosition, 3, mesh.Vertices());
  channel(MeshChannel::Normals, kAttrNormal, 3, mesh.Normals());
  channel(MeshChannel::Colors, kAttrColor, 4, mesh.Colors());
  channel(MeshChannel::Uv0, kAttrUv0, 2, mesh.Uv(0));
  channel(MeshChannel::Uv1, kAttrUv1, 2, mesh.Uv(1));
  channel(MeshChannel::Uv2, kAttrUv2, 3, mesh.Uv2());
  std::uint64_t& indices = g.channelVersion[static_cast<int>(MeshChannel::Indices)];
  if (indices != mesh.ChannelVersion(MeshChannel::Indices)) {
    indices = mesh.ChannelVersion(MeshChannel::Indices);
    ++stats_.channelUploads[static_cast<int>(MeshChannel::Indices)];
    // The index buffer binding belongs to the vertex array object, so this has to happen while the
    // mesh's own one is bound. Unbinding it at the end keeps later buffer work from changing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const auto& idx = mesh.Indices();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(idx.size());
  }
  // A channel that shrank to nothing while the vertex count moved is off, not stale.
  for (int loc = 0; loc < kAttrCount; ++loc)
    if (!g.has[loc]) glDisableVertexAttribArray(static_cast<GLuint>(loc));
  glBindVertexArray(0);
  return &g;
}

// Finds or makes the GPU copy of a texture and sends pixels and sampler settings when the version
// moved. An unchanged texture returns before any GL call, so callers cannot count on it being
// bound and bind the id themselves.
GlRenderer::GpuTexture* GlRenderer::Upload(const Texture& t) {
  auto& slot = textures_[t.Id()];
  if (!slot) {
    slot = std::make_unique<GpuTexture>();
    glGenTextures(1, &slot->id);
  }
  GpuTexture& g = *slot;
  g.lastUsed = frame_;
  if (g.version == t.Version()) return &g;
  g.version = t.Version();
  ++stats_.textureUploads;
  // GL ties a texture name to the target it is first bound to. That is fine here, since a Texture
  // keeps its layer count for life and so does not change kind under one id.
  g.target = t.IsArray() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
  glBindTexture(g.target, g.id);
  // Rows are packed without gaps, while GL expects them to start at multiples of 4 bytes by
  // default. An Alpha8 texture 5 pixels wide has 5-byte rows, which GL would otherwise step
  // through 8 bytes at a time.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool alpha = t.Format() == TextureFormat::Alpha8;
  GLint internal = alpha ? GL_R8 : GL_RGBA8;
  GLenum format = alpha ? GL_RED : GL_RGBA;
  if (t.IsArray())
    glTexImage3D(g.target, 0, internal, t.Width(), t.Height(), t.Layers(), 0, format,
                 GL_UNSIGNED_BYTE, t.Data().data());
  else
    glTexImage2D(g.target, 0, internal, t.Width(), t.Height(), 0, format, GL_UNSIGNED_BYTE,
                 t.Data().data());
  if (alpha) {
    // The single stored channel is read as (1, 1, 1, value), the same result Texture::GetPixel
    // gives for Alpha8.
    GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(g.target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  GLint filter = t.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(g.target, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(g.target, GL_TEXTURE_MAG_FILTER, filter);
  GLint wrap = t.Wrap() == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(g.target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(g.target, GL_TEXTURE_WRAP_T, wrap);
  return &g;
}

// Decided by a text search: a shader whose source mentions the macro is taken to support
// instancing. Others go through merging or single draws.
bool GlRenderer::Instanceable(const Material& m) {
  return m.GetShader() && m.GetShader()->Source().find(kInstancedMacro) != std::string::npos;
}

// Picks the program for a shader and its keywords, building it on first use. Returns null when the
// material has no shader or the build failed.
GlRenderer::Program* GlRenderer::ProgramFor(const Material& m,
                                            const std::set<std::string, std::less<>>& global, bool instanced) {
  const auto& shader = m.GetShader();
  if (!shader) return nullptr;
  std::set<std::string, std::less<>> keywords = global;
  keywords.insert(m.Keywords().begin(), m.Keywords().end());
  if (instanced) keywords.insert(kInstancedMacro);
  // The set is sorted and free of duplicates, so the same keywords give the same key in whatever
  // order they were enabled. Shader 7 with B and A has the key "7 A B".
  std::string key = std::to_string(shader->Id());
  for (const std::string& k : keywords) key += " " + k;
  auto& slot = programs_[key];
  // A failed build stays in the map with id 0, so it is tried and logged once, not on each frame.
  if (!slot) {
    std::string error;
    slot = Build(shader->Source(), keywords, error);
    if (!slot->id) log_.Error("shader '" + shader->Name() + "' failed: " + error);
  }
  return slot->id ? slot.get() : nullptr;
}

// Sets the program's own uniforms and the render state from the material. The program has to be in
// use already, because glUniform calls act on the current one.
void GlRenderer::ApplyMaterial(Program& p, const Material& m) {
  int unit = 0;
  for (const Program::Uniform& u : p.uniforms) {
    auto it = m.Properties().find(u.name);
    // A property that is missing or of another type still gets a default written. Uniform values
    // stay in a program, so the previous material's value would otherwise show through.
    const Material::Value* v = it == m.Properties().end() ? nullptr : &it->second;
    switch (u.type) {
      case GL_FLOAT:
        glUniform1f(u.location, v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : 0.0f);
        break;
      case GL_FLOAT_VEC4: {
        Vec4 x;
        if (v && std::holds_alternative<Vec4>(*v))
          x = std::get<Vec4>(*v);
        else if (u.name == kColor)
          x = {1, 1, 1, 1};
        else if (u.name.size() > 3 && u.name.ends_with("_ST"))
          x = {1, 1, 0, 0};
        glUniform4f(u.location, x.x, x.y, x.z, x.w);
        break;
      }
      case GL_SAMPLER_2D:
      case GL_SAMPLER_2D_ARRAY: {
        GLenum target = u.type == GL_SAMPLER_2D ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY;
        GLuint id = target == GL_TEXTURE_2D ? whiteTexture_ : whiteArray_;
        if (v && std::holds_alternative<std::shared_ptr<Texture>>(*v)) {
          const auto& t = std::get<std::shared_ptr<Texture>>(*v);
          // A sampler only reads the kind of texture it was declared for.
          if (t && (t->IsArray() == (target == GL_TEXTURE_2D_ARRAY))) id = Upload(*t)->id;
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(target, id);
        glUniform1i(u.location, unit);
        ++unit;
        break;
      }
      default:
        break;
    }
  }
  glActiveTexture(GL_TEXTURE0);
  ApplyState(m.State());
}

// Sets each part of the state outright, since the one left by the previous material is unknown.
void GlRenderer::ApplyState(const RenderState& state) {
  switch (state.cull) {
    case CullMode::Off: glDisable(GL_CULL_FACE); break;
    case CullMode::Back: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    case CullMode::Front: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
  }
  switch (state.blend) {
    case BlendMode::Off: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
  }
  if (state.depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  // The depth mask also governs glClear, which is why Clear, Draw and ShowKeptScene switch it on
  // before they clear depth.
  glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
}

// Starts with the depth mask on, because a mask left off would keep the depth buffer from being
// cleared. The viewport set here also serves the screen canvases drawn next.
void GlRenderer::Clear(Color c, int width, int height) {
  glBindVertexArray(0);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Whether an item may join a run. A mesh above maxVertices is drawn on its own from its kept copy,
// so large geometry is not copied into shared arrays.
bool GlRenderer::Batchable(const RenderItem& item, std::size_t maxVertices) {
  // Blended queues keep their back-to-front order item by item.
  return item.mesh && item.material && item.queue < RenderQueue::Transparent &&
         item.mesh->VertexCount() > 0 && item.mesh->VertexCount() <= maxVertices && !item.mesh->Indices().empty();
}

// Runs append the channels of their meshes one after another, so the meshes have to agree on which
// they have. If a 4-vertex mesh without colours came before one with them, the second's colours
// would land on the first's vertices.
bool GlRenderer::SameChannels(const Mesh& a, const Mesh& b) {
  return a.Normals().empty() == b.Normals().empty() && a.Colors().empty() == b.Colors().empty() &&
         a.Uv(0).empty() == b.Uv(0).empty() && a.Uv(1).empty() == b.Uv(1).empty() &&
         a.Uv2().empty() == b.Uv2().empty();
}

// The version is part of the comparison, so editing a mesh in place makes its old batch stop
// matching.
bool GlRenderer::BatchPart::operator==(const BatchPart& o) const {
  return mesh == o.mesh && version == o.version && tint == o.tint && std::memcmp(world, o.world, sizeof world) == 0;
}

// Draws items [begin, end) as one merged mesh, reusing a batch with exactly the same content or
// refilling one through Fill. The caller has already put the program in use and applied the
// material.
void GlRenderer::DrawBatch(Program& program, const std::vector<RenderItem>& items, std::size_t begin,
                           std::size_t end) {
  // What the batch holds: while the same meshes stand at the same places with the same
  // tints, the geometry placed and sent last frame is drawn again as it is.
  std::vector<BatchPart>& parts = batchParts_;
  parts.clear();
  // Mixes in mesh ids, versions and the raw bits of the placements. Tints are left out: runs that
  // differ only there share a hash and are told apart by comparing parts.
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = begin; i < end; ++i) {
    BatchPart part{items[i].mesh->Id(), items[i].mesh->Version(), {}, items[i].tint};
    std::memcpy(part.world, items[i].world.m, sizeof part.world);
    hash = (hash ^ part.mesh) * 1099511628211ull;
    hash = (hash ^ part.version) * 1099511628211ull;
    for (float f : part.world) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
    parts.push_back(part);
  }
  GpuBatch* batch = nullptr;
  for (const auto& b : batches_)
    if (b->hash == hash && b->parts == parts) {
      batch = b.get();
      break;
    }
  if (!batch) {
    // Rebuilt into a batch no draw of this frame has used, or a new one.
    for (const auto& b : batches_)
      if (b->lastUsed != frame_ && (!batch || b->lastUsed < batch->lastUsed)) batch = b.get();
    if (!batch) {
      batches_.push_back(std::make_unique<GpuBatch>());
      batch = batches_.back().get();
      glGenVertexArrays(1, &batch->vao);
      glGenBuffers(kAttrCount, batch->vbo);
      glGenBuffers(1, &batch->tintVbo);
      glGenBuffers(1, &batch->ebo);
    }
    batch->hash = hash;
    batch->parts = parts;
    Fill(*batch, items, begin, end);
  }
  batch->lastUsed = frame_;
  glBindVertexArray(batch->vao);
  // The tint array is off for this batch, so the shared tint is given as a constant. Constants are
  // context state, not part of the vertex array object, and have to be set again for each draw.
  if (!batch->tinted) {
    const Color& t = items[begin].tint;
    glVertexAttrib4f(kAttrTint, t.r, t.g, t.b, t.a);
  }
  if (!batch->has[kAttrNormal]) glVertexAttrib4f(kAttrNormal, 0, 1, 0, 0);
  if (!batch->has[kAttrColor]) glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
  if (!batch->has[kAttrUv0]) glVertexAttrib4f(kAttrUv0, 0, 0, 0, 0);
  if (!batch->has[kAttrUv1]) glVertexAttrib4f(kAttrUv1, 0, 0, 0, 0);
  if (!batch->has[kAttrUv2]) glVertexAttrib4f(kAttrUv2, 0, 0, 0, 0);
  if (program.objectToWorld >= 0) glUniformMatrix4fv(program.objectToWorld, 1, GL_FALSE, Mat4::Identity().m);
  glDrawElements(GL_TRIANGLES, batch->indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  ++stats_.batches;
  stats_.triangles += static_cast<std::size_t>(batch->indexCount / 3);
}

// Merges the items into shared scratch arrays and sends them to the batch's buffers. The scratch
// vectors are members, so their storage is reused from one build to the next.
void GlRenderer::Fill(GpuBatch& batch, const std::vector<RenderItem>& items, std::size_t begin, std::size_t end) {
  ++stats_.batchBuilds;
  // The meshes are placed in world space here and drawn with an identity placement.
  std::vector<Vec3>& pos = batchPositions_;
  std::vector<Vec3>& nrm = batchNormals_;
  std::vector<Color>& col = batchColors_;
  std::vector<Vec2>& uv0 = batchUv0_;
  std::vector<Vec2>& uv1 = batchUv1_;
  std::vector<Vec3>& uv2 = batchUv2_;
  std::vector<std::uint32_t>& idx = batchIndices_;
  std::vector<Color>& tint = batchTints_;
  pos.clear(), nrm.clear(), col.clear(), uv0.clear(), uv1.clear(), uv2.clear(), idx.clear(), tint.clear();
  // Pieces of many owners share a material: their tints go along per vertex.
  bool tinted = false;
  // A tint per vertex is stored only when the items differ, which saves 16 bytes a vertex for runs
  // of one tint.
  for (std::size_t i = begin; i < end && !tinted; ++i) tinted = items[i].tint != items[begin].tint;
  for (std::size_t i = begin; i < end; ++i) {
    const Mesh& m = *items[i].mesh;
    const Mat4& w = items[i].world;
    // Vertices already placed shift this mesh's indices: after a mesh of 24 vertices, index 0 of
    // the next becomes 24.
    const auto base = static_cast<std::uint32_t>(pos.size());
    for (const Vec3& v : m.Vertices()) pos.push_back(w.MultiplyPoint(v));
    // Scaling in the placement changes a normal's length, so it is brought back to 1.
    for (const Vec3& n : m.Normals()) nrm.push_back(w.MultiplyVector(n).Normalized());
    col.insert(col.end(), m.Colors().begin(), m.Colors().end());
    uv0.insert(uv0.end(), m.Uv(0).begin(), m.Uv(0).end());
    uv1.insert(uv1.end(), m.Uv(1).begin(), m.Uv(1).end());
    uv2.insert(uv2.end(), m.Uv2().begin(), m.Uv2().end());
    for (std::uint32_t k : m.Indices()) idx.push_back(base + k);
    if (tinted) tint.insert(tint.end(), m.VertexCount(), items[i].tint);
  }
  glBindVertexArray(batch.vao);
  // An empty channel is switched off explicitly, because a recycled batch may still have it on
  // from its previous contents.
  auto channel = [&](int loc, int comps, const auto& v) {
    batch.has[loc] = !v.empty();
    if (v.empty()) {
      glDisableVertexAttribArray(static_cast<GLuint>(loc));
      return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo[loc]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(v[0])), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(loc));
    glVertexAttribPointer(static_cast<GLuint>(loc), comps, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  channel(kAttrPosition, 3, pos);
  channel(kAttrNormal, 3, nrm);
  channel(kAttrColor, 4, col);
  channel(kAttrUv0, 2, uv0);
  channel(kAttrUv1, 2, uv1);
  channel(kAttrUv2, 3, uv2);
  batch.tinted = tinted;
  if (tinted) {
    glBindBuffer(GL_ARRAY_BUFFER, batch.tintVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tint.size() * sizeof(Color)), tint.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kAttrTint);
    glVertexAttribPointer(kAttrTint, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  } else {
    glDisableVertexAttribArray(kAttrTint);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  batch.indexCount = static_cast<GLsizei>(idx.size());
  stats_.batchVertexBytes += pos.size() * sizeof(Vec3) + nrm.size() * sizeof(Vec3) + col.size() * sizeof(Color) +
                             uv0.size() * sizeof(Vec2) + uv1.size() * sizeof(Vec2) + uv2.size() * sizeof(Vec3) +
                             tint.size() * sizeof(Color) + idx.size() * sizeof(std::uint32_t);
}

namespace {

// One bit per optional channel: a mesh with normals and first uv gives 1 | 4 = 5. It is part of
// the key in instanced_, so meshes with different channels do not share arrays.
unsigned ChannelMask(const Mesh& m) {
  return (m.Normals().empty() ? 0u : 1u) | (m.Colors().empty() ? 0u : 2u) | (m.Uv(0).empty() ? 0u : 4u) |
         (m.Uv(1).empty() ? 0u : 8u) | (m.Uv2().empty() ? 0u : 16u);
}

}  // namespace

// Draws items [begin, end) with the instanced variant of their shader. First it makes sure the
// meshes are held, then it groups the pieces by mesh and sends the changed records and commands,
// and last it draws. Callers pass runs that share material and channels, so the first item speaks
// for them all in both.
void GlRenderer::DrawInstanced(const RenderList& list, const std::set<std::string, std::less<>>& global,
                               const std::vector<RenderItem>& items, std::size_t begin, std::size_t end) {
  const Material& material = *items[begin].material;
  Program* program = ProgramFor(material, global, true);
  if (!program) return;
  const unsigned channels = ChannelMask(*items[begin].mesh);
  // Numbers the runs of one material and channel set within a frame, 0, 1 and so on. While the
  // drawing order holds, each run finds its own buffers from last frame, and two cameras do not
  // overwrite each other's records.
  const int run = runsThisFrame_[{material.Id(), channels}]++;
  auto& slot = instanced_[{material.Id(), channels, run}];
  if (!slot) {
    slot = std::make_unique<GpuInstances>();
    glGenVertexArrays(1, &slot->vao);
    glGenBuffers(kAttrCount, slot->vbo);
    glGenBuffers(1, &slot->ebo);
    glGenBuffers(1, &slot->instanceVbo);
    glGenBuffers(1, &slot->commandBuffer);
  }
  GpuInstances& g = *slot;
  g.lastUsed = frame_;
  bool sentSomething = false;

  // The meshes: those not yet held are added and the arrays sent again (rare: a kind of
  // piece first seen). Meshes that left the view stay, since they come back as the view
  // pans, until the arrays hold four times what is drawn.
  std::size_t drawnVertices = 0;
  bool missing = false;
  for (std::size_t i = begin; i < end; ++i) {
    const Mesh& m = *items[i].mesh;
    auto it = g.entryOf.find(m.Id());
    // A mesh counts as missing when it is not held or has changed since it was added.
    missing = missing || it == g.entryOf.end() || g.entries[it->second].version != m.Version();
  }
  if (missing) {
    // Each mesh is counted once however many pieces show it, because the arrays hold it once.
    std::unordered_map<std::uint64_t, const Mesh*> drawn;
    for (std::size_t i = begin; i < end; ++i) drawn.emplace(items[i].mesh->Id(), items[i].mesh);
    for (const auto& [id, m] : drawn) drawnVertices += m->VertexCount();
    auto add = [&](const Mesh& m) {
      // The sizes before the insertion are where this mesh will begin, so the entry has to be made
      // first.
      GpuInstances::Entry e{m.Id(), m.Version(), static_cast<GLint>(g.pos.size()),
                            static_cast<GLuint>(g.idx.size()), static_cast<GLuint>(m.Indices().size())};
      g.pos.insert(g.pos.end(), m.Vertices().begin(), m.Vertices().end());
      g.nrm.insert(g.nrm.end(), m.Normals().begin(), m.Normals().end());
      g.col.insert(g.col.end(), m.Colors().begin(), m.Colors().end());
      g.uv0.insert(g.uv0.end(), m.Uv(0).begin(), m.Uv(0).end());
      g.uv1.insert(g.uv1.end(), m.Uv(1).begin(), m.Uv(1).end());
      g.uv2.insert(g.uv2.end(), m.Uv2().begin(), m.Uv2().end());
      g.idx.insert(g.idx.end(), m.Indices().begin(), m.Indices().end());
      g.entryOf[m.Id()] = g.entries.size();
      g.entries.push_back(e);
    };
    // With 1000 vertices drawn, the arrays are emptied once they hold more than 7096, and the
    // meshes of this run are then added afresh. The constant keeps small runs from being rebuilt
    // often.
    if (g.pos.size() + drawnVertices > 4 * drawnVertices + 4096) {
      g.entries.clear(), g.entryOf.clear();
      g.pos.clear(), g.nrm.clear(), g.col.clear(), g.uv0.clear(), g.uv1.clear(), g.uv2.clear(), g.idx.clear();
    }
    for (std::size_t i = begin; i < end; ++i) {
      const Mesh& m = *items[i].mesh;
      auto it = g.entryOf.find(m.Id());
      if (it != g.entryOf.end() && g.entries[it->second].version == m.Version()) continue;
      if (it != g.entryOf.end()) g.entries[it->second].mesh = 0;  // changed: its old copy is left unused
      add(m);
    }
    glBindVertexArray(g.vao);
    auto channel = [&](int loc, int comps, const auto& v) {
      // A channel is used only if it covers all the held vertices; otherwise it is off and the
      // constants set before the draw apply.
      g.has[loc] = !v.empty() && v.size() == g.pos.size();
      if (!g.has[loc]) {
        glDisableVertexAttribArray(static_cast<GLuint>(loc));
        return;
      }
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo[loc]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(v[0])), v.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(static_cast<GLuint>(loc));
      glVertexAttribPointer(static_cast<GLuint>(loc), comps, GL_FLOAT, GL_FALSE, 0, nullptr);
      stats_.batchVertexBytes += v.size() * sizeof(v[0]);
    };
    channel(kAttrPosition, 3, g.pos);
    channel(kAttrNormal, 3, g.nrm);
    channel(kAttrColor, 4, g.col);
    channel(kAttrUv0, 2, g.uv0);
    channel(kAttrUv1, 2, g.uv1);
    channel(kAttrUv2, 3, g.uv2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.idx.size() * sizeof(std::uint32_t)),
                 g.idx.data(), GL_STATIC_DRAW);
    stats_.batchVertexBytes += g.idx.size() * sizeof(std::uint32_t);
    // The instances' attributes read the instance buffer, one record per instance.
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glEnableVertexAttribArray(kAttrTint);
    // A divisor of 1 moves the attribute on once per instance, not per vertex. Both this and the
    // enabling are stored in the vertex array object, so it is enough to set them when meshes are
    // sent. The pointers are set at each draw by instancesFrom.
    glVertexAttribDivisor(kAttrTint, 1);
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(static_cast<GLuint>(kAttrInstanceWorld + c));
      glVertexAttribDivisor(static_cast<GLuint>(kAttrInstanceWorld + c), 1);
    }
    sentSomething = true;
  }

  // The pieces, grouped by mesh in the order the meshes are held, each group in the
  // order drawn: a piece keeps its place in the buffer while the others stand still.
  thread_local std::vector<std::size_t> entryOfItem, count, offset;
  thread_local std::vector<Instance> placed;
  const std::size_t n = end - begin;
  entryOfItem.resize(n);
  // A counting sort by mesh. With meshes A and B held in that order and pieces B, A, B, count is
  // {1, 2} and offset {0, 1}, so the records become A, B, B with commands starting at instances 0
  // and 1.
  count.assign(g.entries.size(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    entryOfItem[i] = g.entryOf.at(items[begin + i].mesh->Id());
    ++count[entryOfItem[i]];
  }
  offset.assign(g.entries.size(), 0);
  std::vector<DrawCommand> commands;
  std::size_t at = 0;
  for (std::size_t e = 0; e < g.entries.size(); ++e) {
    offset[e] = at;
    // Held meshes with no piece in this run get no command and cost nothing to draw.
    if (count[e])
      commands.push_back({g.entries[e].indexCount, static_cast<GLuint>(count[e]), g.entries[e].firstIndex,
                          g.entries[e].baseVertex, static_cast<GLuint>(at)});
    at += count[e];
  }
  placed.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Taking a slot moves the group's offset on, so after this loop offset no longer holds group
    // starts. The commands saved them beforehand.
    Instance& p = placed[offset[entryOfItem[i]]++];
    std::memcpy(p.world, items[begin + i].world.m, sizeof p.world);
    p.tint = items[begin + i].tint;
  }

  // Only the records that differ from what the buffer holds are sent.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  // Growing at least doubles the room: 11 pieces in a buffer for 10 get space for 20. The new
  // storage has no contents, so sent is emptied to force a full upload.
  if (n > g.capacity) {
    g.capacity = std::max(n, g.capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.capacity * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
    g.sent.clear();
  }
  // Skips the unchanged records at the front.
  std::size_t first = 0;
  while (first < n && first < g.sent.size() && placed[first] == g.sent[first]) ++first;
  std::size_t last = n;
  // The tail is compared only when the count is unchanged. If record 2 of 5 moved, first is 2 and
  // last 3, so 80 bytes are sent. If only the final piece went away, the front comparison reaches
  // n and nothing is sent.
  if (n == g.sent.size())
    while (last > first && placed[last - 1] == g.sent[last - 1]) --last;
  if (first < last) {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Instance)),
                    static_cast<GLsizeiptr>((last - first) * sizeof(Instance)), placed.data() + first);
    stats_.instanceBytes += (last - first) * sizeof(Instance);
    sentSomething = true;
  }
  g.sent.assign(placed.begin(), placed.end());
  // Commands change only when pieces per mesh or the held meshes do, so a piece that merely moves
  // leaves this buffer alone.
  if (commands != g.commands) {
    g.commands = commands;
    if (multiDraw_) {
      glBindBuffer(GL_DRAW_INDIRECT_BUFFER, g.commandBuffer);
      glBufferData(GL_DRAW_INDIRECT_BUFFER, static_cast<GLsizeiptr>(commands.size() * sizeof(DrawCommand)),
                   commands.data(), GL_DYNAMIC_DRAW);
      glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    }
    sentSomething = true;
  }
  if (sentSomething) ++stats_.batchBuilds;

  // The instanced variant is a separate program with uniforms of its own, so the matrices and
  // material values set for the plain one in Draw do not carry over.
  glUseProgram(program->id);
  if (program->matrixV >= 0) glUniformMatrix4fv(program->matrixV, 1, GL_FALSE, list.view.m);
  if (program->matrixP >= 0) glUniformMatrix4fv(program->matrixP, 1, GL_FALSE, list.projection.m);
  if (program->matrixVP >= 0) {
    const Mat4 vp = list.projection * list.view;
    glUniformMatrix4fv(program->matrixVP, 1, GL_FALSE, vp.m);
  }
  ApplyMaterial(*program, material);
  if (!g.has[kAttrNormal]) glVertexAttrib4f(kAttrNormal, 0, 1, 0, 0);
  if (!g.has[kAttrColor]) glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
  if (!g.has[kAttrUv0]) glVertexAttrib4f(kAttrUv0, 0, 0, 0, 0);
  if (!g.has[kAttrUv1]) glVertexAttrib4f(kAttrUv1, 0, 0, 0, 0);
  if (!g.has[kAttrUv2]) glVertexAttrib4f(kAttrUv2, 0, 0, 0, 0);
  // Points the instance attributes at the record of `base`.
  auto instancesFrom = [&](std::size_t base) {
    // Turns a record number into a byte offset: record 2 starts at 160, its tint lies at 224, and
    // its matrix columns at 160, 176, 192 and 208.
    const std::size_t at0 = base * sizeof(Instance);
    glVertexAttribPointer(kAttrTint, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(at0 + offsetof(Instance, tint)));
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(static_cast<GLuint>(kAttrInstanceWorld + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(at0 + c * 4 * sizeof(float)));
  };
  // glVertexAttribPointer remembers the buffer bound when it is called, so the instance buffer has
  // to be bound before instancesFrom runs.
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  std::size_t triangles = 0;
  for (const DrawCommand& c : commands) triangles += static_cast<std::size_t>(c.count / 3) * c.instanceCount;
  if (multiDraw_ && batching_ == PieceBatching::Instanced) {
    // The pointers stay at record 0 because each command's baseInstance picks out its own group.
    instancesFrom(0);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, g.commandBuffer);
    glMultiDrawElementsIndirect(GL_TRIANGLES, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(commands.size()), 0);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    ++stats_.drawCalls;
    ++stats_.instancedDraws;
  } else {
    for (const DrawCommand& c : commands) {
      // This call takes no base instance, so the pointers are moved to the group's first record.
      // Indices are 4 bytes each, which turns firstIndex into the byte offset the call wants.
      instancesFrom(c.baseInstance);
      glDrawElementsInstancedBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                                        reinterpret_cast<void*>(static_cast<std::size_t>(c.firstIndex) * 4),
                                        static_cast<GLsizei>(c.instanceCount), c.baseVertex);
      ++stats_.drawCalls;
      ++stats_.instancedDraws;
    }
  }
  ++stats_.batches;
  stats_.instances += n;
  stats_.triangles += triangles;
  glBindVertexArray(0);
}

// Draws one camera's list: clear, meshes, world canvases, world lines, then screen lines and
// quads. The order matters, since canvases and lines are tested against the depth the meshes left,
// while screen shapes ignore depth and cover the rest.
void GlRenderer::Draw(const RenderList& list, const std::set<std::string, std::less<>>& global) {
  glBindVertexArray(0);
  const Camera::PixelRectangle& v = list.viewport;
  glViewport(v.x, v.y, v.width, v.height);
  if (list.clear != CameraClear::Nothing) {
    // Clearing ignores the viewport; the scissor keeps it to the camera's rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.width, v.height);
    glDepthMask(GL_TRUE);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (list.clear == CameraClear::ColorAndDepth) {
      glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
  }
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets a surface drawn later at exactly the same depth show, which the default
  // test would reject.
  glDepthFunc(GL_LEQUAL);
  // The scene's front faces are clockwise as seen, with +Z forward and +Y up.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  Mat4 vp = list.projection * list.view;

  const Material* current = nullptr;
  Program* program = nullptr;
  const std::vector<RenderItem>& items = list.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RenderItem& item = items[i];
    if (!item.material || !item.mesh) continue;
    // Program, matrices and material are set only when the material differs from the previous
    // item's. If no program could be built, the null remains and the check below skips the
    // following items of that material too.
    if (item.material != current) {
      current = item.material;
      program = ProgramFor(*item.material, global);
      if (!program) continue;
      glUseProgram(program->id);
      if (program->matrixV >= 0) glUniformMatrix4fv(program->matrixV, 1, GL_FALSE, list.view.m);
      if (program->matrixP >= 0) glUniformMatrix4fv(program->matrixP, 1, GL_FALSE, list.projection.m);
      if (program->matrixVP >= 0) glUniformMatrix4fv(program->matrixVP, 1, GL_FALSE, vp.m);
      ApplyMaterial(*program, *item.material);
    }
    if (!program) continue;
    // Each run of the loop, whichever way it draws, counted apart.
    struct Counted {
      // Starts a query when made and ends it when it leaves scope, so each continue below closes
      // it as well. Reading the result waits for the GPU to finish, which slows drawing while
      // counting is on. Runs of one shader name add up in the same total.
      GlRenderer& r;
      const Material& m;
      Counted(GlRenderer& renderer, const Material& material) : r(renderer), m(material) {
        if (!r.countFragments_) return;
        if (!r.fragmentQuery_) glGenQueries(1, &r.fragmentQuery_);
        glBeginQuery(GL_SAMPLES_PASSED, r.fragmentQuery_);
      }
      Counted(const Counted&) = delete;
      Counted& operator=(const Counted&) = delete;
      ~Counted() {
        if (!r.countFragments_) return;
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 n = 0;
        glGetQueryObjectui64v(r.fragmentQuery_, GL_QUERY_RESULT, &n);
        r.stats_.fragments[m.GetShader() ? m.GetShader()->Name() : std::string()] += n;
      }
    } counted(*this, *item.material);
    // Many small solid meshes of one material (pieces, the map's resource models) go as one.
    // Without multi-draw, a call per model of the run would cost more than the merge
    // (a city alone is a couple of dozen models), so the merge stays.
    const bool instanced = (batching_ == PieceBatching::PerMesh || (batching_ == PieceBatching::Instanced && multiDraw_)) &&
                           Instanceable(*item.material);
    // The two ways have separate size limits: merging copies vertices for each piece, while
    // instancing holds a mesh once.
    const std::size_t most = instanced ? kInstanceVertices : kBatchVertices;
    // Only neighbours in the list are joined, so the drawing order is kept. end is exclusive: with
    // i = 3 and end = 7, items 3 to 6 are drawn, and i is set to 6 so that the loop's increment
    // lands on 7.
    std::size_t end = i + 1;
    if (Batchable(item, most))
      while (end < items.size() && items[end].material == item.material && Batchable(items[end], most) &&
             SameChannels(*items[end].mesh, *item.mesh))
        ++end;
    if (end - i >= 2 && instanced) {
      DrawInstanced(list, global, items, i, end);
      // The instanced variant is a program of its own: what follows sets its own again.
      current = nullptr;
      i = end - 1;
      continue;
    }
    if (end - i >= 2) {
      DrawBatch(*program, items, i, end);
      i = end - 1;
      continue;
    }
    GpuMesh* g = Upload(*item.mesh);
    // A mesh without indices, or without a position for each vertex, has nothing that can be
    // drawn.
    if (g->indexCount == 0 || !g->has[kAttrPosition]) continue;
    if (program->objectToWorld >= 0)
      glUniformMatrix4fv(program->objectToWorld, 1, GL_FALSE, item.world.m);
    glBindVertexArray(g->vao);
    // Channels the mesh lacks read as constants (white colour, up normal, zero uv).
    if (!g->has[kAttrNormal]) glVertexAttrib4f(kAttrNormal, 0, 1, 0, 0);
    if (!g->has[kAttrColor]) glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
    if (!g->has[kAttrUv0]) glVertexAttrib4f(kAttrUv0, 0, 0, 0, 0);
    if (!g->has[kAttrUv1]) glVertexAttrib4f(kAttrUv1, 0, 0, 0, 0);
    if (!g->has[kAttrUv2]) glVertexAttrib4f(kAttrUv2, 0, 0, 0, 0);
    // A mesh's vertex array object does not enable the tint attribute, so the shader reads this
    // constant for each vertex.
    glVertexAttrib4f(kAttrTint, item.tint.r, item.tint.g, item.tint.b, item.tint.a);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<std::size_t>(g->indexCount / 3);
  }
  // The last material's culling, blending and depth settings must not leak into the canvases and
  // lines.
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  for (const CanvasDraw& c : list.worldCanvases) DrawCanvas(c, vp, true);

  if (!list.lines.empty()) DrawLines(list.lines, vp, true);
  if (!list.screenLines.empty() || !list.screenQuads.empty()) {
    // Normalised screen coordinates 0..1 onto clip space -1..1.
    Mat4 screen = Mat4::Translation({-1, -1, 0}) * Mat4::Scaling({2, 2, 1});
    DrawLines(list.screenLines, screen, false);
    if (!list.screenQuads.empty()) {
      std::vector<float> v;
      for (const ScreenQuad& q : list.screenQuads) {
        // Splits the quad into two triangles that share the diagonal from corner 0 to corner 2, so
        // the corners have to be listed around the edge.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order)
          v.insert(v.end(), {q.corners[i].x, q.corners[i].y, 0, q.color.r, q.color.g, q.color.b, q.color.a});
      }
      glDisable(GL_DEPTH_TEST);
      glUseProgram(lineProgram_->id);
      glUniformMatrix4fv(lineProgram_->matrixVP, 1, GL_FALSE, screen.m);
      glBindVertexArray(lineVao_);
      glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 7));
      ++stats_.drawCalls;
      glBindVertexArray(0);
    }
  }
  glUseProgram(0);
  // What follows the cameras (screen canvases) covers the whole target.
  glViewport(0, 0, list.width, list.height);
}

// Maps pixels onto clip space, with (0, 0) at the bottom left. At a width of 800, x = 400 gives
// 400 * 2 / 800 - 1 = 0, the middle. A side of 0 is treated as 1 to avoid dividing by zero.
Mat4 GlRenderer::PixelProjection(int width, int height) {
  return Mat4::Translation({-1, -1, 0}) *
         Mat4::Scaling({2.0f / static_cast<float>(std::max(1, width)), 2.0f / static_cast<float>(std::max(1, height)), 1});
}

// Draws a canvas's batches in order with alpha blending, later ones over earlier ones. World
// canvases pass depthTest as true, screen canvases false. Nothing is touched when the interface
// shader failed or the canvas is empty.
void GlRenderer::DrawCanvas(const CanvasDraw& canvas, const Mat4& vp, bool depthTest) {
  if (!uiProgram_->id || canvas.batches.empty()) return;
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    // The scene can hide a world canvas, but the canvas writes no depth, so its quads at the same
    // or nearly the same depth do not cut into each other.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_->id);
  glUniformMatrix4fv(uiProgram_->matrixVP, 1, GL_FALSE, vp.m);
  if (uiProgram_->objectToWorld >= 0)
    glUniformMatrix4fv(uiProgram_->objectToWorld, 1, GL_FALSE, canvas.world.m);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(uiTextureLocation_, 0);
  for (const CanvasBatch& b : canvas.batches) {
    if (!b.mesh) continue;
    GpuMesh* g = Upload(*b.mesh);
    if (g->indexCount == 0 || !g->has[kAttrPosition]) continue;
    GLuint tex = whiteTexture_;
    // The interface shader samples a plain 2D texture, so a texture array is replaced by white.
    if (b.texture && !b.texture->IsArray()) tex = Upload(*b.texture)->id;
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(g->vao);
    if (!g->has[kAttrColor]) glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
    if (!g->has[kAttrUv0]) glVertexAttrib4f(kAttrUv0, 0, 0, 0, 0);
    // A screen canvas's units are the frame's pixels, so a mask is a scissor rectangle
    // (a world canvas clips its quads itself).
    bool scissor = b.clipped && !depthTest;
    if (scissor) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so that partly covered pixels stay visible: clipX 10.4 with width 5.2
      // gives 10 to 16, six pixels. The scissor is switched off after the draw, or it would cut
      // later batches.
      auto x0 = static_cast<GLint>(std::floor(b.clipX)), y0 = static_cast<GLint>(std::floor(b.clipY));
      auto x1 = static_cast<GLint>(std::ceil(b.clipX + b.clipWidth));
      auto y1 = static_cast<GLint>(std::ceil(b.clipY + b.clipHeight));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glUseProgram(0);
}

// Writes two 7-float vertices per line, the 14 reserved below, and sends them anew on each call.
// The layout has to match the one set up for lineVao_ in the constructor.
void GlRenderer::DrawLines(const std::vector<Line>& lines, const Mat4& vp, bool depthTest) {
  if (lines.empty() || !lineProgram_->id) return;
  std::vector<float> v;
  v.reserve(lines.size() * 14);
  for (const Line& l : lines) {
    v.insert(v.end(), {l.a.x, l.a.y, l.a.z, l.color.r, l.color.g, l.color.b, l.color.a});
    v.insert(v.end(), {l.b.x, l.b.y, l.b.z, l.color.r, l.color.g, l.color.b, l.color.a});
  }
  if (depthTest)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glUseProgram(lineProgram_->id);
  glUniformMatrix4fv(lineProgram_->matrixVP, 1, GL_FALSE, vp.m);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
  ++stats_.drawCalls;
  glBindVertexArray(0);
}

// Closes the frame: drops stale copies, restarts the run numbers and moves the frame counter on.
// Batches go soonest, as their contents depend on pieces staying put: at the end of frame 10, one
// last drawn in frame 9 stays and one from frame 8 goes.
void GlRenderer::EndFrame() {
  // Batches not drawn this frame hold what is no longer seen together.
  std::erase_if(batches_, [&](const auto& b) { return b->lastUsed + 1 < frame_; });
  // Instanced runs keep their meshes a while: a covered or panned-away view comes back.
  std::erase_if(instanced_, [&](const auto& kv) { return frame_ - kv.second->lastUsed > kKeepFrames; });
  // Run numbers have to start at 0 again, or next frame's runs would not find the buffers they
  // filled in this one.
  runsThisFrame_.clear();
  ++frame_;
  // Meshes and textures are checked every 30th frame only, so an unused copy goes 121 to 150
  // frames after its last use. If it is needed later, Upload makes it again.
  if (frame_ % 30 != 0) return;
  std::erase_if(meshes_, [&](const auto& kv) { return frame_ - kv.second->lastUsed > kKeepFrames; });
  std::erase_if(textures_, [&](const auto& kv) { return frame_ - kv.second->lastUsed > kKeepFrames; });
}

namespace {

// Copies the colour of one framebuffer into another of the same size, the whole target.
void CopyColour(GLuint from, GLuint to, int width, int height) {
  // A blit obeys the scissor rectangle, so one left on would copy only part of the picture. The
  // sizes match, so pixels are copied one to one. The framebuffer bindings are left changed, and
  // callers restore them.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Asks which framebuffer is being drawn to, since the backend chooses it and it need not be number
// 0.
GLuint BoundTarget() {
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  return static_cast<GLuint>(bound);
}

}  // namespace

// Stores the colour of the picture drawn so far in a framebuffer of its own, so ShowKeptScene can
// put it back on later frames. Depth is not kept.
void GlRenderer::KeepScene(int width, int height) {
  const GLuint target = BoundTarget();
  if (!keptFbo_) {
    glGenFramebuffers(1, &keptFbo_);
    glGenRenderbuffers(1, &keptColor_);
  }
  // Storage is made again only when the size changes; otherwise the old picture is simply
  // overwritten.
  if (keptWidth_ != width || keptHeight_ != height) {
    glBindRenderbuffer(GL_RENDERBUFFER, keptColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColor_);
    keptWidth_ = width;
    keptHeight_ = height;
  }
  CopyColour(target, keptFbo_, width, height);
  // Binding to GL_FRAMEBUFFER restores both reading and drawing, which the copy had pointed
  // elsewhere.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  kept_ = true;
}

// Copies the stored picture over the current target in place of drawing the cameras. It needs an
// earlier KeepScene of the same size, which GlBackend checks with HasKeptScene.
void GlRenderer::ShowKeptScene(int width, int height) {
  const GLuint target = BoundTarget();
  CopyColour(keptFbo_, target, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  // No camera sets the viewport on this path, and the overlay canvases that follow need it to span
  // the target.
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  ++stats_.drawCalls;
}

// Reads from the framebuffer currently bound, so the caller makes the right surface current first.
// GL returns the bottom row first, the order EncodePng takes.
std::vector<std::uint8_t> GlRenderer::ReadPixels(int width, int height) const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

}  // namespace Kelvarin::Engine

/*
 * Makes an OpenGL context without a window and a framebuffer of renderbuffers for the renderer to
 * draw into. Create builds the object and runs Init, which takes the process-wide display, makes
 * its own context current, attaches colour and depth, and only then starts the renderer. If Init
 * fails midway, the destructor releases what had been made. Frames move a counted clock by the
 * fixed step instead of reading the real time.
 */
#include "engine/backend/OffscreenBackend.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Graphics.h"

namespace Kelvarin::Engine {

namespace {

EGLDisplay SurfacelessDisplay(std::string& error) {
  // The one display of the process: several backends (tests) share it, and it is never
  // terminated, since terminating it would end the others' contexts too.
  static EGLDisplay display = EGL_NO_DISPLAY;
  // Kept beside the display so that later callers get the reason of the one attempt, which is not
  // repeated.
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
      failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    } else {
      EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      // The test for no display comes first, so eglInitialize is called only on a real one. EGL
      // starts out bound to OpenGL ES, so desktop OpenGL must be bound before Init creates a
      // context.
      if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
        failure = "no EGL device could be opened";
      else if (!eglBindAPI(EGL_OPENGL_API))
        failure = "EGL offers no desktop OpenGL";
      else
        display = d;
    }
  }
  error = failure;
  return display;
}

}  // namespace

bool OffscreenBackend::Available(std::string* reason) {
  std::string error;
  bool ok = SurfacelessDisplay(error) != EGL_NO_DISPLAY;
  if (reason) *reason = error;
  return ok;
}

std::unique_ptr<OffscreenBackend> OffscreenBackend::Create(Log& log, int width, int height,
                                                           std::string* error, double step) {
  std::unique_ptr<OffscreenBackend> b(new OffscreenBackend(log, step));
  std::string why;
  if (!b->Init(width, height, why)) {
    if (error) *error = why;
    return nullptr;
  }
  return b;
}

bool OffscreenBackend::Init(int width, int height, std::string& error) {
  EGLDisplay d = SurfacelessDisplay(error);
  if (d == EGL_NO_DISPLAY) return false;
  // One extension lets the context be current with no surface, the other lets it be created
  // without choosing a config; Init relies on both below.
  if (!epoxy_has_egl_extension(d, "EGL_KHR_surfaceless_context") ||
      !epoxy_has_egl_extension(d, "EGL_KHR_no_config_context")) {
    error = "EGL cannot make a context without a surface";
    return false;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (c == EGL_NO_CONTEXT) {
    error = "no OpenGL 3.3 core context";
    return false;
  }
  // Stored before the context is made current, so that the destructor destroys it if a later step
  // fails.
  display_ = d;
  context_ = c;
  if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
    error = "the OpenGL context cannot be made current";
    return false;
  }
  width_ = std::clamp(width, 1, 8192);
  height_ = std::clamp(height, 1, 8192);
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the off-screen framebuffer is incomplete";
    return false;
  }
  // Comes last: the context is current and the complete framebuffer is bound by now.
  StartRenderer();
  return true;
}

OffscreenBackend::~OffscreenBackend() {
  // Without a context Init made no OpenGL objects either, so there is nothing to free.
  if (!context_) return;
  auto d = static_cast<EGLDisplay>(display_);
  // Another backend's context may be current, and the deletions below act on whichever one is. The
  // context is let go again before it is destroyed, as EGL puts off destroying one that is still
  // current.
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
  StopRenderer();
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(d, static_cast<EGLContext>(context_));
}

void OffscreenBackend::MakeCurrent() {
  auto d = static_cast<EGLDisplay>(display_);
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
  // Drawing goes to the bound framebuffer, and without a surface the context has no usable default
  // one.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void OffscreenBackend::Present() { glFinish(); }

double OffscreenBackend::BeginFrame(Engine& engine) {
  ForgetLastStats();
  engine.GetGraphics().SetScreenSize(width_, height_);
  // RealTime returns this sum, so it depends on the number of frames alone: 60 frames at a step of
  // 1/60 come to about one second.
  elapsed_ += step_;
  return step_;
}

}  // namespace Kelvarin::Engine

#include "engine/render/gl_program.hpp"

#include <epoxy/gl.h>

#include <vector>

namespace engine::gl {
namespace {

constexpr std::string_view kDesktopVersion = "#version 330 core";

unsigned compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::string withPreamble(std::string_view source, bool gles, std::string_view defines) {
  std::string body(source);
  if (body.rfind(kDesktopVersion, 0) == 0) body.erase(0, kDesktopVersion.size());
  // The body starts with the newline that ended the version line.
  const std::string head = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                : std::string(kDesktopVersion) + "\n";
  return head + std::string(defines) + body;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::build(std::string_view vertex, std::string_view fragment, bool gles, std::string& error,
                    std::string_view defines) {
  const unsigned vs = compile(GL_VERTEX_SHADER, withPreamble(vertex, gles, defines), error);
  if (!vs) return false;
  const unsigned fs = compile(GL_FRAGMENT_SHADER, withPreamble(fragment, gles, defines), error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  return true;
}

int Program::uniform(const char* name) {
  auto it = uniforms_.find(std::string_view(name));
  if (it != uniforms_.end()) return it->second;
  const int loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

void Program::use() const { glUseProgram(id_); }

}  // namespace engine::gl

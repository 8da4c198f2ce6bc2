/*
 * Turns GLSL source into linked programs, compiling directly or going through the driver's binary
 * form. ProgramLibrary::prepare builds each source in a scratch context and reads the results
 * back; make later loads those binaries in the current context, or compiles from source when it
 * has none. Both build and load end in linked, which decides success and drops a failed program.
 * The calls act on whichever GL context is current, so one must be.
 */
#include "engine/render/gl_program.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"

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
    // A log length of 0 still gets one zeroed char, so data() reads as an empty string below.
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
  // A search limited to position 0 is a prefix test. With defines "#define LIT\n" on GLES, the
  // version line gives way to the three head lines, then the define, then the rest of the source.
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
                    std::string_view defines, bool retrievable) {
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
  // The hint takes effect at link time, so it has to come before glLinkProgram.
  if (retrievable) glProgramParameteri(id_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return linked(error);
}

bool Program::linked(std::string& error) {
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(id_);
    // Zero lets make call build on the same object after a failed load.
    id_ = 0;
    return false;
  }
  return true;
}

bool Program::binary(unsigned& format, std::vector<std::uint8_t>& data) const {
  GLint length = 0;
  if (id_) glGetProgramiv(id_, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return false;
  data.resize(static_cast<std::size_t>(length));
  GLsizei written = 0;
  GLenum f = 0;
  glGetProgramBinary(id_, length, &written, &f, data.data());
  data.resize(static_cast<std::size_t>(std::max(written, 0)));
  format = f;
  return written > 0;
}

bool Program::load(unsigned format, const std::vector<std::uint8_t>& data) {
  if (id_) glDeleteProgram(id_);
  // Locations belong to one linked program, so those cached for the old one must go.
  uniforms_.clear();
  id_ = glCreateProgram();
  glProgramBinary(id_, format, data.data(), static_cast<GLsizei>(data.size()));
  std::string error;
  return linked(error);
}

int Program::uniform(const char* name) {
  auto it = uniforms_.find(std::string_view(name));
  if (it != uniforms_.end()) return it->second;
  const int loc = glGetUniformLocation(id_, name);
  // A name the program lacks is cached too, as -1, which glUniform calls ignore.
  uniforms_.emplace(name, loc);
  return loc;
}

void Program::use() const { glUseProgram(id_); }

ProgramLibrary::ProgramLibrary(std::vector<ProgramSource> sources, bool gles) : sources_(std::move(sources)), gles_(gles) {}

bool ProgramLibrary::prepare(const ScratchContext& scratch, std::string& error) {
  binaries_.clear();
  if (!scratch) return true;
  std::vector<Binary> made(sources_.size());
  bool built = true, binaries = true;
  const bool ran = scratch([&] {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    binaries = formats > 0;
    for (std::size_t i = 0; built && i < sources_.size(); ++i) {
      // Destroyed at the end of each pass, while the scratch context that owns its id is still
      // current.
      Program p;
      const ProgramSource& s = sources_[i];
      built = p.build(s.vertex, s.fragment, gles_, error, s.defines, binaries);
      // One missing binary turns the flag off for good: later sources are still compiled to find
      // errors, but no binaries are kept.
      binaries = binaries && built && p.binary(made[i].format, made[i].data);
    }
  });
  if (!ran) return true;
  if (!built) return false;
  if (binaries) binaries_ = std::move(made);
  return true;
}

std::unique_ptr<Program> ProgramLibrary::make(std::size_t index, std::string& error) const {
  auto program = std::make_unique<Program>();
  // binaries_ is either empty or as long as sources_; index itself must be below size(), as
  // sources_ is read unchecked.
  if (index < binaries_.size()) {
    if (program->load(binaries_[index].format, binaries_[index].data)) return program;
    log::warn("render: the driver did not take a program it made; compiling it again");
  }
  const ProgramSource& s = sources_[index];
  if (!program->build(s.vertex, s.fragment, gles_, error, s.defines)) return nullptr;
  return program;
}

}  // namespace engine::gl

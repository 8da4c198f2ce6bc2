#pragma once
// A linked shader program. Sources are written once as desktop GLSL 3.30 core; on GLES the
// version line is swapped for "#version 300 es" with a precision line, which is all the
// two dialects differ by in the subset we use.
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // False (with the compiler's message in `error`) when it does not compile or link.
  // defines: lines such as "#define LIT\n" put after the version line.
  bool build(std::string_view vertex, std::string_view fragment, bool gles, std::string& error,
             std::string_view defines = {});
  unsigned id() const { return id_; }
  int uniform(const char* name);
  void use() const;

 private:
  // Looked up by a C string without making a std::string of it: draws ask every frame.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  unsigned id_ = 0;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> uniforms_;
};

// The version line for this context, replacing the "#version 330 core" the source starts with.
std::string withPreamble(std::string_view source, bool gles, std::string_view defines = {});

}  // namespace engine::gl

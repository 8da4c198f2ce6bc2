#pragma once
// A linked shader program. Sources are written once as desktop GLSL 3.30 core; on GLES the
// version line is swapped for "#version 300 es" with a precision line, which is all the
// two dialects differ by in the subset we use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // False (with the compiler's message in `error`) when it does not compile or link.
  // defines: lines such as "#define LIT\n" put after the version line. retrievable: the
  // linked program can be read back with binary().
  bool build(std::string_view vertex, std::string_view fragment, bool gles, std::string& error,
             std::string_view defines = {}, bool retrievable = false);
  // The driver's own form of a program built retrievable, for load(); false if it has none.
  bool binary(unsigned& format, std::vector<std::uint8_t>& data) const;
  // Makes the program from what binary() gave, in a context of the same driver; false when
  // the driver will not take it.
  bool load(unsigned format, const std::vector<std::uint8_t>& data);
  unsigned id() const { return id_; }
  int uniform(const char* name);
  void use() const;

 private:
  bool linked(std::string& error);
  // Looked up by a C string without making a std::string of it: draws ask every frame.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  unsigned id_ = 0;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> uniforms_;
};

// Runs `work` with a GL context of its own current (sharing nothing with the drawing
// context), then makes the drawing context current again and destroys the other one.
// False when no such context could be made; `work` has not run then.
using ScratchContext = std::function<bool(const std::function<void()>& work)>;

struct ProgramSource {
  std::string_view vertex, fragment;
  std::string defines;
};

// A fixed list of programs, each made when asked for. Mesa's GLSL compiler keeps about
// 7 MB of working state (its library of built-in functions) for as long as the context
// that compiled lives; so where the driver hands out program binaries, every program is
// compiled at once in a scratch context, which takes that state with it when it goes,
// and the drawing context loads the binaries (a few kilobytes each) and never compiles.
class ProgramLibrary {
 public:
  ProgramLibrary(std::vector<ProgramSource> sources, bool gles);
  // Compiles every program in the scratch context and keeps their binaries. False, with
  // the compiler's message, when one does not build. True without keeping anything when
  // there is no scratch context or the driver gives no binaries: make() then compiles.
  bool prepare(const ScratchContext& scratch, std::string& error);
  bool hasBinaries() const { return !binaries_.empty(); }
  // The program at `index`, from its binary, or compiled here when there is none or the
  // driver will not take it; null, with the message, when it does not build.
  std::unique_ptr<Program> make(std::size_t index, std::string& error) const;
  std::size_t size() const { return sources_.size(); }

 private:
  struct Binary {
    unsigned format = 0;
    std::vector<std::uint8_t> data;
  };
  std::vector<ProgramSource> sources_;
  std::vector<Binary> binaries_;
  bool gles_;
};

// The version line for this context, replacing the "#version 330 core" the source starts with.
std::string withPreamble(std::string_view source, bool gles, std::string_view defines = {});

}  // namespace engine::gl

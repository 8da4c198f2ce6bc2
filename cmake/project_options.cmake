# Warnings and sanitizers shared by every target of the project.
add_library(trainsim_options INTERFACE)
target_compile_options(trainsim_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wfloat-conversion -Wformat=2 -Wimplicit-fallthrough)
if(TRAINSIM_WARNINGS_AS_ERRORS)
  target_compile_options(trainsim_options INTERFACE -Werror)
endif()
if(TRAINSIM_SANITIZE)
  target_compile_options(trainsim_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(trainsim_options INTERFACE -fsanitize=address,undefined)
endif()

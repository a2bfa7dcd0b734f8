# Every library and program links tavrol_options: the language level, warnings,
# Qt strictness and, in the test build, the sanitizers.
add_library(tavrol_options INTERFACE)
target_compile_features(tavrol_options INTERFACE cxx_std_20)
target_include_directories(tavrol_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(tavrol_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(tavrol_options INTERFACE
  QT_NO_CONTEXTLESS_CONNECT QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
# mold links the large sanitized programs in a fraction of ld's time.
find_program(TAVROL_MOLD mold)
if(TAVROL_MOLD)
  target_link_options(tavrol_options INTERFACE -fuse-ld=mold)
endif()
if(TAVROL_WERROR)
  target_compile_options(tavrol_options INTERFACE -Werror)
endif()
if(TAVROL_FUZZ)
  target_compile_options(tavrol_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -gline-tables-only -O1)
  target_link_options(tavrol_options INTERFACE -fsanitize=address,undefined)
elseif(TAVROL_TSAN)
  target_compile_options(tavrol_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tavrol_options INTERFACE -fsanitize=thread)
elseif(TAVROL_SANITIZE)
  target_compile_options(tavrol_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tavrol_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(tavrol_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# Unity builds. Qt's and GoogleTest's headers make up most of what every unit
# compiles; the check builds (sanitizers, fuzzing), which make most of the test
# run's time, compile each target's units in batches, so that each batch reads
# them once. Names local to a unit (anonymous namespaces, statics) must then
# differ across the units of a target: each model keeps its own in a namespace
# named after it. GCC warns of a type that uses another batch member's
# anonymous-namespace type, which is what batching makes of them.
if(TAVROL_SANITIZE OR TAVROL_TSAN OR TAVROL_FUZZ)
  set(tavrol_unity_default ON)
else()
  set(tavrol_unity_default OFF)
endif()
option(TAVROL_UNITY "Compile each target's units in batches (unity build)" ${tavrol_unity_default})
if(TAVROL_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(tavrol_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# tavrol_library(name [LIBS ...] [EXCLUDE ...]): one static library per source folder,
# made of every .cpp and .h in it (the program entry excluded).
function(tavrol_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/TavrolViewer\\.cpp$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC tavrol_options ${ARG_LIBS})
  else()
    # A folder whose first unit has not landed yet.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tavrol_options ${ARG_LIBS})
  endif()
endfunction()

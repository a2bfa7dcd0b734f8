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
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1)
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

# Precompiled headers. Qt's headers make up most of what every unit compiles,
# so the libraries' units that use Qt share one precompiled set of them (made
# with the first such library, tavrol_platform); the test programs share one
# of their own (tests/). A unit that is plain C++ (the cipher, the package
# texts, the models' descriptions...) gets none: no Qt header is forced into it,
# and a Qt include it came to lean on would show.
#
# GCC 12 does not keep quiet, for code it takes from a precompiled header, its
# warnings on the standard library's own inlined code: the thread build and
# the optimized builds would report false array-bounds and overflow faults in
# std::string. The address-sanitizer build and clang's fuzz build, which
# make most of the test run's time, build clean with them; the others build
# without by default.
if(TAVROL_SANITIZE OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(tavrol_pch_default ON)
else()
  set(tavrol_pch_default OFF)
endif()
option(TAVROL_PCH "Precompile the Qt and test framework headers" ${tavrol_pch_default})
if(TAVROL_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # ccache caches clang's precompiled headers only without their time stamps.
  target_compile_options(tavrol_options INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
set(TAVROL_QT_PCH_HEADERS
  <algorithm> <cstdint> <functional> <memory> <mutex> <string> <vector>
  <QAction> <QApplication> <QCoreApplication> <QDialog> <QEvent> <QFile> <QFileInfo>
  <QFontMetrics> <QKeyEvent> <QLabel> <QLineEdit> <QLoggingCategory> <QMouseEvent>
  <QObject> <QPainter> <QPixmap> <QPointer> <QPushButton> <QScrollBar> <QString>
  <QThread> <QTimer> <QTreeWidget> <QWidget>)

# tavrol_uses_qt(file var): sets var to whether file includes a Qt header,
# itself or through the project's headers it includes (quoted, from its own
# folder or the source root). Answers are kept for the whole configuration.
function(tavrol_uses_qt file var)
  get_property(known GLOBAL PROPERTY "tavrol_uses_qt:${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "tavrol_uses_qt:${file}")
    set(${var} ${result} PARENT_SCOPE)
    return()
  endif()
  # Taken as plain while it is being read, for headers that include each other.
  set_property(GLOBAL PROPERTY "tavrol_uses_qt:${file}" OFF)
  set(result OFF)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "<Q[A-Za-z0-9]*[>/]")
      set(result ON)
      break()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header "")
      if(EXISTS "${dir}/${CMAKE_MATCH_1}")
        set(header "${dir}/${CMAKE_MATCH_1}")
      elseif(EXISTS "${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1}")
        set(header "${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1}")
      endif()
      if(header)
        tavrol_uses_qt("${header}" sub)
        if(sub)
          set(result ON)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "tavrol_uses_qt:${file}" ${result})
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# tavrol_shared_precompiled_headers(target owner-property headers...): target
# uses the headers precompiled by the first target that came here with that
# property, or, being the first, precompiles them itself.
function(tavrol_shared_precompiled_headers target property)
  get_property(owner GLOBAL PROPERTY ${property})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY ${property} ${target})
  endif()
endfunction()

# tavrol_qt_precompiled_headers(target sources...): the Qt units of target use
# the libraries' precompiled Qt headers; its plain C++ units skip them.
function(tavrol_qt_precompiled_headers target)
  if(NOT TAVROL_PCH)
    return()
  endif()
  set(qt_units OFF)
  foreach(source IN LISTS ARGN)
    tavrol_uses_qt("${source}" uses)
    if(uses)
      set(qt_units ON)
    else()
      set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(NOT qt_units)
    return()
  endif()
  tavrol_shared_precompiled_headers(${target} TAVROL_QT_PCH_OWNER ${TAVROL_QT_PCH_HEADERS})
endfunction()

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
    tavrol_qt_precompiled_headers(${name} ${compiled})
  else()
    # A folder whose first unit has not landed yet.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tavrol_options ${ARG_LIBS})
  endif()
endfunction()

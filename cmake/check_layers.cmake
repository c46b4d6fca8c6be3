# Fails when a source includes a header of a layer above its own. Run as
#   cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P check_layers.cmake
# The layers, bottom to top; a folder of src/ belongs to the longest entry
# that starts its path, and may include its own layer and those listed
# before it. Keep docs/architecture.md in step with this list.
cmake_policy(SET CMP0057 NEW)

set(layers
  # What every layer shares: values, JSON, processes, files and text.
  core
  # The project's own files: the record, the settings file, the governance
  # documents.
  record
  project
  governance
  # The desktop's services, the windows opened by value, and the widget kit
  # every view draws with.
  platform
  platform/views
  widgets
  # The agents' world below the application model, then the model.
  registry
  workspace
  workspace/views
  conversations
  app
  migration
  governance/coverage
  # The lifecycle's rules, its read models and its views.
  lifecycle/engine
  lifecycle/models
  lifecycle/views
  conversations/views
  # The pages and what they are built from.
  workspace_kit
  registry/views
  governance/views
  lifecycle/pages
  # Windows of their own: their kit, then each area's.
  window_kit
  conversations/windows
  lifecycle/windows
  governance/windows
  registry/windows
  migration/views
  # The shell composes them all.
  shell)

# The widget kit stands above the record, the project and the governance
# files only so that it may draw with the platform's theme; it includes
# none of them, nor anything above it.
set(kit_may_include core platform widgets)

# The read models say what a view shows in plain values, colours only as a
# tone the view turns into one: they include nothing of the widget kit.
set(read_models lifecycle/models lifecycle/engine/snapshot)

# The rank of the layer that holds `path` (relative to src/), -1 for none;
# main.cpp and the other sources at the top of src/ stand above every layer.
function(layer_rank path out)
  set(best -1)
  set(best_length 0)
  set(rank 0)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL "${layer}/" AND length GREATER best_length)
      set(best ${rank})
      set(best_length ${length})
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

list(LENGTH layers top)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults)
foreach(source IN LISTS sources)
  layer_rank("${source}" own)
  if(own EQUAL -1)
    if(source MATCHES "/")
      list(APPEND faults "src/${source} lies in no layer: add its folder to cmake/check_layers.cmake.")
      continue()
    endif()
    set(own ${top})
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    layer_rank("${header}" theirs)
    if(theirs GREATER own)
      list(APPEND faults "src/${source} includes ${header}, a layer above its own.")
    elseif(source MATCHES "^widgets/" AND header MATCHES "^([a-z_]+)/" AND NOT CMAKE_MATCH_1 IN_LIST kit_may_include)
      list(APPEND faults "src/${source} includes ${header}: the widget kit knows no record, conversation, project or lifecycle.")
    elseif(header MATCHES "^widgets/")
      foreach(models IN LISTS read_models)
        string(LENGTH "${models}/" length)
        string(SUBSTRING "${source}" 0 ${length} start)
        if(start STREQUAL "${models}/")
          list(APPEND faults "src/${source} includes ${header}: a read model holds no widget and no colour of the kit.")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes run down the layers only (see docs/architecture.md):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
